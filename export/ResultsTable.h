// The results table of a measurement campaign: one row per recording, the same columns in
// the same order as CSV and as JSON Lines. A row is made from CQuorvaneDoc::Results(), the
// record the JSON summary is written from, so that the table and the summaries agree; a
// recording that was refused or could not be analysed still has its row, with the reason.
// The table on disk only ever grows by whole rows, so that a campaign stopped at any point
// leaves a table that can be read and continued.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct AnalysisResults;

enum class RowStatus { Done, Refused, Failed };

// "done", "refused" or "failed", as the table's status column holds it.
const char* RowStatusName(RowStatus status);

// What is known of a recording's file before it is read: enough to tell on a later run
// whether it changed.
struct TableSource {
    std::string file;      // as the campaign found it
    uint64_t sizeBytes = 0;
    std::string modified;  // the file's modification time, UTC to the nanosecond
    std::string form;      // the reader the file's name chooses ("wav", "sigmf", "raw_iq"); empty for none
};

struct TableRow {
    TableSource source;
    RowStatus status = RowStatus::Failed;
    std::string json; // the whole row as one JSON object, columns in table order, no newline
};

// The columns in table order (the CSV header, the JSON objects' keys).
const std::vector<std::string>& TableColumns();

// The row of a recording analysed to the end.
TableRow DoneRow(const TableSource& source, const AnalysisResults& results);
// The row of a recording refused by its reader, or whose analysis failed, with the reason.
TableRow UndoneRow(const TableSource& source, RowStatus status, const std::string& reason);

// A row read back from its JSON line; nothing when the line is not a row of this table.
std::optional<TableRow> RowFromJsonLine(const std::string& line);

// Lines of the two forms, each ending in "\n". CSV quotes as RFC 4180 does: a cell
// holding a comma, a quote, a line break or an outer space is quoted, quotes doubled.
std::string CsvHeaderLine();
std::string CsvLine(const TableRow& row);
std::string JsonLine(const TableRow& row);

// The rows of a JSON Lines table; a line that is not a whole row (the last one of a table
// whose writer was stopped mid-line, for instance) is left out. Empty when there is no file.
std::vector<TableRow> ReadTableRows(const std::string& jsonlPath);

// The two files of one table. Open writes the header and `rows` (those kept from an earlier
// run) through temporary files put in place only when complete; Append then adds each new
// row to both in one write per file, so that a table is never left with half a row.
class TableWriter {
public:
    TableWriter() = default;
    ~TableWriter();
    TableWriter(const TableWriter&) = delete;
    TableWriter& operator=(const TableWriter&) = delete;

    bool Open(const std::string& csvPath, const std::string& jsonlPath, const std::vector<TableRow>& rows,
              std::string* error);
    bool Append(const TableRow& row, std::string* error);

private:
    int m_csv = -1;
    int m_jsonl = -1;
    std::string m_csvPath;
    std::string m_jsonlPath;
};
