/*
 * Turns the rows of a results table into JSON objects and draws three graphs from them: xDSL share
 * per recording, rate error per recording, and a histogram of the share. Each graph is rendered to
 * PNG and SVG in the summary folder, and index.html then shows them with the table. The steps run
 * in a fixed order: make the folder, parse the rows, check the graphics environment, render the
 * images, and write the index last. All builders share the same parsed vector, and it keeps one
 * entry per input row, so a row's position matches its reportFolders entry and its "#" column.
 */
#include "export/CampaignSummary.h"

#include "export/Report.h"
#include "export/SummaryFields.h"
#include "graphs/Graph.h"
#include "graphs/qt/GraphImage.h"
#include "platform/Trace.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

namespace fs = std::filesystem;

namespace {

// Shares of the histogram: this many bins from 0 to the largest share, rounded up to 5 %.
constexpr int kShareBins = 20;

// Gives a value only when the column is present, numeric and finite. A string, boolean, null, NaN
// or infinity gives nothing, so callers skip that row instead of plotting or printing it.
std::optional<double> Number(const Json& row, const char* column)
{
    if (!row.contains(column) || !row[column].is_number())
        return std::nullopt;
    const double value = row[column].get<double>();
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// One trace from (x, y) pairs, none of them NaN or infinite.
void AddPoints(Graph& graph, const std::vector<std::pair<double, double>>& points, const std::string& name)
{
    // The arrays are sized from the points and moved into the graph, so an empty list adds a trace
    // of zero points.
    auto x = std::make_unique<double[]>(points.size());
    auto y = std::make_unique<double[]>(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        x[i] = points[i].first;
        y[i] = points[i].second;
    }
    graph.AddTrace(static_cast<int>(points.size()), std::move(x), std::move(y), name);
}

// A figure per recording (x: its row number from 1), with its uncertainty above and below.
Graph PerRecording(const std::vector<Json>& rows, const char* value, const char* uncertainty, const std::string& title,
                   const std::string& name, const std::string& yFormat)
{
    // The high and low series get points only for rows that have both the value and its
    // uncertainty, so they can be shorter than the centre series. For example, if rows 1 and 3
    // have a share but only row 3 has an uncertainty, the centre has x 1 and 3 while high and low
    // have x 3 only.
    std::vector<std::pair<double, double>> centre, high, low;
    for (size_t r = 0; r < rows.size(); ++r) {
        const std::optional<double> v = Number(rows[r], value);
        if (!v)
            continue;
        // x comes from the row's position, not from the count of plotted points, so a skipped row
        // leaves a gap and x matches the table's "#" column.
        const double x = static_cast<double>(r + 1);
        centre.emplace_back(x, *v);
        if (const std::optional<double> u = Number(rows[r], uncertainty)) {
            high.emplace_back(x, *v + *u);
            low.emplace_back(x, *v - *u);
        }
    }
    Graph graph;
    graph.SetTitle(title);
    graph.SetXFormat("%g");
    graph.SetYFormat(yFormat);
    AddPoints(graph, centre, name);
    AddPoints(graph, high, "+ uncertainty");
    AddPoints(graph, low, "- uncertainty");
    if (centre.empty())
        graph.SetNote("no recording of the table has this figure");
    return graph;
}

// Step outline of a histogram: each bin's count across its width, down to 0 at both ends.
std::vector<std::pair<double, double>> Steps(const std::vector<int>& counts, double width)
{
    // Starts at the origin, adds two points per bin and closes at zero on the right. For example,
    // counts {2, 1} with width 5 give (0,0), (0,2), (5,2), (5,1), (10,1), (10,0).
    std::vector<std::pair<double, double>> points = {{0.0, 0.0}};
    for (size_t b = 0; b < counts.size(); ++b) {
        points.emplace_back(static_cast<double>(b) * width, counts[b]);
        points.emplace_back(static_cast<double>(b + 1) * width, counts[b]);
    }
    points.emplace_back(static_cast<double>(counts.size()) * width, 0.0);
    return points;
}

Graph ShareHistogram(const std::vector<Json>& rows)
{
    std::vector<double> shares;
    std::vector<bool> detected;
    for (const Json& row : rows)
        if (const std::optional<double> share = Number(row, "xdsl_share_percent")) {
            // Clamping keeps any out-of-range share inside the histogram's end bins.
            shares.push_back(std::clamp(*share, 0.0, 100.0));
            // The detected flag counts only when the field is the boolean true. It stays
            // index-aligned with shares.
            detected.push_back(row.contains("xdsl_detected") && row["xdsl_detected"] == true);
        }
    const double largest = shares.empty() ? 0.0 : *std::max_element(shares.begin(), shares.end());
    // The top is the largest share rounded up to a multiple of 5, and never below 5. For example,
    // a largest share of 12.3 gives top 15 and bin width 0.75, while no shares at all gives top 5
    // and width 0.25.
    const double top = std::max(5.0, std::ceil(largest / 5.0) * 5.0);
    const double width = top / kShareBins;
    std::vector<int> all(kShareBins, 0), found(kShareBins, 0);
    for (size_t i = 0; i < shares.size(); ++i) {
        // A share equal to the top would give index kShareBins (15 / 0.75 = 20), so it is clamped
        // into the last bin.
        const int bin = std::min(kShareBins - 1, static_cast<int>(shares[i] / width));
        ++all[static_cast<size_t>(bin)];
        found[static_cast<size_t>(bin)] += detected[i] ? 1 : 0;
    }
    // Detections here count only rows that have a share, unlike the count over all rows in
    // IndexHtml.
    const long detections = std::count(detected.begin(), detected.end(), true);
    Graph graph;
    graph.SetTitle("xDSL share over the recordings");
    graph.SetXFormat("%g%%");
    graph.SetYFormat("%g");
    AddPoints(graph, Steps(all, width), "recordings measured");
    AddPoints(graph, Steps(found, width), "xDSL detected");
    // snprintf truncates the note to the buffer instead of overrunning it.
    char note[160];
    std::snprintf(note, sizeof note, "xDSL detected in %ld of %zu recordings measured (%zu in the table)", detections,
                  shares.size(), rows.size());
    char shortNote[64];
    std::snprintf(shortNote, sizeof shortNote, "detected: %ld of %zu", detections, shares.size());
    graph.SetNote(note, shortNote);
    return graph;
}

// A path as a relative URL: every byte but the unreserved ones and '/' percent-encoded.
std::string UrlPath(const std::string& path)
{
    // Example: "my report/" becomes "my%20report/".
    std::string url;
    for (const unsigned char c : path) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            url += static_cast<char>(c);
        } else {
            char code[4];
            // Four bytes hold the '%', two hex digits and the terminator.
            std::snprintf(code, sizeof code, "%%%02X", c);
            url += code;
        }
    }
    return url;
}

