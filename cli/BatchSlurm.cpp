/*
 * Turns a set of recordings into a Slurm campaign folder, and later merges the folder's results.
 * WriteSlurmPlan splits the inputs with ShardsBySize, writes one list per shard under shards/,
 * then the array, merge and submit scripts, and writes plan.json last. Each array task runs batch
 * on its shard's list into a temporary table under parts/, and renames it to part-K only when
 * batch ends with 0 or 2. MergeSlurmParts reads plan.json through ReadPlan and looks up every
 * planned input in its shard's part. If any row is missing it names those shards; otherwise it
 * writes the merged table and the optional summary.
 */
#include "cli/BatchSlurm.h"

#include "cli/BatchSummary.h"
#include "cli/Commands.h"

#include "export/Report.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <sys/stat.h>

namespace fs = std::filesystem;
using PlanJson = nlohmann::ordered_json;

namespace {

// Shard 3 of DIR lists its recordings in DIR/shards/shard-3.list, which the array script passes to
// batch as @LIST.
std::string ShardList(const fs::path& folder, int shard)
{
    return (folder / "shards" / ("shard-" + std::to_string(shard) + ".list")).string();
}

// A base name without extension: batch --table adds .csv and .jsonl, and merge reads the .jsonl.
std::string PartBase(const fs::path& folder, int shard)
{
    return (folder / "parts" / ("part-" + std::to_string(shard))).string();
}

// A path as a line of a batch list, which reads a leading '@' as another list and a
// leading '#' as a comment; false when no line can hold it.
bool ListLine(const std::string& file, std::string& line)
{
    // Empty names, and names holding CR or LF, cannot be one line of a list, because the list
    // reader splits on newlines and strips a trailing CR.
    if (file.empty() || file.find_first_of("\r\n") != std::string::npos)
        return false;
    // Prefixing ./ names the same file while hiding its first character: @in.list becomes
    // ./@in.list and #x.wav becomes ./#x.wav.
    line = (file[0] == '@' || file[0] == '#' ? "./" : "") + file;
    return true;
}

std::string ThisProgram()
{
    std::error_code ec;
    // On Linux /proc/self/exe names the running binary, so the scripts call this same program.
    // When it cannot be read, the bare name is left for PATH to find.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("quorvane-cli") : self.string();
}

bool WriteScript(const fs::path& path, const std::string& text, std::string* error)
{
    if (!WriteTextFile(path.string(), text, error))
        return false;
    std::error_code ec;
    // Sets rwxr-xr-x so the scripts can be run directly. A failure here is ignored, since the text
    // is already written.
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec, ec);
    return true;
}

std::string SbatchLines(const SlurmPlan& plan, bool array)
{
    std::string lines;
    // Empty settings leave their line out so the cluster's default applies. The merge job gets
    // only the partition.
    if (!plan.partition.empty())
        lines += "#SBATCH --partition=" + plan.partition + "\n";
    if (array) {
        // Tasks are numbered 0 to shards-1, the K in shard-K.list and part-K.
        lines += "#SBATCH --array=0-" + std::to_string(plan.shards - 1) + "\n";
        if (!plan.time.empty())
            lines += "#SBATCH --time=" + plan.time + "\n";
        if (!plan.memory.empty())
            lines += "#SBATCH --mem=" + plan.memory + "\n";
        if (plan.cpus > 0)
            lines += "#SBATCH --cpus-per-task=" + std::to_string(plan.cpus) + "\n";
    }
    return lines;
}

