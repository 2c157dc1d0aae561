/*
 * Implements the batch and merge subcommands. Batch either writes a Slurm job-array plan, or
 * analyses the recordings itself. It keeps the earlier table's rows for recordings whose size and
 * modification time are unchanged, runs the rest as child runs up to a number of jobs at a time,
 * appends each finished row to the table and may write a summary. It exits with EXIT_REFUSED when
 * any recording named this time, kept or new, has a row that is not Done. Merge hands the plan
 * folder to MergeSlurmParts.
 */
#include "cli/BatchInputs.h"
#include "cli/BatchSlurm.h"
#include "cli/BatchSummary.h"
#include "cli/BatchWorker.h"
#include "cli/Commands.h"
#include "cli/OpenOptions.h"
#include "cli/OptionHost.h"
#include "cli/Options.h"
#include "cli/ReportCommand.h"

#include "document/AnalysisParams.h"
#include "export/ResultsTable.h"
#include "recording/Readers.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Memory one analysis needs at most: what its largest recording can bring in (the samples
// and the spectra and correlations made of them, measured at about 17 bytes a frame of a
// stereo recording) within the longest part the analysis reads, and the program itself.
constexpr double kBytesPerFrame = 17.0;
constexpr double kProgramBytes = 64e6;

// An option's whole number from `least` to `most`, or the line refusing it.
int TakeWholeNumber(const std::string& name, const std::string& text, int least, int most)
{
    int value = 0;
    char tail = 0;
    // The %c conversion catches trailing text: "12" fills only value and returns 1, while "12x"
    // fills tail too and returns 2, so it is refused, as are empty and non-numeric texts. A
    // refusal is thrown as a CLI validation error, so it surfaces as a usage error.
    if (std::sscanf(text.c_str(), "%d%c", &value, &tail) != 1 || value < least || value > most)
        throw CLI::ValidationError(name + " takes a whole number from " + std::to_string(least) + " to " +
                                   std::to_string(most));
    return value;
}

// Reads /proc/meminfo as key, number and unit triples and returns MemAvailable, which is given
// there in KiB, as bytes. It returns 0 when the file or the key is missing, and the caller takes
// that as unknown.
double AvailableMemory()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    double kib = 0.0;
    std::string unit;
    while (meminfo >> key >> kib >> unit)
        if (key == "MemAvailable:")
            return kib * 1024.0;
    return 0.0;
}

// As many workers as there are cores, fewer when memory holds fewer of the largest analysis.
int DefaultJobs(const std::vector<TableSource>& todo, double maxLengthMsamples)
{
    // hardware_concurrency may return 0, hence the floor of one core.
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    uint64_t largest = 0;
    for (const TableSource& source : todo)
        largest = std::max(largest, source.sizeBytes);
    // The fewest bytes a frame takes in any form is 2 (8-bit I/Q).
    const double frames = std::min(maxLengthMsamples * 1e6, static_cast<double>(largest) / 2.0);
    // With a largest file of 50e6 bytes and a limit of 100 Msamples, frames = min(1e8, 2.5e7) =
    // 2.5e7 and perWorker = 64e6 + 17 × 2.5e7 = 489e6 bytes. Then 4e9 bytes available allow 8
    // jobs, capped by the cores.
    const double perWorker = kProgramBytes + kBytesPerFrame * frames;
    const double available = AvailableMemory();
    int jobs = cores;
    // Unknown memory leaves the core count; otherwise at least one job runs even when one analysis
    // does not fit.
    if (available > 0.0)
        jobs = std::min(jobs, std::max(1, static_cast<int>(available / perWorker)));
    return jobs;
}

// One line on a terminal, rewritten as recordings finish: done of total, MB/s, time left.
class Progress {
public:
    // The line is drawn only on a terminal and only for a non-empty batch, so redirected stderr
    // gets no carriage-return lines.
    Progress(size_t total, uint64_t totalBytes)
        : m_show(::isatty(STDERR_FILENO) == 1 && total > 0), m_total(total), m_totalBytes(totalBytes),
          m_start(Clock::now())
    {
        Show();
    }
    void Finished(uint64_t bytes)
    {
        ++m_done;
        m_bytes += bytes;
        Show();
    }
    // Ends the progress line so that later messages start on a fresh line.
    void End() const
    {
        if (m_show)
            std::fputs("\n", stderr);
    }

private:
    void Show() const
    {
        if (!m_show)
            return;
        const double seconds = std::chrono::duration<double>(Clock::now() - m_start).count();
        std::string line = std::to_string(m_done) + "/" + std::to_string(m_total) + " recordings";
        if (m_done > 0 && seconds > 0.0) {
            char text[96];
            const double rate = static_cast<double>(m_bytes) / seconds;
            // With a byte rate, the time left comes from the bytes still to do; with none
            // (zero-byte files) it is scaled from the average time per finished recording.
            const double left = rate > 0.0 ? static_cast<double>(m_totalBytes - m_bytes) / rate
                                           : seconds / static_cast<double>(m_done) * static_cast<double>(m_total - m_done);
            std::snprintf(text, sizeof text, ", %.1f MB/s, %d:%02d left", rate / 1e6, static_cast<int>(left) / 60,
                          static_cast<int>(left) % 60);
            line += text;
        }
        // The carriage return rewrites the same line, and padding to 60 characters clears what a
        // longer earlier line left.
        std::fprintf(stderr, "\r%-60s", line.c_str());
        std::fflush(stderr);
    }

