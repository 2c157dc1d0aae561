// batch end to end: a folder of recordings, good and bad, into one table; a later run
// continues it; a worker that dies becomes a failed row and the batch carries on.
#include "CliRun.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The table's JSON Lines rows by file.
std::map<std::string, nlohmann::json> Rows(const std::filesystem::path& jsonl)
{
    std::map<std::string, nlohmann::json> rows;
    std::istringstream lines(ReadWholeFile(jsonl));
    std::string line;
    while (std::getline(lines, line)) {
        const nlohmann::json row = nlohmann::json::parse(line, nullptr, false);
        EXPECT_TRUE(row.is_object()) << line;
        if (row.is_object())
            rows[row.at("file").get<std::string>()] = row;
    }
    return rows;
}

// The report folders a run wrote, that is the recordings it analysed.
size_t Analysed(const std::filesystem::path& reports)
{
    std::error_code ec;
    size_t count = 0;
    for (std::filesystem::directory_iterator it(reports, ec), end; !ec && it != end; it.increment(ec))
        ++count;
    return count;
}

class CliBatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_folder / "survey" / "street 2");
        Generate("survey/a.wav", 3);
        Generate("survey/street 2/b, \"north\".wav", 5);
        std::string cut = ReadWholeFile(m_folder / "survey" / "a.wav").substr(0, 3000);
        m_folder.Write("survey/cut.wav", cut);
        m_folder.Write("survey/notes.wav", "not a recording\n");
        m_folder.Write("readme.txt", "not a recording either\n");
        m_folder.Write("list.txt", (m_folder / "readme.txt").string() + "\n");
    }

    void Generate(const std::string& name, int ppm)
    {
        ASSERT_EQ(RunCli(m_folder, "generate '" + (m_folder / name).string() + "' --sample-rate-khz 200 --time 1 --ppm " +
                                       std::to_string(ppm))
                      .code,
                  0);
    }

    CliRun Batch(const std::string& more)
    {
        return RunCli(m_folder, "batch " + (m_folder / "survey").string() + " @" + (m_folder / "list.txt").string() +
                                    " --table " + (m_folder / "table").string() + " " + more);
    }

    std::string Path(const std::string& name) const { return (m_folder / name).lexically_normal().string(); }

    TempFolder m_folder;
};

} // namespace