std::string ArrayScript(const SlurmPlan& plan, const fs::path& folder)
{
    std::string words;
    // Each analysis option is quoted on its own, so spaces or quotes in it reach each task's batch
    // command intact.
    for (const std::string& word : plan.words)
        words += " " + ShellQuoted(word);
    // The :? expansion stops a task run outside an array. The temporary name carries the job id,
    // or the shell's pid, so two runs of one shard do not write the same files.
    return "#!/bin/bash\n"
           "#SBATCH --job-name=quorvane-shards\n" +
           SbatchLines(plan, true) +
           "# One shard of the campaign: its recordings into parts/part-K.csv and .jsonl, put in\n"
           "# place only when the shard's batch ran to its end, so that a part that is there is whole.\n"
           "set -u\n"
           "cli=" + ShellQuoted(ThisProgram()) + "\n"
           "dir=" + ShellQuoted(folder.string()) + "\n"
           "k=${SLURM_ARRAY_TASK_ID:?submit this script with submit.sh}\n"
           "tmp=\"$dir/parts/.part-$k.${SLURM_JOB_ID:-$$}\"\n"
           "\"$cli\" batch \"@$dir/shards/shard-$k.list\" --table \"$tmp\" --jobs \"${SLURM_CPUS_PER_TASK:-1}\"" +
           words +
           "\n"
           "code=$?\n"
           "# 2: some recordings refused or failed; their rows say why, and the shard is done.\n"
           "if [ \"$code\" -ne 0 ] && [ \"$code\" -ne 2 ]; then\n"
           "  rm -f \"$tmp.csv\" \"$tmp.jsonl\"\n"
           "  exit \"$code\"\n"
           "fi\n"
           "mv -f \"$tmp.csv\" \"$dir/parts/part-$k.csv\" && mv -f \"$tmp.jsonl\" \"$dir/parts/part-$k.jsonl\"\n";
}

std::string MergeScript(const SlurmPlan& plan, const fs::path& folder)
{
    // exec replaces the shell, so merge's exit code is the job's own.
    return "#!/bin/bash\n"
           "#SBATCH --job-name=quorvane-merge\n" +
           SbatchLines(plan, false) +
           "# The campaign's table from the shards' parts, once every task of the array has ended.\n"
           "exec " + ShellQuoted(ThisProgram()) + " merge " + ShellQuoted(folder.string()) + "\n";
}

std::string SubmitScript(const fs::path& folder, const fs::path& workingFolder)
{
    // sbatch --parsable prints the job id, sometimes followed by ;cluster, which %%;* strips. The
    // merge waits afterok on the whole array, and --kill-on-invalid-dep cancels it instead of
    // leaving it pending when a task fails. The case check lets only digits and commas reach
    // --array.
    return "#!/bin/bash\n"
           "# Submits the campaign's shards as one job array, and the merge that waits for them.\n"
           "# Given shard numbers (submit.sh 2,5) it submits only those, as merge names them\n"
           "# when they are missing.\n"
           "set -euo pipefail\n"
           "dir=" + ShellQuoted(folder.string()) + "\n"
           "cwd=" + ShellQuoted(workingFolder.string()) + "\n"
           "array=()\n"
           "if [ $# -gt 0 ]; then\n"
           "  case \"$1\" in\n"
           "    ''|*[!0-9,]*) echo \"submit.sh takes shard numbers such as 2,5\" >&2; exit 1 ;;\n"
           "  esac\n"
           "  array=(\"--array=$1\")\n"
           "fi\n"
           "mkdir -p \"$dir/logs\" \"$dir/parts\"\n"
           "shards=$(sbatch --parsable \"${array[@]}\" --chdir=\"$cwd\" --output=\"$dir/logs/shard-%a-%A.out\" "
           "\"$dir/array.sbatch\")\n"
           "shards=${shards%%;*}\n"
           "merge=$(sbatch --parsable --dependency=\"afterok:$shards\" --kill-on-invalid-dep=yes --chdir=\"$cwd\" "
           "--output=\"$dir/logs/merge-%j.out\" \"$dir/merge.sbatch\")\n"
           "merge=${merge%%;*}\n"
           "echo \"shards: job $shards, merge: job $merge\"\n";
}

