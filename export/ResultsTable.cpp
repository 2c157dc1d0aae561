/*
 * Builds, reads back and appends to a campaign's results table. Each row starts as a JSON object
 * with every column null, gets its source fields, then its figures or a reason, and is kept as one
 * compact JSON string with its status. CSV lines are made again from that string, so both files
 * hold the same values. TableWriter::Open rewrites both files with the header and the kept rows,
 * then opens them for appending; Append adds each new row to the CSV first, then to the JSON Lines
 * file. ReadTableRows reads rows back through RowFromJsonLine, leaving out any line that is not a
 * complete row.
 */
#include "export/ResultsTable.h"

#include "document/AnalysisResults.h"
#include "export/Report.h"
#include "export/SummaryFields.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace {

// The columns, in the order of the table. Names are those of the JSON summary wherever
// the summary has the same figure.
const std::vector<std::string> kColumns = {
    "file",
    "size_bytes",
    "modified",
    "form",
    "sample_rate",
    "centre_frequency",
    "frames",
    "untruncated_frames",
    "range_start_s",
    "range_length_s",
    "xdsl_lower_edge",
    "xdsl_upper_edge",
    "xdsl_share_percent",
    "xdsl_share_uncertainty_percent",
    "xdsl_db",
    "xdsl_db_limit",
    "rate_error_ppm",
    "rate_error_uncertainty_ppm",
    "rate_error_source",
    "xdsl_detected",
    "detection_significance",
    "xdsl_share_detection_limit_percent",
    "xdsl_bands",
    "status",
    "reason",
};

// Every column null, the source's own filled in.
Json EmptyRow(const TableSource& source)
{
    // Setting every column first fixes the key order to kColumns in the ordered Json, whatever
    // order the fields are set in later.
    Json row;
    for (const std::string& column : kColumns)
        row[column] = nullptr;
    row["file"] = source.file;
    row["size_bytes"] = source.sizeBytes;
    row["modified"] = source.modified;
    // An empty form is written as null, not as "".
    row["form"] = source.form.empty() ? Json(nullptr) : Json(source.form);
    return row;
}

TableRow Finish(const TableSource& source, RowStatus status, Json& row)
{
    // The status key already has its place from EmptyRow. An indent of -1 gives one line with no
    // line breaks, which JSON Lines needs.
    row["status"] = RowStatusName(status);
    // File names may hold bytes that are not UTF-8: replaced rather than losing the row.
    return {source, status, row.dump(-1, ' ', false, Json::error_handler_t::replace)};
}

// Null gives an empty cell; a string is used as it is; any other value is used as its JSON text
// (numbers, true/false, the bands array). For example, say "hi" becomes "say ""hi""", and a bands
// array is always quoted because its text holds commas and quotes.
std::string CsvCell(const Json& value)
{
    if (value.is_null())
        return std::string();
    std::string text = value.is_string() ? value.get<std::string>() : value.dump();
    const bool quote = text.find_first_of(",\"\r\n") != std::string::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote)
        return text;
    std::string quoted = "\"";
    for (const char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// write may take fewer bytes than asked, so it loops from the offset reached. An interrupted write
// is retried; a zero or failed write ends with false.
bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

// Appends one line; on a short write the file is cut back to where it was, so that no
// half line stays.
bool AppendLine(int fd, const std::string& line)
{
    // The end offset is taken before writing. When the cut-back succeeds, errno is restored to the
    // write's reason for the caller's message. When lseek failed, nothing is cut.
    const off_t before = ::lseek(fd, 0, SEEK_END);
    if (WriteAll(fd, line))
        return true;
    const int reason = errno;
    if (before >= 0 && ::ftruncate(fd, before) == 0)
        errno = reason;
    return false;
}

} // namespace

// Failed, and any value outside the enum, fall through to "failed".
const char* RowStatusName(RowStatus status)
{
    switch (status) {
    case RowStatus::Done:
        return "done";
    case RowStatus::Refused:
        return "refused";
    case RowStatus::Failed:
        break;
    }
    return "failed";
}

const std::vector<std::string>& TableColumns()
{
    return kColumns;
}

// Only some columns are set; the rest stay null from EmptyRow. xdsl_db_limit is set only when a
// ratio exists, the rate columns only with a rate error, and the detection columns and bands only
// when symbols were analysed. reason stays null.
TableRow DoneRow(const TableSource& source, const AnalysisResults& r)
{
    Json row = EmptyRow(source);
    row["sample_rate"] = JsonNumber(r.m_sampleRate);
    row["centre_frequency"] = JsonNumber(r.m_centreFrequency);
    row["frames"] = r.m_frames;
    row["untruncated_frames"] = r.m_untruncatedFrames ? Json(*r.m_untruncatedFrames) : Json(nullptr);
    row["range_start_s"] = FramesInSeconds(r, r.m_range.startFrame);
    row["range_length_s"] = FramesInSeconds(r, r.m_range.frames);
    row["xdsl_lower_edge"] = JsonNumber(r.m_xdslLowerEdge);
    row["xdsl_upper_edge"] = JsonNumber(r.m_xdslUpperEdge);
    const SymbolResults& s = r.m_symbols;
    row["xdsl_share_percent"] = JsonNumber(s.m_sharePercent);
    row["xdsl_share_uncertainty_percent"] = JsonNumber(s.m_shareUncertaintyPercent);
    row["xdsl_db"] = JsonNumber(s.m_ratioDb);
    if (s.m_ratioDb)
        row["xdsl_db_limit"] = RatioLimitName(s.m_ratioLimit);
    if (const std::optional<RateError>& rate = r.m_rateError) {
        row["rate_error_ppm"] = JsonNumber(rate->m_ppm);
        row["rate_error_uncertainty_ppm"] = JsonNumber(rate->m_uncertainty);
        row["rate_error_source"] = RateErrorSourceName(rate->m_source);
    }
    if (r.m_symbolsAnalysed) {
        row["xdsl_detected"] = s.m_xdslDetected;
        row["detection_significance"] = JsonNumber(s.m_detectionSignificance);
        row["xdsl_share_detection_limit_percent"] = JsonNumber(s.m_shareDetectionLimitPercent);
        row["xdsl_bands"] = XdslBandsJson(s.m_xdslSpans);
    }
    return Finish(source, RowStatus::Done, row);
}

