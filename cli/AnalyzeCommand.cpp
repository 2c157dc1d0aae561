/*
 * Defines the analyze subcommand. Its constructor registers the recording argument and the
 * analysis, view, report, opening and SigMF options. Run opens the one recording with those
 * options applied, then writes the report, the overview image and, on request, the SigMF metadata.
 * It stops at the first step that does not return EXIT_DONE.
 */
#include "cli/Commands.h"
#include "cli/OpenOptions.h"
#include "cli/OptionHost.h"
#include "cli/ReportCommand.h"

#include "document/DocumentFile.h"
#include "document/QuorvaneDoc.h"
#include "recording/Readers.h"
#include "document/SigmfMeta.h"
#include "document/Workspace.h"
#include "platform/StageClock.h"

#include <CLI/CLI.hpp>

namespace {

class AnalyzeCommand final : public Command {
public:
    explicit AnalyzeCommand(CLI::App& cli)
        : Command(cli, "analyze",
                  "reads and analyses one recording, prints the console account, writes every\n"
                  "graph as DIR/slot-N.png and .svg and a JSON summary",
                  {"FILE", "the recording (" + ReadableExtensionsText() + ")", 1, "analyze takes one recording (try --help)",
                   "analyze takes one recording (try --help)"})
    {
        m_options.AddOptions(*m_command, {.analysis = true, .view = true});
        AddReportOptions(*m_command, m_report);
        AddOpenOptions(*m_command, m_open);
        m_command->add_flag("--sigmf", m_sigmf,
                            "writes the analysis as FILE's .sigmf-meta, the recording as its dataset");
        // The command's own line goes in front of whatever footer the option helpers already set.
        m_command->footer("Without --width and --centre the spectrum spans the recording's own band.\n" +
                          m_command->get_footer());
    }

private:
    int Run() override
    {
        Workspace workspace;
        // The defaults carry the options into the reading, as "Set Analysis Defaults" and
        // "Set View Defaults" would.
        m_options.Apply(workspace.m_analysisDefaults);
        m_options.Apply(workspace.m_viewDefaults);
        StageClockStart();
        CQuorvaneDoc doc;
        // Any code other than EXIT_DONE from opening is passed out unchanged as the exit code.
        if (const int code = OpenForCommand(doc, m_files[0], m_open, workspace); code != EXIT_DONE)
            return code;
        // The reader sets the view's centre and width from the file: view options then apply as
        // "View Params" would after opening.
        if (m_options.HasViewOptions())
            doc.OnViewParams(m_options);
        int code = FinishReport(doc, m_files[0], m_report);
        // The image is written only when the report succeeded; a failing report's code is returned
        // as it is.
        if (code == EXIT_DONE)
            code = WriteOverviewImage(doc, m_files[0], m_report);
        StageMark("images, JSON and console");
        std::string error;
        // SigMF output comes last, only after every earlier step succeeded, and its error text is
        // prefixed with the option name.
        if (code == EXIT_DONE && m_sigmf && !WriteSigmfMeta(doc, m_files[0], "quorvane-cli analyze", &error))
            return Fail("--sigmf: " + error);
        return code;
    }

    OptionHost m_options;
    ReportOptions m_report;
    ReadOptions m_open;
    bool m_sigmf = false;
};

} // namespace

std::unique_ptr<Command> AddAnalyzeCommand(CLI::App& cli)
{
    return std::make_unique<AnalyzeCommand>(cli);
}
