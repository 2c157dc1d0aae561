/*
 * Writes a campaign summary from a results table, and registers the summary command that does this
 * from the command line. WriteTableSummary reads the table's .jsonl rows and pairs each row with
 * its report folder under the reports folder when that folder exists. It then hands both to
 * WriteCampaignSummary. SummaryCommand fills its fields from the parsed options and calls
 * WriteTableSummary from Run.
 */
#include "cli/BatchSummary.h"

#include "cli/BatchInputs.h"
#include "cli/Commands.h"
#include "cli/Options.h"
#include "cli/ReportCommand.h"

#include "export/CampaignSummary.h"
#include "export/Report.h"
#include "export/ResultsTable.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>

int WriteTableSummary(const std::string& tableBase, const std::string& folder, const std::string& reportsFolder,
                      const ReportOptions& images)
{
    const std::string jsonl = tableBase + ".jsonl";
    // Checking that the .jsonl opens first gives a missing table its own message.
    if (!std::ifstream(jsonl))
        return Fail("cannot read the table " + jsonl);
    const std::vector<TableRow> rows = ReadTableRows(jsonl);
    CampaignSummaryOptions options;
    options.folder = folder;
    options.width = images.width;
    options.height = images.height;
    for (const TableRow& row : rows) {
        std::string report;
        if (!reportsFolder.empty()) {
            const std::filesystem::path candidate =
                std::filesystem::path(reportsFolder) / ReportFolderName(row.source.file);
            std::error_code ec;
            if (std::filesystem::is_directory(candidate, ec))
                report = candidate.string();
        }
        // An empty string is pushed too, keeping reportFolders one to one with rows.
        options.reportFolders.push_back(report);
    }
    std::string error;
    if (!WriteCampaignSummary(rows, options, &error))
        return Fail(error);
    std::printf("summary of %zu recordings in %s\n", rows.size(),
                (std::filesystem::path(folder) / "index.html").string().c_str());
    return EXIT_DONE;
}

namespace {

class SummaryCommand final : public Command {
public:
    explicit SummaryCommand(CLI::App& cli)
        : Command(cli, "summary",
                  "writes a campaign's summary from its results table (batch's or merge's):\n"
                  "graphs of the share and rate error as PNG and SVG, and index.html",
                  {"TABLE", "the table, OUT.jsonl or OUT.csv as batch --table wrote it", 1,
                   "summary takes a results table (try --help)", "summary takes one table"})
    {
        AddTextOption(*m_command, "--out", "DIR", "writes the graphs and index.html into DIR",
                      [this](const std::string& folder) { m_folder = folder; })
            ->required();
        AddTextOption(*m_command, "--reports", "DIR",
                      "the reports folder batch --reports wrote: each row links to its report",
                      [this](const std::string& folder) { m_reports = folder; });
        AddImageSizeOption(*m_command, m_images);
    }

private:
    // A TABLE given as OUT.csv or OUT.jsonl becomes OUT, so the summary always reads OUT.jsonl.
    int Run() override { return WriteTableSummary(TableBase(m_files.front()), m_folder, m_reports, m_images); }

    std::string m_folder;
    std::string m_reports;
    ReportOptions m_images;
};

} // namespace

std::unique_ptr<Command> AddSummaryCommand(CLI::App& cli)
{
    return std::make_unique<SummaryCommand>(cli);
}