bool ReadPlan(const fs::path& folder, PlanJson& plan, std::string* error)
{
    // A missing plan.json is reported together with how to make one.
    std::ifstream in(folder / "plan.json", std::ios::binary);
    if (!in) {
        *error = "no plan in " + folder.string() + " (make one with batch --plan N --slurm DIR)";
        return false;
    }
    // Parsing without exceptions turns malformed JSON into a discarded value. That value is not an
    // object, so it fails the checks below instead of throwing.
    plan = PlanJson::parse(in, nullptr, false);
    // Everything merge reads, of the types it reads them as: a plan edited by hand must
    // not stop it halfway.
    bool whole = plan.is_object() && plan.contains("shards") && plan["shards"].is_number_unsigned() &&
                 plan["shards"].get<uint64_t>() >= 1 && plan["shards"].get<uint64_t>() <= 10000 &&
                 plan.contains("inputs") && plan["inputs"].is_array() && plan.contains("table") &&
                 plan["table"].is_string();
    // Every input must name a shard below the count, which lets merge index its parts by that
    // number directly.
    if (whole)
        for (const PlanJson& input : plan["inputs"])
            whole = whole && input.is_object() && input.contains("file") && input["file"].is_string() &&
                    input.contains("size_bytes") && input["size_bytes"].is_number_unsigned() &&
                    input.contains("modified") && input["modified"].is_string() && input.contains("shard") &&
                    input["shard"].is_number_unsigned() &&
                    input["shard"].get<uint64_t>() < plan["shards"].get<uint64_t>();
    if (!whole)
        *error = (folder / "plan.json").string() + " is not a plan of batch";
    return whole;
}

// {2,5} joined with ", " gives "2, 5" for the message; joined with "," it gives 2,5 for submit.sh.
std::string Joined(const std::vector<int>& numbers, const char* between)
{
    std::string text;
    for (const int n : numbers)
        text += (text.empty() ? "" : between) + std::to_string(n);
    return text;
}

} // namespace

std::optional<std::string> CheckSlurmValue(const std::string& option, const std::string& value)
{
    // An empty value fails too. Converting to unsigned char keeps isalnum defined for bytes above
    // 127.
    const bool plain = !value.empty() && std::all_of(value.begin(), value.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == ':' || c == ',' || c == '+';
    });
    if (plain)
        return std::nullopt;
    return option + " takes letters, digits and - _ . : , + only";
}

std::vector<std::vector<size_t>> ShardsBySize(const std::vector<uint64_t>& sizes, int shards)
{
    // A negative shard count acts as zero, and there are never more shards than inputs, so no
    // shard is empty.
    const size_t count = std::min(sizes.size(), static_cast<size_t>(std::max(shards, 0)));
    std::vector<std::vector<size_t>> result(count);
    if (count == 0)
        return result;
    std::vector<size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // stable_sort keeps equal sizes in input order, and min_element picks the first of equal
    // loads, so the split is the same on every run. For sizes {5,3,3,1} into 2 shards: 5 goes to
    // shard 0, 3 to shard 1, the second 3 to shard 1 (load 3 < 5), and 1 to shard 0. That gives
    // {0,3} and {1,2}, with 6 bytes each.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return sizes[a] > sizes[b]; });
    std::vector<uint64_t> load(count, 0);
    for (const size_t input : order) {
        const size_t lightest = static_cast<size_t>(std::min_element(load.begin(), load.end()) - load.begin());
        load[lightest] += sizes[input];
        result[lightest].push_back(input);
    }
    for (std::vector<size_t>& shard : result)
        std::sort(shard.begin(), shard.end());
    return result;
}

std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    // it's becomes 'it'\''s': the quote is closed, an escaped quote added, and the quote reopened.
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