// Numbers use the given format, booleans become "yes" or "no", strings are HTML-escaped, and
// anything else (missing, null, non-finite) gives an empty cell.
std::string Cell(const Json& row, const char* column, const char* format)
{
    if (const std::optional<double> value = Number(row, column)) {
        char text[48];
        std::snprintf(text, sizeof text, format, *value);
        return text;
    }
    if (row.contains(column) && row[column].is_boolean())
        return row[column].get<bool>() ? "yes" : "no";
    if (row.contains(column) && row[column].is_string())
        return HtmlEscaped(row[column].get<std::string>());
    return std::string();
}

std::string IndexHtml(const std::vector<Json>& rows, const CampaignSummaryOptions& options, const fs::path& folder)
{
    // Only a status of exactly "done" counts as analysed; every other row, including one with no
    // status, falls into "refused or failed".
    size_t done = 0, detected = 0;
    for (const Json& row : rows) {
        done += row.value("status", std::string()) == "done" ? 1 : 0;
        detected += row.contains("xdsl_detected") && row["xdsl_detected"] == true ? 1 : 0;
    }
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Campaign summary</title>\n"
        "<style>\n"
        "body { font-family: sans-serif; margin: 1.5em; }\n"
        "img { max-width: 100%; border: 1px solid #ccc; margin: 0.5em 0; }\n"
        "table { border-collapse: collapse; font-size: 90%; }\n"
        "th, td { border: 1px solid #ccc; padding: 0.2em 0.5em; }\n"
        "td.n { text-align: right; font-variant-numeric: tabular-nums; }\n"
        "tr.refused, tr.failed { color: #a00; }\n"
        "</style>\n</head>\n<body>\n<h1>Campaign summary</h1>\n";
    html += "<p>" + std::to_string(rows.size()) + " recordings: " + std::to_string(done) + " analysed, " +
            std::to_string(rows.size() - done) + " refused or failed; xDSL detected in " + std::to_string(detected) +
            ".</p>\n";
    // The names match the files WriteCampaignSummary writes: each image shows the PNG and links to
    // the SVG.
    for (const char* image : {"share", "rate-error", "share-histogram"})
        html += std::string("<p><a href=\"") + image + ".svg\"><img src=\"" + image + ".png\" alt=\"" + image +
                "\"></a></p>\n";
    html += "<table>\n<thead><tr><th>#</th><th>recording</th><th>status</th><th>xDSL share %</th><th>&plusmn;</th>"
            "<th>rate error ppm</th><th>&plusmn;</th><th>source</th><th>xDSL detected</th><th>significance</th>"
            "<th>reason</th></tr></thead>\n<tbody>\n";
    for (size_t r = 0; r < rows.size(); ++r) {
        const Json& row = rows[r];
        const std::string status = row.value("status", std::string());
        std::string name = HtmlEscaped(row.value("file", std::string()));
        // reportFolders may be shorter than rows; a row past its end, or with an empty entry, gets
        // no link.
        const std::string& report = r < options.reportFolders.size() ? options.reportFolders[r] : std::string();
        if (!report.empty()) {
            std::error_code ec;
            // The report folder is made relative to the summary folder; when that reports an error
            // or comes out empty, the name stays plain text.
            const fs::path target = fs::weakly_canonical(fs::absolute(report, ec), ec);
            const fs::path link = fs::relative(target, folder, ec);
            if (!ec && !link.empty())
                name = "<a href=\"" + HtmlEscaped(UrlPath(link.string() + "/")) + "\">" + name + "</a>";
        }
        // The status also becomes the row's CSS class, so the style colours "refused" and "failed"
        // rows red.
        html += "<tr class=\"" + HtmlEscaped(status) + "\"><td class=\"n\">" + std::to_string(r + 1) + "</td><td>" +
                name + "</td><td>" + HtmlEscaped(status) + "</td><td class=\"n\">" +
                Cell(row, "xdsl_share_percent", "%.2f") + "</td><td class=\"n\">" +
                Cell(row, "xdsl_share_uncertainty_percent", "%.2f") + "</td><td class=\"n\">" +
                Cell(row, "rate_error_ppm", "%.3f") + "</td><td class=\"n\">" +
                Cell(row, "rate_error_uncertainty_ppm", "%.3f") + "</td><td>" + Cell(row, "rate_error_source", "") +
                "</td><td>" + Cell(row, "xdsl_detected", "") + "</td><td class=\"n\">" +
                Cell(row, "detection_significance", "%.1f") + "</td><td>" + Cell(row, "reason", "") + "</td></tr>\n";
    }
    return html + "</tbody>\n</table>\n</body>\n</html>\n";
}

} // namespace