TEST_F(CliBatch, FolderAndListGiveOneRowPerRecordingInBothTables)
{
    const CliRun run = Batch("--reports " + (m_folder / "reports").string());
    EXPECT_EQ(run.code, 2) << "some were refused: " << run.err;
    EXPECT_EQ(run.out, "") << "nothing but the table was asked for";
    EXPECT_EQ(run.err, "") << "no progress on a pipe";
    const std::map<std::string, nlohmann::json> rows = Rows(m_folder / "table.jsonl");
    const std::map<std::string, std::string> expected = {
        {Path("survey/a.wav"), "done"},
        {Path("survey/street 2/b, \"north\".wav"), "done"},
        {Path("survey/cut.wav"), "refused"},
        {Path("survey/notes.wav"), "refused"},
        {Path("readme.txt"), "refused"},
    };
    ASSERT_EQ(rows.size(), expected.size());
    for (const auto& [file, status] : expected) {
        ASSERT_TRUE(rows.count(file)) << file;
        const nlohmann::json& row = rows.at(file);
        EXPECT_EQ(row.at("status"), status) << file;
        EXPECT_EQ(row.at("reason").is_string(), status != "done") << row;
    }
    const nlohmann::json& a = rows.at(Path("survey/a.wav"));
    EXPECT_EQ(a.at("form"), "wav");
    EXPECT_EQ(a.at("sample_rate"), 200000.0);
    EXPECT_EQ(a.at("frames"), 200000);
    EXPECT_EQ(a.at("xdsl_detected"), true);
    EXPECT_EQ(a.at("rate_error_source"), "refined");
    // The row and the recording's own summary are made from the same record.
    const std::filesystem::path reports = m_folder / "reports";
    EXPECT_EQ(Analysed(reports), 5u);
    for (const auto& entry : std::filesystem::directory_iterator(reports)) {
        if (entry.path().filename().string().rfind("a.wav-", 0) != 0)
            continue;
        const nlohmann::json summary = ReadSummary(entry.path() / "summary.json");
        ASSERT_TRUE(summary.is_object());
        EXPECT_EQ(a.at("xdsl_share_percent"), summary.at("analysis").at("xdsl_share_percent"));
        EXPECT_EQ(a.at("rate_error_ppm"), summary.at("analysis").at("rate_error_ppm"));
        EXPECT_EQ(a.at("detection_significance"), summary.at("analysis").at("detection_significance"));
        EXPECT_EQ(a.at("xdsl_share_uncertainty_percent"), summary.at("analysis").at("xdsl_share_uncertainty_percent"));
        EXPECT_EQ(a.at("xdsl_bands"), summary.at("analysis").at("xdsl_bands"));
        EXPECT_TRUE(std::filesystem::exists(entry.path() / "slot-0.png"));
    }
    // A standard CSV reader gives back every cell of the JSON rows, names with commas and
    // quotes included.
    const std::string check = "python3 -c \"import csv, json, sys\n"
                              "rows = {json.loads(l)['file']: json.loads(l) for l in open(sys.argv[2])}\n"
                              "table = list(csv.DictReader(open(sys.argv[1], newline='')))\n"
                              "assert len(table) == len(rows), len(table)\n"
                              "cell = lambda v: '' if v is None else str(v).lower() if isinstance(v, bool) else str(v)\n"
                              "for r in table:\n"
                              "    j = rows[r['file']]\n"
                              "    assert list(r) == list(j), list(r)\n"
                              "    for k in r:\n"
                              "        if isinstance(j[k], list):\n"
                              "            assert json.loads(r[k]) == j[k], (k, r[k], j[k])\n"
                              "        else:\n"
                              "            assert r[k] == cell(j[k]) or float(r[k]) == j[k], (k, r[k], j[k])\n"
                              "\" " +
                              (m_folder / "table.csv").string() + " " + (m_folder / "table.jsonl").string();
    EXPECT_EQ(std::system(check.c_str()), 0);
}

TEST_F(CliBatch, RunAgainRedoesOnlyChangedRecordingsUnlessForced)
{
    ASSERT_EQ(Batch("").code, 2);
    const std::string csv = ReadWholeFile(m_folder / "table.csv");
    // A run stopped while writing leaves half a line: it is dropped, and its recording
    // counts as not yet done.
    {
        std::ofstream jsonl(m_folder / "table.jsonl", std::ios::app);
        jsonl << "{\"file\":\"" << Path("survey/a.wav") << "\",\"size";
    }
    CliRun run = Batch("--reports " + (m_folder / "again").string());
    EXPECT_EQ(run.code, 2) << "the table still holds refused rows";
    EXPECT_EQ(Analysed(m_folder / "again"), 0u) << "every recording is in the table unchanged";
    EXPECT_EQ(ReadWholeFile(m_folder / "table.csv"), csv);
    EXPECT_EQ(Rows(m_folder / "table.jsonl").size(), 5u);

    Generate("survey/a.wav", 20);
    run = Batch("--reports " + (m_folder / "changed").string());
    EXPECT_EQ(Analysed(m_folder / "changed"), 1u) << "only the changed recording";
    const std::map<std::string, nlohmann::json> rows = Rows(m_folder / "table.jsonl");
    ASSERT_EQ(rows.size(), 5u) << "its row replaced, not added";
    EXPECT_GT(rows.at(Path("survey/a.wav")).at("rate_error_ppm").get<double>(), 10.0);

    run = Batch("--force --reports " + (m_folder / "forced").string());
    EXPECT_EQ(Analysed(m_folder / "forced"), 5u);
    EXPECT_EQ(Rows(m_folder / "table.jsonl").size(), 5u);
}