int WriteSlurmPlan(const std::vector<TableSource>& inputs, const SlurmPlan& settings)
{
    if (inputs.empty())
        return Fail("no recordings to plan");
    std::error_code ec;
    const fs::path folder = fs::absolute(settings.folder, ec).lexically_normal();
    // An existing plan.json refuses the folder, so a plan whose shards may be running is never
    // overwritten. A folder left without plan.json by a failed plan can be planned into again.
    if (fs::exists(folder / "plan.json", ec))
        return Fail(folder.string() + " already holds a plan: merge it, submit its missing shards again with " +
                    (folder / "submit.sh").string() + " LIST, or plan into another folder");
    for (const char* sub : {"shards", "parts", "logs"}) {
        // create_directories also succeeds on folders that already exist.
        fs::create_directories(folder / sub, ec);
        if (ec)
            return Fail("cannot make " + (folder / sub).string() + ": " + ec.message());
    }
    std::vector<uint64_t> sizes;
    for (const TableSource& source : inputs)
        sizes.push_back(source.sizeBytes);
    SlurmPlan plan = settings;
    const std::vector<std::vector<size_t>> shards = ShardsBySize(sizes, plan.shards);
    // Five recordings asked into eight shards make five. The warning goes to stderr, and the
    // smaller count is the one the scripts and plan.json use.
    if (static_cast<int>(shards.size()) < plan.shards)
        std::fprintf(stderr, "quorvane-cli: %zu recordings make %zu shards, not %d\n", inputs.size(), shards.size(),
                     plan.shards);
    plan.shards = static_cast<int>(shards.size());

    // Tasks start in the folder the plan was made in, so that relative paths (the
    // recordings', --reports, --table) mean what they meant here.
    const fs::path workingFolder = fs::current_path(ec);
    std::vector<int> shardOf(inputs.size(), 0);
    std::string error;
    for (size_t k = 0; k < shards.size(); ++k) {
        std::string list;
        for (const size_t input : shards[k]) {
            std::string line;
            // A name no list line can hold stops the plan before plan.json exists. The name is
            // shown as JSON so control characters print visibly.
            if (!ListLine(inputs[input].file, line))
                return Fail("a batch list cannot hold the name " + PlanJson(inputs[input].file).dump(
                                                                        -1, ' ', false, PlanJson::error_handler_t::replace));
            list += line + "\n";
            // Records each input's shard in plan.json, where merge looks for its row.
            shardOf[input] = static_cast<int>(k);
        }
        if (!WriteTextFile(ShardList(folder, static_cast<int>(k)), list, &error))
            return Fail(error);
    }

    PlanJson json;
    json["shards"] = plan.shards;
    json["working_folder"] = workingFolder.string();
    // Paths are stored absolute so merge can run from another folder. The default table sits in
    // the plan folder.
    json["table"] = plan.table.empty() ? (folder / "table").string() : fs::absolute(plan.table, ec).string();
    json["summary"] = plan.summary.empty() ? PlanJson(nullptr) : PlanJson(fs::absolute(plan.summary, ec).string());
    json["reports"] = plan.reports.empty() ? PlanJson(nullptr) : PlanJson(fs::absolute(plan.reports, ec).string());
    // Stored as [width, height], the form merge checks before using it.
    json["image_size"] = {plan.images.width, plan.images.height};
    json["options"] = plan.words;
    json["inputs"] = PlanJson::array();
    for (size_t i = 0; i < inputs.size(); ++i)
        json["inputs"].push_back({{"file", inputs[i].file},
                                  {"size_bytes", inputs[i].sizeBytes},
                                  {"modified", inputs[i].modified},
                                  {"shard", shardOf[i]}});
    // || stops at the first failure, so plan.json is written only after all three scripts are.
    if (!WriteScript(folder / "array.sbatch", ArrayScript(plan, folder), &error) ||
        !WriteScript(folder / "merge.sbatch", MergeScript(plan, folder), &error) ||
        !WriteScript(folder / "submit.sh", SubmitScript(folder, workingFolder), &error) ||
        // Last: a folder with a plan is a whole one.
        !WriteTextFile((folder / "plan.json").string(),
                       json.dump(2, ' ', false, PlanJson::error_handler_t::replace) + "\n", &error))
        return Fail(error);
    // The submit path is printed quoted so it can be pasted into a shell.
    std::printf("%zu recordings in %d shards; submit with %s\n", inputs.size(), plan.shards,
                ShellQuoted((folder / "submit.sh").string()).c_str());
    return EXIT_DONE;
}

