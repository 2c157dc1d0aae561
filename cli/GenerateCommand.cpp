#include "cli/Commands.h"
#include "cli/OptionHost.h"

#include "document/DocumentFile.h"
#include "document/QuorvaneDoc.h"
#include "document/SharedState.h"

int GenerateCommand(const Arguments& arguments)
{
    Arguments args = arguments;
    OptionHost options;
    if (auto refusal = options.Parse(args, {.gen = true}))
        return Fail(*refusal);
    if (args.size() != 1 || args[0].rfind("--", 0) == 0)
        return Fail(args.size() == 1 ? "unknown option '" + args[0] + "' for generate"
                                     : "generate takes one output file: quorvane-cli generate OUT.wav [options]");

    ApplicationState application;
    CgenParams values;
    options.Apply(values);
    CQuorvaneDoc doc;
    if (!doc.GenerateRecording(values))
        return Fail("the recording could not be generated (the account above says why)");
    const SaveResult saved = SaveRecording(doc, args[0]);
    if (!saved.written)
        return Fail(saved.message);
    return EXIT_DONE;
}
