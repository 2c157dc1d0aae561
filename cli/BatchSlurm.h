// A campaign run as a Slurm job array: the recordings split into shards of about equal
// bytes, one array task per shard running batch over its list, and a merge that puts the
// shards' tables together once every task has ended. Whether a shard is done is read from
// its own table, never from Slurm's job states: a task the scheduler calls COMPLETED may
// not have run at all.
#pragma once

#include "export/Report.h"
#include "export/ResultsTable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct SlurmPlan {
    int shards = 0;
    std::string folder;              // DIR: plan.json, shards/, parts/, logs/, the scripts
    std::string table;               // the merged table's base name; empty: DIR/table
    std::string summary;             // where merge writes the campaign summary; empty: none
    std::string reports;             // batch --reports, for the summary's links
    ReportOptions images;            // the summary's image size
    std::string partition;           // #SBATCH values; empty: the cluster's default
    std::string time;
    std::string memory;
    int cpus = 0;                    // --cpus-per-task, and each task's --jobs; 0: one
    std::vector<std::string> words;  // the analysis, view and open options, as given to batch
};

// "--slurm-partition" and its kin take only the letters Slurm's own values use, so that
// nothing given there can end an #SBATCH line; the reason when `value` has others.
std::optional<std::string> CheckSlurmValue(const std::string& option, const std::string& value);

// The shards of about equal work: the largest recording first, each to the shard with the
// fewest bytes so far (the lowest numbered of equals). Each shard's recordings are in the
// order given. Fewer shards than asked when there are fewer recordings.
std::vector<std::vector<size_t>> ShardsBySize(const std::vector<uint64_t>& sizes, int shards);

// `text` as one word for a POSIX shell, whatever it holds: 'text', each ' as '\''.
std::string ShellQuoted(const std::string& text);

// Writes the plan, the shard lists and the scripts into plan.folder; the exit code.
int WriteSlurmPlan(const std::vector<TableSource>& inputs, const SlurmPlan& plan);

// Checks every shard's part against the plan in `folder` and writes the merged table
// (`table`, or DIR/table when empty) and the summary (into `summary`, or where the plan
// says); the exit code: 0 every row done, 2 some refused or
// failed, 3 shards missing (named on stderr, with the line that submits them again; no
// table is written then), 1 on a usage or I/O error.
constexpr int EXIT_SHARDS_MISSING = 3;
int MergeSlurmParts(const std::string& folder, const std::string& table, const std::string& summary);