int MergeSlurmParts(const std::string& folderName, const std::string& table, const std::string& summary)
{
    std::error_code ec;
    const fs::path folder = fs::absolute(folderName, ec).lexically_normal();
    PlanJson plan;
    std::string error;
    if (!ReadPlan(folder, plan, &error))
        return Fail(error);
    // ReadPlan bounded the count to 1..10000, so the cast is exact.
    const int shardCount = static_cast<int>(plan["shards"].get<uint64_t>());
    std::vector<std::map<std::string, TableRow>> parts(static_cast<size_t>(shardCount));
    // Each part's rows are keyed by the file name the part recorded, and a later row for the same
    // file replaces an earlier one.
    for (int k = 0; k < shardCount; ++k)
        for (TableRow& row : ReadTableRows(PartBase(folder, k) + ".jsonl"))
            parts[static_cast<size_t>(k)][row.source.file] = std::move(row);

    std::vector<TableRow> rows;
    std::vector<bool> missing(static_cast<size_t>(shardCount), false);
    for (const PlanJson& input : plan["inputs"]) {
        const std::string file = input["file"].get<std::string>();
        // ReadPlan checked that this shard is below the count, so parts[shard] is in range.
        const auto shard = input["shard"].get<size_t>();
        const auto found = parts[shard].find(file);
        // One missing row marks its whole shard to run again. The loop goes on, so every
        // incomplete shard is named.
        if (found == parts[shard].end()) {
            missing[shard] = true;
            continue;
        }
        // A size or modification time that differs from the plan only warns; the row is still
        // merged.
        if (input["size_bytes"].get<uint64_t>() != found->second.source.sizeBytes ||
            input["modified"].get<std::string>() != found->second.source.modified)
            std::fprintf(stderr, "quorvane-cli: %s changed after the plan was made\n", file.c_str());
        // Rows follow the plan's input order, not the shard order.
        rows.push_back(found->second);
    }
    std::vector<int> absent;
    for (int k = 0; k < shardCount; ++k)
        if (missing[static_cast<size_t>(k)])
            absent.push_back(k);
    if (!absent.empty()) {
        // With shards 2 and 5 of 8 missing, the message says shards 2, 5 of 8, and the submit line
        // ends in 2,5, which submit.sh passes to --array.
        std::fprintf(stderr,
                     "quorvane-cli: shard%s %s of %d not done (no whole part in %s; the tasks' logs are in %s)\n"
                     "submit %s again with: %s %s\n",
                     absent.size() > 1 ? "s" : "", Joined(absent, ", ").c_str(), shardCount,
                     (folder / "parts").string().c_str(), (folder / "logs").string().c_str(),
                     absent.size() > 1 ? "them" : "it", ShellQuoted((folder / "submit.sh").string()).c_str(),
                     Joined(absent, ",").c_str());
        return EXIT_SHARDS_MISSING;
    }

    // A table named on merge's command line takes the place of the plan's.
    std::string base = table;
    if (base.empty())
        base = plan["table"].get<std::string>();
    TableWriter writer;
    if (!writer.Open(base + ".csv", base + ".jsonl", rows, &error))
        return Fail(error);
    size_t undone = 0;
    for (const TableRow& row : rows)
        undone += row.status != RowStatus::Done ? 1 : 0;
    std::printf("%zu rows from %d shards into %s.csv and .jsonl; %zu refused or failed\n", rows.size(), shardCount,
                base.c_str(), undone);
    std::string summaryFolder = summary;
    // The plan stores null when no summary was asked, and is_string rejects it.
    if (summaryFolder.empty() && plan.contains("summary") && plan["summary"].is_string())
        summaryFolder = plan["summary"].get<std::string>();
    if (!summaryFolder.empty()) {
        ReportOptions images;
        const PlanJson size = plan.value("image_size", PlanJson::array());
        // Image sizes from the plan are clamped to 100..8000; any other shape leaves
        // ReportOptions' defaults.
        if (size.is_array() && size.size() == 2 && size[0].is_number_integer() && size[1].is_number_integer()) {
            images.width = std::clamp(size[0].get<int>(), 100, 8000);
            images.height = std::clamp(size[1].get<int>(), 100, 8000);
        }
        const std::string reports = plan.contains("reports") && plan["reports"].is_string()
                                        ? plan["reports"].get<std::string>()
                                        : std::string();
        // A summary failure returns its own code in place of the table's.
        if (const int code = WriteTableSummary(base, summaryFolder, reports, images); code != EXIT_DONE)
            return code;
    }
    return undone > 0 ? EXIT_REFUSED : EXIT_DONE;
}