    bool m_show;
    size_t m_total;
    uint64_t m_totalBytes;
    size_t m_done = 0;
    uint64_t m_bytes = 0;
    Clock::time_point m_start;
};

class BatchCommand final : public Command {
public:
    explicit BatchCommand(CLI::App& cli)
        : Command(cli, "batch",
                  "analyses many recordings, several at a time, into one results table of a\n"
                  "row per recording (OUT.csv and OUT.jsonl)",
                  {"INPUT",
                   "recordings, folders (searched through for " + ReadableExtensionsText() +
                       " files), or @LIST, a file of one path a line",
                   SIZE_MAX, "batch takes recordings, folders or @LIST files (try --help)",
                   "batch takes recordings, folders or @LIST files (try --help)"})
    {
        AddTextOption(*m_command, "--table", "OUT",
                      "writes the table as OUT.csv and OUT.jsonl; rows already there for unchanged\n"
                      "recordings are kept and those recordings not analysed again",
                      [this](const std::string& table) { m_table = TableBase(table); });
        AddTextOption(*m_command, "--jobs", "N",
                      "recordings analysed at a time, 1 to 256; default as many as the cores, fewer\n"
                      "when memory holds fewer of the largest analysis",
                      [this](const std::string& text) { m_jobs = TakeWholeNumber("--jobs", text, 1, 256); });
        m_command->add_flag("--force", m_force, "analyses every recording again, even those the table has");
        AddTextOption(*m_command, "--reports", "DIR",
                      "writes each recording's report as analyze --out does, and its console account,\n"
                      "into DIR/NAME-HASH (HASH of its whole path)",
                      [this](const std::string& folder) { m_settings.reportsFolder = folder; });
        AddTextOption(*m_command, "--summary", "DIR",
                      "at the end, writes the campaign's summary into DIR: graphs of the share and rate\n"
                      "error (PNG and SVG) and index.html, rows linked to their reports",
                      [this](const std::string& folder) { m_summary = folder; });
        AddImageSizeOption(*m_command, m_images);
        m_options.AddOptions(*m_command, {.analysis = true, .view = true});
        AddOpenOptions(*m_command, m_settings.open);
        AddSlurmOptions();
        m_command->footer("exit codes: 0 every recording done, 2 some refused or failed (their rows say why),\n"
                          "1 usage or I/O error");
    }

private:
    void AddSlurmOptions();
    std::vector<std::string> TaskWords() const;
    int Run() override;
    int RunRecordings(std::vector<TableRow>& kept, const std::vector<TableSource>& todo,
                      std::map<std::string, RowStatus>& statusOf);

    OptionHost m_options;
    BatchSettings m_settings;
    ReportOptions m_images;
    std::string m_table;
    std::string m_summary;
    int m_jobs = 0;
    bool m_force = false;
    SlurmPlan m_slurm;
};

void BatchCommand::AddSlurmOptions()
{
    AddTextOption(*m_command, "--plan", "N",
                  "with --slurm: splits the recordings into N shards of about equal bytes, 1 to\n"
                  "10000, for a Slurm job array of N tasks, instead of analysing them here",
                  [this](const std::string& text) { m_slurm.shards = TakeWholeNumber("--plan", text, 1, 10000); });
    AddTextOption(*m_command, "--slurm", "DIR",
                  "with --plan: writes the plan, the shards' lists and the job scripts into DIR\n"
                  "(submit with DIR/submit.sh; the table is put together by merge DIR)",
                  [this](const std::string& folder) { m_slurm.folder = folder; });
    // The three string options share one validating lambda through pointers to SlurmPlan members;
    // each lambda copies its own option's name and member pointer.
    const struct {
        const char* name;
        const char* value;
        const char* help;
        std::string SlurmPlan::*field;
    } values[] = {
        {"--slurm-partition", "NAME", "the partition the tasks run in (#SBATCH --partition)", &SlurmPlan::partition},
        {"--slurm-time", "TIME", "each task's time limit, as sbatch --time takes it (2:00:00)", &SlurmPlan::time},
        {"--slurm-mem", "SIZE", "each task's memory, as sbatch --mem takes it (8G)", &SlurmPlan::memory},
    };
    for (const auto& value : values)
        AddTextOption(*m_command, value.name, value.value, value.help,
                      [this, name = std::string(value.name), field = value.field](const std::string& text) {
                          // A refused value is thrown as a validation error, so CLI11 reports it
                          // as a usage error before Run.
                          if (const auto refusal = CheckSlurmValue(name, text))
                              throw CLI::ValidationError(*refusal);
                          m_slurm.*field = text;
                      });
    AddTextOption(*m_command, "--slurm-cpus", "N",
                  "cores of each task (#SBATCH --cpus-per-task), and its recordings analysed at a\n"
                  "time; default 1",
                  [this](const std::string& text) { m_slurm.cpus = TakeWholeNumber("--slurm-cpus", text, 1, 256); });
}

