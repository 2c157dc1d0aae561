/*
 * Runs the compare command. Each named recording is opened as File > Open would, into its own
 * document, and all of them share one workspace. A comparison document is then made from them with
 * the compare dialog answered Ok, and its report is written. View options reach the workspace's
 * view defaults before any recording opens, and reach the comparison again once it exists. The one
 * range read into m_open applies to every recording.
 */
#include "cli/Commands.h"
#include "cli/OpenOptions.h"
#include "cli/OptionHost.h"
#include "cli/ReportCommand.h"

#include "document/DocumentFile.h"
#include "document/QuorvaneDoc.h"
#include "document/Workspace.h"

#include <CLI/CLI.hpp>

#include <memory>

namespace {

class CompareCommand final : public Command {
public:
    explicit CompareCommand(CLI::App& cli)
        : Command(cli, "compare", "the spectra of two recordings (\"Here\" and \"There\") in one graph",
                  {"RECORDING.wav", "the first recording (\"Here\") and optionally the second (\"There\")", 2,
                   "compare takes one or two recordings", "compare takes one or two recordings"})
    {
        m_options.AddOptions(*m_command, {.view = true});
        AddReportOptions(*m_command, m_report);
        AddRangeOptions(*m_command, m_open.range);
        m_command->footer("Without --width and --centre the spectrum spans the first recording's band.\n" +
                          m_command->get_footer());
    }

private:
    int Run() override
    {
        Workspace workspace;
        // View options go into the workspace's defaults before any recording is opened with that
        // workspace.
        m_options.Apply(workspace.m_viewDefaults);
        // The documents stay owned here for the whole run, while the workspace lists each one as
        // it is opened.
        std::vector<std::unique_ptr<CQuorvaneDoc>> recordings;
        for (const std::string& file : m_files) {
            recordings.push_back(std::make_unique<CQuorvaneDoc>());
            // Stops at the first recording that fails, so with two files a refused first one means
            // the second is never opened.
            const int code = OpenForCommand(*recordings.back(), file, m_open, workspace);
            if (code != EXIT_DONE)
                return code;
        }
        CQuorvaneDoc comparison;
        // The host answers the compare dialog with Cancel (generate) by default, so Ok is set here
        // to make the new document a comparison of the open recordings.
        m_options.m_compareAnswer = DialogResult::Ok;
        if (!comparison.OnNewDocument(m_options, workspace)) {
            Fail("nothing to compare");
            return EXIT_REFUSED;
        }
        // The comparison spans the first recording's band: view options then apply as
        // "View Params" would after it was made.
        if (m_options.HasViewOptions())
            comparison.OnViewParams(m_options);
        return FinishReport(comparison, m_files[0], m_report);
    }

    OptionHost m_options;
    ReportOptions m_report;
    ReadOptions m_open; // the range only: both recordings are read over it
};

} // namespace

std::unique_ptr<Command> AddCompareCommand(CLI::App& cli)
{
    return std::make_unique<CompareCommand>(cli);
}
