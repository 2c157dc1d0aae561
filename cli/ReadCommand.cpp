#include "cli/Commands.h"

#include "document/DocumentFile.h"
#include "document/QuorvaneDoc.h"
#include "document/SharedState.h"

int ReadCommand(const Arguments& args)
{
    std::string input;
    std::string saveTo;
    std::string maxLength;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--save") {
            if (++i == args.size())
                return Fail("--save needs a file name");
            saveTo = args[i];
        } else if (args[i] == "--max-length") {
            if (++i == args.size())
                return Fail("--max-length needs a value");
            maxLength = args[i];
        } else if (!args[i].empty() && args[i][0] == '-') {
            return Fail("unknown option '" + args[i] + "' for read");
        } else if (input.empty()) {
            input = args[i];
        } else {
            return Fail("read takes one recording");
        }
    }
    if (input.empty())
        return Fail("read needs a recording: quorvane-cli read FILE.wav [--max-length MSAMPLES] [--save OUT.wav]");

    ApplicationState application;
    if (!maxLength.empty()) {
        const auto* field = FindFieldByOption<CanalysisParams>(CanalysisParams::Fields(), "max-length");
        if (auto refusal = StoreFieldText(field->field, field->value(application.m_analysisDefaults), maxLength))
            return Fail("--max-length: " + *refusal);
    }
    CQuorvaneDoc doc;
    if (const int code = OpenForCommand(doc, input); code != EXIT_DONE)
        return code;
    if (!saveTo.empty()) {
        const SaveResult saved = SaveRecording(doc, saveTo);
        if (!saved.written)
            return Fail(saved.message);
    }
    return EXIT_DONE;
}
