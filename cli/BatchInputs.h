// The recordings of a campaign as the batch command's words name them: recordings, folders
// searched through for every form the readers take, and @LIST files of one path a line.
#pragma once

#include "export/ResultsTable.h"

#include <optional>
#include <string>
#include <vector>

// The recordings named by `words`, each once, in the order named (a folder's in name
// order); the reason when a list cannot be read. A path that is neither a file nor a folder
// is kept: its row will say it cannot be opened.
std::optional<std::string> CollectInputs(const std::vector<std::string>& words, std::vector<TableSource>& inputs);

// What the table keeps of a file before reading it: its size, modification time and form.
TableSource SourceOf(const std::string& file);

// The name of a recording's report folder under --reports: its name and a short hash of
// its whole path, so that recordings of one name in different folders do not collide.
std::string ReportFolderName(const std::string& file);

// The base name of a table's two files: "survey" and "survey.csv" both name survey.csv and
// survey.jsonl.
std::string TableBase(const std::string& table);