// Every figure stays null; only the reason and the status are filled in.
TableRow UndoneRow(const TableSource& source, RowStatus status, const std::string& reason)
{
    Json row = EmptyRow(source);
    row["reason"] = reason;
    return Finish(source, status, row);
}

// Parsing with exceptions off yields a discarded value for bad text, which fails the object test.
// Every column must be present, and file, modified and status must be strings. size_bytes must be
// an unsigned integer, so a negative or fractional size rejects the line. Keys beyond the columns
// stay in the stored string, but CsvLine writes only the columns.
std::optional<TableRow> RowFromJsonLine(const std::string& line)
{
    const Json row = Json::parse(line, nullptr, false);
    if (!row.is_object())
        return std::nullopt;
    for (const std::string& column : kColumns)
        if (!row.contains(column))
            return std::nullopt;
    const Json& file = row["file"];
    const Json& size = row["size_bytes"];
    const Json& modified = row["modified"];
    const Json& status = row["status"];
    if (!file.is_string() || !size.is_number_unsigned() || !modified.is_string() || !status.is_string())
        return std::nullopt;
    TableRow result;
    result.source = {file.get<std::string>(), size.get<uint64_t>(), modified.get<std::string>(),
                     row["form"].is_string() ? row["form"].get<std::string>() : std::string()};
    const std::string name = status.get<std::string>();
    if (name == "done")
        result.status = RowStatus::Done;
    else if (name == "refused")
        result.status = RowStatus::Refused;
    else if (name == "failed")
        result.status = RowStatus::Failed;
    else
        return std::nullopt;
    result.json = row.dump(-1, ' ', false, Json::error_handler_t::replace);
    return result;
}

// Column names hold no character that needs quoting, so they are joined as they are.
std::string CsvHeaderLine()
{
    std::string line;
    for (const std::string& column : kColumns)
        line += (line.empty() ? "" : ",") + column;
    return line + "\n";
}

// A missing key or unparsable JSON gives an empty cell, but every line keeps the same count of
// separators: 24 commas for the 25 columns.
std::string CsvLine(const TableRow& row)
{
    const Json json = Json::parse(row.json, nullptr, false);
    std::string line;
    for (size_t c = 0; c < kColumns.size(); ++c) {
        if (c > 0)
            line += ',';
        if (json.is_object() && json.contains(kColumns[c]))
            line += CsvCell(json[kColumns[c]]);
    }
    return line + "\n";
}

std::string JsonLine(const TableRow& row)
{
    return row.json + "\n";
}

// A missing file leaves the stream failed, so the loop never runs and the result is empty. getline
// sets eof only when it reached the end without a line break, so only an unterminated last line is
// dropped.
std::vector<TableRow> ReadTableRows(const std::string& jsonlPath)
{
    std::vector<TableRow> rows;
    std::ifstream in(jsonlPath, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // A last line without its line break was cut off while written.
        if (in.eof())
            break;
        if (std::optional<TableRow> row = RowFromJsonLine(line))
            rows.push_back(std::move(*row));
    }
    return rows;
}

// -1 marks a descriptor that was never opened; only opened ones are closed.
TableWriter::~TableWriter()
{
    if (m_csv >= 0)
        ::close(m_csv);
    if (m_jsonl >= 0)
        ::close(m_jsonl);
}

// The whole contents are built in memory first. The descriptors are opened only after both
// renames, so they refer to the new files. If just one open fails, the other stays open until the
// destructor.
bool TableWriter::Open(const std::string& csvPath, const std::string& jsonlPath, const std::vector<TableRow>& rows,
                       std::string* error)
{
    std::string csv = CsvHeaderLine();
    std::string jsonl;
    for (const TableRow& row : rows) {
        csv += CsvLine(row);
        jsonl += JsonLine(row);
    }
    // The JSON Lines file is the one read back on the next run: it goes in place last, so
    // that a run stopped in between leaves it as it was.
    if (!WriteTextFile(csvPath, csv, error) || !WriteTextFile(jsonlPath, jsonl, error))
        return false;
    m_csvPath = csvPath;
    m_jsonlPath = jsonlPath;
    m_csv = ::open(csvPath.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    m_jsonl = ::open(jsonlPath.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (m_csv < 0 || m_jsonl < 0) {
        if (error)
            *error = "cannot write " + (m_csv < 0 ? csvPath : jsonlPath) + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Needs a successful Open. If the JSON line fails after the CSV line, the row is not done for the
// next run, and that run's Open rewrites the CSV from the kept rows.
bool TableWriter::Append(const TableRow& row, std::string* error)
{
    // The CSV first: a row in the JSON Lines file counts as done on the next run.
    if (!AppendLine(m_csv, CsvLine(row))) {
        if (error)
            *error = "cannot write " + m_csvPath + ": " + std::strerror(errno);
        return false;
    }
    if (!AppendLine(m_jsonl, JsonLine(row))) {
        if (error)
            *error = "cannot write " + m_jsonlPath + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