// The options each array task gives its batch: those of the analysis, the view, the
// opening and the reports, as given here; not the plan's own, nor those that make no sense
// for a shard's fresh table.
std::vector<std::string> BatchCommand::TaskWords() const
{
    // The plan's own options, those about the whole table or summary, and help are left out of the
    // tasks' command lines.
    static const std::set<std::string> own = {"--table",          "--jobs",       "--force",    "--plan",
                                              "--slurm",          "--slurm-partition", "--slurm-time",
                                              "--slurm-mem",      "--slurm-cpus", "--summary",  "--help"};
    std::vector<std::string> words;
    for (const CLI::Option* option : m_command->get_options()) {
        // Options not given, and those with only a short name, are skipped.
        if (option->count() == 0 || option->get_lnames().empty())
            continue;
        const std::string name = "--" + option->get_lnames().front();
        if (own.count(name))
            continue;
        const std::vector<std::string>& given = option->results();
        // Only the last value of a repeated option is passed on. An option with no value or an
        // empty one, such as a flag, is passed as its bare name.
        words.push_back(given.empty() || given.back().empty() ? name : name + "=" + given.back());
    }
    return words;
}

int BatchCommand::Run()
{
    // Either --plan or --slurm means planning, and then both must be given.
    const bool planning = m_slurm.shards > 0 || !m_slurm.folder.empty();
    if (planning && (m_slurm.shards == 0 || m_slurm.folder.empty()))
        return Fail("--plan N and --slurm DIR go together");
    if (!planning && m_table.empty())
        return Fail("batch needs --table OUT");
    // The options are checked once here, so that a bad value is a usage error and not a
    // refused row for every recording.
    CanalysisParams analysis;
    if (const auto refusal = m_options.Apply(analysis))
        return Fail(*refusal);
    std::vector<TableSource> inputs;
    // An error from collecting the inputs stops the command before any recording is planned or
    // run.
    if (const auto error = CollectInputs(m_files, inputs))
        return Fail(*error);
    if (planning) {
        // The plan carries the table, summary, reports and image settings plus the options each
        // task repeats; no recording is analysed here.
        m_slurm.table = m_table;
        m_slurm.summary = m_summary;
        m_slurm.reports = m_settings.reportsFolder;
        m_slurm.images = m_images;
        m_slurm.words = TaskWords();
        return WriteSlurmPlan(inputs, m_slurm);
    }
    // The settings handed to the child runs below carry the options and the image size.
    m_settings.options = &m_options;
    m_settings.imageWidth = m_images.width;
    m_settings.imageHeight = m_images.height;

    // Rows of unchanged recordings stay, in their places; so do rows of recordings not
    // named this time.
    std::vector<TableRow> earlier = ReadTableRows(m_table + ".jsonl");
    // Keyed by file path; if the earlier table has a path twice, the later row's index wins.
    std::map<std::string, size_t> rowOf;
    for (size_t r = 0; r < earlier.size(); ++r)
        rowOf[earlier[r].source.file] = r;
    std::vector<bool> redone(earlier.size(), false);
    std::vector<TableSource> todo;
    std::map<std::string, RowStatus> statusOf;
    // A recording is reused when --force is absent and its size and modification time match its
    // row, and its stored status still counts for the exit code. A changed recording marks its old
    // row redone, so that row is dropped and the recording analysed again.
    for (const TableSource& source : inputs) {
        const auto found = rowOf.find(source.file);
        if (found != rowOf.end()) {
            const TableRow& row = earlier[found->second];
            if (!m_force && row.source.sizeBytes == source.sizeBytes && row.source.modified == source.modified) {
                statusOf[source.file] = row.status;
                continue;
            }
            redone[found->second] = true;
        }
        todo.push_back(source);
    }
    // Kept rows are handed to the table writer before new rows are appended.
    std::vector<TableRow> kept;
    for (size_t r = 0; r < earlier.size(); ++r)
        if (!redone[r])
            kept.push_back(std::move(earlier[r]));
    if (const int code = RunRecordings(kept, todo, statusOf); code != EXIT_DONE)
        return code;
    // The summary is written only after every recording has finished and been appended.
    if (!m_summary.empty())
        if (const int code = WriteTableSummary(m_table, m_summary, m_settings.reportsFolder, m_images); code != EXIT_DONE)
            return code;
    // Only recordings named this time enter statusOf, so a failed row of an unnamed recording does
    // not change the exit code.
    for (const auto& [file, status] : statusOf)
        if (status != RowStatus::Done)
            return EXIT_REFUSED;
    return EXIT_DONE;
}

