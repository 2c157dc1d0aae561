// batch --plan N --slurm DIR and merge DIR without a scheduler: the shards and the plan as
// written, each array task's script run by hand as Slurm would run it, and merge telling the
// shards not done from those whose parts are whole. (tests/slurm runs them through Slurm.)
#include "CliRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

namespace {

class CliSlurmPlan : public ::testing::Test {
protected:
    // A recording of `bytes` bytes; not a .wav inside, so that its row is a quick refusal.
    std::string Recording(const std::string& name, size_t bytes)
    {
        return m_folder.Write("survey/" + name, std::string(bytes, 'x')).string();
    }

    CliRun Plan(int shards, const std::string& more = "")
    {
        return RunCli(m_folder, "batch '" + (m_folder / "survey").string() + "' --plan " + std::to_string(shards) +
                                    " --slurm '" + Dir() + "' " + more);
    }

    // The array task of one shard, as Slurm starts it.
    int RunTask(int shard)
    {
        const std::string command = "SLURM_ARRAY_TASK_ID=" + std::to_string(shard) + " SLURM_JOB_ID=7 bash '" + Dir() +
                                    "/array.sbatch' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Dir() const { return (m_folder / "plan").string(); }

    TempFolder m_folder;
};

TEST_F(CliSlurmPlan, ShardsTakeTheLargestFirstEachToTheLightestShard)
{
    // 5000 to 0, 4000 to 1, 3000 to 1 (7000), 2000 to 0 (7000), 1000 to 0 (the lower of equals).
    const std::map<std::string, int> expected = {{"a.wav", 0}, {"b.wav", 1}, {"c.wav", 1}, {"d.wav", 0}, {"e.wav", 0}};
    const size_t sizes[] = {5000, 4000, 3000, 2000, 1000};
    size_t k = 0;
    for (const auto& [name, shard] : expected)
        Recording(name, sizes[k++]);
    const CliRun run = Plan(2, "--slurm-partition short --slurm-time 1:00:00 --slurm-mem 2G --max-length 9");
    ASSERT_EQ(run.code, 0) << run.err;

    const nlohmann::json plan = ReadSummary(m_folder / "plan" / "plan.json");
    ASSERT_TRUE(plan.is_object());
    EXPECT_EQ(plan.at("shards"), 2);
    EXPECT_EQ(plan.at("options"), nlohmann::json::array({"--max-length=9"}));
    ASSERT_EQ(plan.at("inputs").size(), expected.size());
    for (const nlohmann::json& input : plan.at("inputs"))
        EXPECT_EQ(input.at("shard"), expected.at(std::filesystem::path(input.at("file").get<std::string>()).filename()))
            << input;
    // Each list keeps the recordings in the order given.
    const std::string survey = (m_folder / "survey").string();
    EXPECT_EQ(ReadWholeFile(m_folder / "plan" / "shards" / "shard-0.list"),
              survey + "/a.wav\n" + survey + "/d.wav\n" + survey + "/e.wav\n");
    EXPECT_EQ(ReadWholeFile(m_folder / "plan" / "shards" / "shard-1.list"), survey + "/b.wav\n" + survey + "/c.wav\n");
    const std::string array = ReadWholeFile(m_folder / "plan" / "array.sbatch");
    for (const char* line : {"#SBATCH --array=0-1\n", "#SBATCH --partition=short\n", "#SBATCH --time=1:00:00\n",
                             "#SBATCH --mem=2G\n", " '--max-length=9'\n"})
        EXPECT_NE(array.find(line), std::string::npos) << line << " not in\n" << array;
}

TEST_F(CliSlurmPlan, MergeNamesTheShardsNotDoneAndPutsTheWholeTableInPlanOrder)
{
    // Names a shell would run something from, were they not quoted in the scripts.
    const std::string odd = Recording("it's $(touch pwned) `touch pwned2` \"x\".wav", 3000);
    const std::string plain = Recording("plain.wav", 2000);
    const std::string third = Recording("third.wav", 1000);
    ASSERT_EQ(Plan(3).code, 0);
    ASSERT_EQ(RunTask(0), 0);
    ASSERT_EQ(RunTask(2), 0);
    CliRun merge = RunCli(m_folder, "merge '" + Dir() + "'");
    EXPECT_EQ(merge.code, 3);
    EXPECT_NE(merge.err.find("shard 1 of 3 not done"), std::string::npos) << merge.err;
    EXPECT_NE(merge.err.find("submit.sh' 1\n"), std::string::npos) << merge.err;
    EXPECT_FALSE(std::filesystem::exists(m_folder / "plan" / "table.jsonl")) << "no table while a shard is missing";

    ASSERT_EQ(RunTask(1), 0);
    merge = RunCli(m_folder, "merge '" + Dir() + "' --table '" + (m_folder / "merged.csv").string() + "'");
    EXPECT_EQ(merge.code, 2) << "every recording refused: " << merge.err;
    std::istringstream lines(ReadWholeFile(m_folder / "merged.jsonl"));
    std::vector<std::string> files;
    for (std::string line; std::getline(lines, line);) {
        const nlohmann::json row = nlohmann::json::parse(line);
        files.push_back(row.at("file").get<std::string>());
        EXPECT_EQ(row.at("status"), "refused") << row;
    }
    // Plan order: the folder's, by name.
    EXPECT_EQ(files, (std::vector<std::string>{odd, plain, third}));
    EXPECT_TRUE(std::filesystem::exists(m_folder / "merged.csv"));
    for (const char* trace : {"pwned", "pwned2"})
        EXPECT_FALSE(std::filesystem::exists(m_folder / trace) || std::filesystem::exists(trace)) << trace;
}

TEST_F(CliSlurmPlan, RefusesWhatCannotMakeAPlan)
{
    Recording("a.wav", 100);
    ASSERT_EQ(Plan(1).code, 0);
    const struct {
        std::string line;
        std::string reason;
    } cases[] = {
        {"batch '" + (m_folder / "survey").string() + "' --plan 2", "--plan N and --slurm DIR go together"},
        {"batch '" + (m_folder / "survey").string() + "' --plan 0 --slurm x", "--plan takes a whole number"},
        {"batch '" + (m_folder / "survey").string() + "' --plan 1 --slurm x --slurm-partition 'a\n#SBATCH --x'",
         "--slurm-partition takes letters"},
        {"batch '" + (m_folder / "survey").string() + "' --plan 1 --slurm '" + Dir() + "'", "already holds a plan"},
        {"batch '" + (m_folder / "survey").string() + "'", "batch needs --table OUT"},
        {"merge '" + (m_folder / "survey").string() + "'", "no plan in"},
        {"merge '" + (m_folder / "edited").string() + "'", "is not a plan of batch"},
    };
    // A plan edited by hand into one merge cannot read.
    std::string edited = ReadWholeFile(m_folder / "plan" / "plan.json");
    const std::string size = "\"size_bytes\": 100";
    ASSERT_NE(edited.find(size), std::string::npos) << edited;
    edited.replace(edited.find(size), size.size(), "\"size_bytes\": \"100\"");
    m_folder.Write("edited/plan.json", edited);
    for (const auto& c : cases) {
        const CliRun run = RunCli(m_folder, c.line);
        EXPECT_EQ(run.code, 1) << c.line;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.line << ": " << run.err;
    }
}

} // namespace