// Replaces the five characters special in HTML text and quoted attributes and passes every other
// byte through, so UTF-8 survives. For example, a<"b" becomes a&lt;&quot;b&quot;.
std::string HtmlEscaped(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

bool WriteCampaignSummary(const std::vector<TableRow>& rows, const CampaignSummaryOptions& options, std::string* error)
{
    std::error_code ec;
    // No error is set when the folder already exists.
    fs::create_directories(options.folder, ec);
    if (ec) {
        if (error)
            *error = "cannot create " + options.folder + ": " + ec.message();
        return false;
    }
    // This canonical folder is used both for the image paths and as the base for the report links
    // in IndexHtml.
    const fs::path folder = fs::weakly_canonical(fs::absolute(options.folder, ec), ec);
    std::vector<Json> parsed;
    for (const TableRow& row : rows) {
        // Parsing without exceptions gives a non-object for bad text. That row is replaced by an
        // empty object, so it still holds its place and shows as a blank row.
        Json json = Json::parse(row.json, nullptr, false);
        parsed.push_back(json.is_object() ? std::move(json) : Json::object());
    }
    // When this check fails, nothing has been written except the folder.
    if (!ReadyForImages()) {
        if (error)
            *error = "no graphics environment for the images";
        return false;
    }
    // All three graphs are built before rendering. The names double as file bases here and as
    // image names in IndexHtml.
    const struct {
        const char* name;
        Graph graph;
    } graphs[] = {
        {"share", PerRecording(parsed, "xdsl_share_percent", "xdsl_share_uncertainty_percent",
                               "xDSL share per recording (x: row of the table)", "xDSL share", "%g%%")},
        {"rate-error", PerRecording(parsed, "rate_error_ppm", "rate_error_uncertainty_ppm",
                                    "Rate error per recording (x: row of the table)", "rate error", "%g ppm")},
        {"share-histogram", ShareHistogram(parsed)},
    };
    // The painter's account of its layout belongs on an analysis's console; a summary has none.
    const TraceCapture quiet;
    // Rendering stops at the first failure with the renderer's reason in error; images already
    // written stay on disk.
    for (const auto& [name, graph] : graphs) {
        const std::string base = (folder / name).string();
        if (!RenderGraphToPng(graph, base + ".png", options.width, options.height, error) ||
            !RenderGraphToSvg(graph, base + ".svg", options.width, options.height, error))
            return false;
    }
    // The index is written last, so its image links only exist once every image has been written.
    return WriteTextFile((folder / "index.html").string(), IndexHtml(parsed, options, folder), error);
}