// A worker killed by a signal (here while it waits on a pipe no one writes) is a failed
// row naming the signal, and the recordings after it are still analysed.
TEST_F(CliBatch, WorkerKilledBySignalBecomesAFailedRow)
{
    const std::string stuck = (m_folder / "stuck.wav").string();
    ASSERT_EQ(::mkfifo(stuck.c_str(), 0600), 0);
    const std::string table = (m_folder / "table").string();
    const std::string good = Path("survey/a.wav");
    const char* argv[] = {QUORVANE_CLI, "batch", stuck.c_str(), good.c_str(), "--jobs", "1", "--table", table.c_str(),
                          nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t batch = 0;
    ASSERT_EQ(posix_spawn(&batch, QUORVANE_CLI, &actions, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The first worker is the one blocked opening the pipe.
    const std::string children = "/proc/" + std::to_string(batch) + "/task/" + std::to_string(batch) + "/children";
    pid_t worker = 0;
    for (int tries = 0; tries < 2000 && worker == 0; ++tries) {
        std::istringstream(ReadWholeFile(children)) >> worker;
        if (worker == 0)
            ::usleep(5000);
    }
    // Killed as the system kills a worker that runs out of memory. (A SIGSEGV would do as
    // well in a plain build, but a sanitizer's handler turns it into an abort of its own.)
    if (worker != 0) {
        ::kill(worker, SIGKILL);
    } else {
        // Never found: let the worker through so that the batch ends and the test fails.
        const int fd = ::open(stuck.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(batch, &status, 0), batch);
    ASSERT_NE(worker, 0) << "no worker was seen";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    const std::map<std::string, nlohmann::json> rows = Rows(m_folder / "table.jsonl");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.at(stuck).at("status"), "failed");
    EXPECT_EQ(rows.at(stuck).at("reason").get<std::string>().rfind("SIGKILL", 0), 0u) << rows.at(stuck);
    EXPECT_EQ(rows.at(good).at("status"), "done");
}

TEST_F(CliBatch, SummaryDrawsTheTableAndLinksEachRowToItsReport)
{
    const CliRun run = Batch("--reports '" + (m_folder / "reports").string() + "' --summary '" +
                             (m_folder / "summary").string() + "'");
    EXPECT_EQ(run.code, 2) << run.err;
    for (const char* graph : {"share", "rate-error", "share-histogram"}) {
        EXPECT_EQ(ReadWholeFile(m_folder / "summary" / (std::string(graph) + ".png")).substr(1, 3), "PNG") << graph;
        const std::string svg = ReadWholeFile(m_folder / "summary" / (std::string(graph) + ".svg"));
        EXPECT_NE(svg.find("<svg"), std::string::npos) << graph;
        EXPECT_EQ(svg.find("nan"), std::string::npos) << graph << ": a figure a row lacks reached the graph";
    }
    // The summary made again from the table alone is the same page.
    const std::string html = ReadWholeFile(m_folder / "summary" / "index.html");
    ASSERT_EQ(RunCli(m_folder, "summary '" + (m_folder / "table.csv").string() + "' --reports '" +
                                   (m_folder / "reports").string() + "' --out '" + (m_folder / "again").string() + "'")
                  .code,
              0);
    EXPECT_EQ(ReadWholeFile(m_folder / "again" / "index.html"), html);

    size_t rows = 0;
    for (size_t at = html.find("<tr class="); at != std::string::npos; at = html.find("<tr class=", at + 1))
        ++rows;
    EXPECT_EQ(rows, Rows(m_folder / "table.jsonl").size());
    // A name with a comma and quotes is shown as it is, never read as markup, and its link
    // (percent-encoded) leads to its report.
    const std::string shown = Path("survey/street 2/b, \"north\".wav");
    EXPECT_EQ(html.find("\"north\""), std::string::npos);
    const size_t name = html.find(">" + shown.substr(0, shown.find('"')) + "&quot;north&quot;.wav</a>");
    ASSERT_NE(name, std::string::npos) << html;
    const size_t href = html.rfind("href=\"", name);
    ASSERT_NE(href, std::string::npos);
    std::string link = html.substr(href + 6, html.find('"', href + 6) - href - 6);
    std::string decoded;
    for (size_t i = 0; i < link.size(); ++i) {
        if (link[i] == '%' && i + 2 < link.size()) {
            decoded += static_cast<char>(std::stoi(link.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += link[i];
        }
    }
    EXPECT_EQ(link.find_first_of(" ,\"<>&"), std::string::npos) << "only percent-encoded: " << link;
    EXPECT_TRUE(std::filesystem::exists(m_folder / "summary" / decoded / "summary.json")) << decoded;
}
