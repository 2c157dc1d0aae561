#include "cli/Commands.h"
#include "cli/OptionHost.h"
#include "cli/ReportCommand.h"

#include "document/DocumentFile.h"
#include "document/QuorvaneDoc.h"
#include "document/SharedState.h"

#include <memory>

int CompareCommand(const Arguments& arguments)
{
    Arguments args = arguments;
    ReportOptions report;
    OptionHost options;
    if (auto refusal = TakeReportOptions(args, report))
        return Fail(*refusal);
    if (auto refusal = options.Parse(args, {.view = true}))
        return Fail(*refusal);
    if (args.empty() || args.size() > 2)
        return Fail("compare takes one or two recordings");
    for (const std::string& word : args)
        if (word.rfind("--", 0) == 0)
            return Fail("unknown option '" + word + "' for compare");

    ApplicationState application;
    options.Apply(application.m_viewDefaults);
    std::vector<std::unique_ptr<CQuorvaneDoc>> recordings;
    for (const std::string& file : args) {
        recordings.push_back(std::make_unique<CQuorvaneDoc>());
        if (const int code = OpenForCommand(*recordings.back(), file); code != EXIT_DONE)
            return code;
    }
    CQuorvaneDoc comparison;
    options.m_compareAnswer = DialogResult::Ok;
    if (!comparison.OnNewDocument(options)) {
        Fail("nothing to compare");
        return EXIT_REFUSED;
    }
    return FinishReport(comparison, args[0], report);
}