int BatchCommand::RunRecordings(std::vector<TableRow>& kept, const std::vector<TableSource>& todo,
                                std::map<std::string, RowStatus>& statusOf)
{
    TableWriter table;
    std::string error;
    // Opening fails before any child starts, so an unwritable table costs no analysis.
    if (!table.Open(m_table + ".csv", m_table + ".jsonl", kept, &error))
        return Fail(error);
    CanalysisParams analysis;
    // Applied again only for m_maxFileLength, which bounds the memory estimate; the options were
    // already checked in Run. An m_jobs of 0 means --jobs was not given.
    m_options.Apply(analysis);
    int jobs = m_jobs > 0 ? m_jobs : DefaultJobs(todo, analysis.m_maxFileLength);
    // Jobs never exceed the recordings to do, and an empty list still gives 1.
    jobs = std::max(1, std::min(jobs, static_cast<int>(todo.size())));
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    // Cores are shared among the workers: 16 cores and 3 jobs give each worker 5 threads.
    m_settings.threadsPerWorker = std::max(1, cores / jobs);

    uint64_t totalBytes = 0;
    for (const TableSource& source : todo)
        totalBytes += source.sizeBytes;
    Progress progress(todo.size(), totalBytes);
    ChildRuns children(m_settings);
    size_t next = 0;
    // Each pass fills the free slots, then collects one finished row.
    while (next < todo.size() || children.Running() > 0) {
        while (next < todo.size() && children.Running() < static_cast<size_t>(jobs)) {
            // A child that cannot start while none is running fails the command. With others
            // running, next is not advanced, so the same recording is tried again after one of
            // them ends.
            if (!children.Start(todo[next], &error)) {
                if (children.Running() == 0) {
                    progress.End();
                    return Fail(error);
                }
                break; // tried again when a running one ends
            }
            ++next;
        }
        const TableRow row = children.WaitForOne();
        statusOf[row.source.file] = row.status;
        // Rows are appended as they finish, in order of completion rather than input order.
        if (!table.Append(row, &error)) {
            progress.End();
            return Fail(error);
        }
        // Progress advances by the finished recording's bytes, which feed the rate and time-left
        // estimate.
        progress.Finished(row.source.sizeBytes);
    }
    progress.End();
    return EXIT_DONE;
}

class MergeCommand final : public Command {
public:
    explicit MergeCommand(CLI::App& cli)
        : Command(cli, "merge",
                  "puts together the table of a campaign run as a Slurm job array (batch --plan N\n"
                  "--slurm DIR) from its shards' parts, once each is whole",
                  {"DIR", "the folder batch --slurm wrote", 1, "merge takes the folder batch --slurm wrote",
                   "merge takes one folder"})
    {
        AddTextOption(*m_command, "--table", "OUT",
                      "writes the table as OUT.csv and OUT.jsonl; default as the plan says (DIR/table,\n"
                      "or batch's --table)",
                      [this](const std::string& table) { m_table = TableBase(table); });
        AddTextOption(*m_command, "--summary", "DIR",
                      "writes the campaign's summary into DIR too; default as batch --summary said",
                      [this](const std::string& folder) { m_summary = folder; });
        m_command->footer("exit codes: 0 every recording done, 2 some refused or failed (their rows say why),\n"
                          "3 shards missing (named, no table written), 1 usage or I/O error");
    }

private:
    // The plan folder goes to MergeSlurmParts; m_table and m_summary stay empty when their options
    // were not given.
    int Run() override { return MergeSlurmParts(m_files.front(), m_table, m_summary); }

    std::string m_table;
    std::string m_summary;
};

} // namespace

// Each factory builds a command that registers itself and its options with cli in its constructor.
std::unique_ptr<Command> AddBatchCommand(CLI::App& cli)
{
    return std::make_unique<BatchCommand>(cli);
}

std::unique_ptr<Command> AddMergeCommand(CLI::App& cli)
{
    return std::make_unique<MergeCommand>(cli);
}
