#include "cli/Commands.h"
#include "cli/OptionHost.h"
#include "cli/ReportCommand.h"

#include "document/DocumentFile.h"
#include "document/QuorvaneDoc.h"
#include "document/SharedState.h"

int AnalyzeCommand(const Arguments& arguments)
{
    Arguments args = arguments;
    ReportOptions report;
    OptionHost options;
    if (auto refusal = TakeReportOptions(args, report))
        return Fail(*refusal);
    if (auto refusal = options.Parse(args, {.analysis = true, .view = true}))
        return Fail(*refusal);
    if (args.size() != 1 || args[0].rfind("--", 0) == 0)
        return Fail(args.size() > 1 || args.empty() ? "analyze takes one recording (try --help)"
                                                    : "unknown option '" + args[0] + "' for analyze");

    ApplicationState application;
    // The defaults carry the options into the reading, as "Set Analysis Defaults" and
    // "Set View Defaults" would.
    options.Apply(application.m_analysisDefaults);
    options.Apply(application.m_viewDefaults);
    CQuorvaneDoc doc;
    if (const int code = OpenForCommand(doc, args[0]); code != EXIT_DONE)
        return code;
    // The reader sets the view's centre and width from the file: view options then apply as
    // "View Params" would after opening.
    if (options.HasViewOptions())
        doc.OnViewParams(options);
    return FinishReport(doc, args[0], report);
}
