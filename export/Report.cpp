/*
 * Turns an analysed document into report files: a JSON summary of its results and graphs, a PNG
 * and an SVG for each slot holding a graph, an over-time CSV, and an optional console text.
 * SummaryJson builds the summary in a fixed order: the recording block, then the analysis block,
 * then one entry per occupied graph slot. The ordered Json type keeps the keys in the order they
 * are written. WriteReport creates the output folder and prepares the runtime folder and the GUI
 * application before drawing anything. It then writes the images, the CSV, the summary and the
 * console file, each text file through WriteTextFile, and stops at the first failure with its
 * reason in *error.
 */
#include "export/Report.h"

#include "document/QuorvaneDoc.h"
#include "export/OverTime.h"
#include "export/SummaryFields.h"
#include "graphs/Graph.h"
#include "graphs/qt/GraphImage.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <vector>

namespace {

// Each optional figure goes through JsonNumber, so an absent or non-finite value is written as
// null; the array's order is the key order in the summary.
void WriteSymbolFigures(Json& json, const SymbolResults& r)
{
    const std::pair<const char*, std::optional<double>> figures[] = {
        {"ppm", r.m_ppm},
        {"realign", r.m_realign},
        {"lo_rotation", r.m_loRotation},
        {"rms_ce_peak", r.m_rmsAtPeak},
        {"rms_all", r.m_rmsAll},
        {"xdsl_share_percent", r.m_sharePercent},
        {"xdsl_relative_percent", r.m_relativePercent},
        {"xdsl_db", r.m_ratioDb},
    };
    for (const auto& [key, value] : figures)
        json[key] = JsonNumber(value);
    json["ppm_from_sweep"] = r.m_ppmFromSweep;
    json["xdsl_db_limit"] = RatioLimitName(r.m_ratioLimit);
    json["fft_sets"] = r.m_fftSets;
    json["ppm_refined"] = JsonNumber(r.m_ppmRefined);
    json["ppm_uncertainty"] = JsonNumber(r.m_ppmUncertainty);
    json["xdsl_detected"] = r.m_xdslDetected;
    json["detection_significance"] = JsonNumber(r.m_detectionSignificance);
    // Beside the plain figures: whether the share is a measurement, how far to trust it,
    // and how much xDSL a "no xDSL found" could have seen.
    const char* notMeasurable = r.m_shareNotMeasurable ? r.m_shareNotMeasurable
                                : r.m_sharePercent     ? nullptr
                                                       : r.m_noiseNotMeasurable;
    // The reason is picked in turn: the share's own reason when set; otherwise none when a share
    // was measured; otherwise the noise reason. For example, with no share reason and no
    // m_sharePercent, the noise reason is written, and when that is null too the key holds null.
    json["xdsl_share_not_measurable"] = notMeasurable ? Json(notMeasurable) : Json(nullptr);
    json["xdsl_share_uncertainty_percent"] = JsonNumber(r.m_shareUncertaintyPercent);
    json["xdsl_share_detection_limit_percent"] = JsonNumber(r.m_shareDetectionLimitPercent);
}

// operator[] creates the "recording" object on first use; optional counts are written as null when
// absent rather than left out, so every summary has the same keys.
void WriteRecording(Json& json, const AnalysisResults& r)
{
    Json& recording = json["recording"];
    recording["sample_rate"] = JsonNumber(r.m_sampleRate);
    recording["channels_in_file"] = r.m_channelsInFile;
    recording["frames"] = r.m_frames;
    recording["untruncated_frames"] = r.m_untruncatedFrames ? Json(*r.m_untruncatedFrames) : Json(nullptr);
    recording["centre_frequency"] = JsonNumber(r.m_centreFrequency);
    recording["extra_chunk"] = r.m_extraChunk ? Json(*r.m_extraChunk) : Json(nullptr);
    recording["rate_correction"] = r.m_rateCorrection;
}

// Range, symbol figures, DMT spans and the over-time block are written before the rate-error keys,
// and the output keeps that order.
void WriteAnalysis(Json& json, const AnalysisResults& r)
{
    Json& analysis = json["analysis"];
    analysis["range"] = RangeJson(r);
    analysis["fft_length"] = r.m_fftLength ? Json(*r.m_fftLength) : Json(nullptr);
    analysis["clippings"] = r.m_clippings ? Json(*r.m_clippings) : Json(nullptr);
    WriteSymbolFigures(analysis, r.m_symbols);
    analysis["xdsl_bands"] = XdslBandsJson(r.m_symbols.m_xdslSpans);
    analysis["xdsl_over_time"] = OverTimeJson(r);
    // The headline rate error beside the plain figures, and what it means for the recorder.
    const std::optional<RateError>& rate = r.m_rateError;
    // All four rate-error keys are written either way, each null when no rate error was found.
    analysis["rate_error_ppm"] = rate ? JsonNumber(rate->m_ppm) : Json(nullptr);
    analysis["rate_error_uncertainty_ppm"] = rate ? JsonNumber(rate->m_uncertainty) : Json(nullptr);
    analysis["rate_error_source"] = rate ? Json(RateErrorSourceName(rate->m_source)) : Json(nullptr);
    analysis["rate_error_meaning"] = rate ? Json(ClockInWords(rate->m_ppm)) : Json(nullptr);
}

// A colour as a three-element [red, green, blue] array.
Json Colour(Rgb colour)
{
    return Json::array({colour.red, colour.green, colour.blue});
}

// Appends the graph of `slot` to the array `json`.
void WriteGraph(Json& json, const CQuorvaneDoc& doc, int slot)
{
    // The caller passes only slots whose GraphIn is non-null; the dereference relies on that.
    const Graph& graph = *doc.GraphIn(slot);
    Json& item = json.emplace_back();
    item["slot"] = slot;
    item["role"] = SlotRoleName(doc.RoleOf(slot));
    item["title"] = graph.m_title;
    item["x_format"] = graph.m_xFormat;
    item["y_format"] = graph.m_yFormat;
    // Assigning an empty array first means a graph with no traces still gets "traces": [].
    Json& traces = item["traces"] = Json::array();
    for (int t = 0; t < graph.m_traceCount; ++t) {
        const GraphTrace& trace = *graph.m_traces[t];
        Json& entry = traces.emplace_back();
        entry["name"] = trace.m_name;
        entry["colour"] = Colour(trace.m_colour);
        // x and y are written alike: m_count values each, so both arrays must hold at least
        // m_count entries; a non-finite value becomes null.
        for (const auto& [key, values] : {std::pair{"x", trace.m_x.get()}, std::pair{"y", trace.m_y.get()}}) {
            Json& numbers = entry[key] = Json::array();
            for (int i = 0; i < trace.m_count; ++i)
                numbers.push_back(JsonNumber(values[i]));
        }
    }
    // The marker position, colour and tick flag are parallel arrays read at the same index m, up
    // to m_markerCount.
    Json& markers = item["markers"] = Json::array();
    for (int m = 0; m < graph.m_markerCount; ++m) {
        Json& marker = markers.emplace_back();
        marker["x"] = JsonNumber(graph.m_markerX[m]);
        marker["colour"] = Colour(graph.m_markerColour[m]);
        marker["tick_only"] = graph.m_markerTickOnly[m];
    }
    Json& bandLabels = item["band_labels"] = Json::array();
    for (const auto& [x, label] : graph.m_bandLabels) {
        Json& entry = bandLabels.emplace_back();
        entry["x"] = JsonNumber(x);
        entry["long"] = label.m_longName;
        entry["short"] = label.m_shortName;
    }
    // Only where a graph has them, so graphs without stay as they were written.
    if (!graph.m_shadedSpans.empty()) {
        Json& spans = item["shaded_spans"] = Json::array();
        for (const ShadedSpan& span : graph.m_shadedSpans)
            spans.push_back({{"low", JsonNumber(span.m_low)}, {"high", JsonNumber(span.m_high)}, {"name", span.m_name},
                             {"colour", Colour(span.m_colour)}});
    }
    if (!graph.m_note.empty())
        item["note"] = graph.m_note;
    // What the axes show and in which unit; a spectrum's y values are levels in its level unit.
    for (const auto& [key, axis] : {std::pair{"x_axis", &graph.m_xTitle}, std::pair{"y_axis", &graph.m_yTitle}})
        if (!axis->m_name.empty())
            item[key] = {{"name", axis->m_name}, {"unit", axis->m_unit}};
    // Only the spectrum roles get level_unit, copied from the y axis title's unit.
    const SlotRole role = doc.RoleOf(slot);
    if (role == SlotRole::Spectrum || role == SlotRole::SuppressedSpectrum)
        item["level_unit"] = graph.m_yTitle.m_unit;
}

// Qt wants a private runtime folder and warns on stderr without one; a batch run has no
// session to provide it.
void ProvideRuntimeFolder()
{
    // A runtime folder already set in the environment is left alone.
    if (std::getenv("XDG_RUNTIME_DIR"))
        return;
    // One folder per user id, so different users on the machine do not share it.
    const std::string folder = "/tmp/quorvane-runtime-" + std::to_string(::getuid());
    // An existing folder is accepted only when lstat, which does not follow links, shows a
    // directory owned by this user with no group or other permission bits; otherwise the variable
    // stays unset. setenv with 0 does not replace a value set meanwhile.
    if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) {
        struct stat info {};
        if (::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
            (info.st_mode & 077) == 0)
            ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 0);
    }
}

} // namespace

// The text goes to path plus ".part" and is then renamed over path, so path holds either its old
// content or the whole new text. A failed write removes the part file; a failed rename reports the
// filesystem's message. error may be null.
bool WriteTextFile(const std::string& path, const std::string& text, std::string* error)
{
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushing before the state check makes write errors still held in the stream's buffer
        // show up in its state.
        out.flush();
        if (!out) {
            if (error)
                *error = "cannot write " + path;
            std::error_code ec;
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec && error)
        *error = "cannot write " + path + ": " + ec.message();
    return !ec;
}


// The same two steps WriteReport takes before drawing, with the runtime folder set before the
// application object is made.
bool ReadyForImages()
{
    ProvideRuntimeFolder();
    return EnsureGuiApplication();
}

// Results are taken once and used for both the recording and the analysis blocks; graphs follow in
// slot order, and empty slots are skipped.
std::string SummaryJson(const CQuorvaneDoc& doc, const std::string& file, bool accepted)
{
    Json json;
    json["file"] = file;
    json["accepted"] = accepted;
    const AnalysisResults results = doc.Results();
    json["comparison"] = results.m_isComparison;
    WriteRecording(json, results);
    WriteAnalysis(json, results);
    Json& graphs = json["graphs"] = Json::array();
    for (int slot = 0; slot < doc.SlotCount(); ++slot)
        if (doc.GraphIn(slot))
            WriteGraph(graphs, doc, slot);
    // File names, chunk names and titles may hold bytes that are not UTF-8; they are
    // replaced rather than losing the whole summary.
    return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// Each step can end the run early: files already written stay, later ones are not written. Without
// outFolder there are no images and no CSV, only the summary and the console file.
bool WriteReport(const CQuorvaneDoc& doc, const std::string& file, bool accepted, const ReportOptions& options,
                 std::string* error)
{
    if (!options.outFolder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options.outFolder, ec);
        if (ec) {
            if (error)
                *error = "cannot create " + options.outFolder + ": " + ec.message();
            return false;
        }
        ProvideRuntimeFolder();
        // The application object is needed only when there are slots to draw; a document with no
        // slots skips it.
        if (doc.SlotCount() > 0 && !EnsureGuiApplication()) {
            if (error)
                *error = "no graphics environment for the images";
            return false;
        }
        // The graphs are drawn on this thread only: Qt keeps font caches per thread, and
        // those of the worker threads, which live as long as the program, would outlast the
        // application object they belong to.
        for (int slot = 0; slot < doc.SlotCount(); ++slot) {
            const Graph* graph = doc.GraphIn(slot);
            if (!graph)
                continue;
            // For example, slot 3 with outFolder "out" gives out/slot-3.png and out/slot-3.svg.
            const std::string base = (std::filesystem::path(options.outFolder) / ("slot-" + std::to_string(slot))).string();
            // PNG before SVG; the first render that fails stops the report, and the renderer fills
            // in *error.
            if (!RenderGraphToPng(*graph, base + ".png", options.width, options.height, error) ||
                !RenderGraphToSvg(*graph, base + ".svg", options.width, options.height, error))
                return false;
        }
        const std::filesystem::path folder(options.outFolder);
        // A comparison gets no over-time CSV.
        if (!doc.GetRecording().m_isComparison &&
            !WriteTextFile((folder / "xdsl-over-time.csv").string(), OverTimeCsv(doc.Results()), error))
            return false;
    }
    // The summary and the console file are written whether or not there is an outFolder; the
    // console file comes last, and its result is the return value.
    if (!options.jsonPath.empty() && !WriteTextFile(options.jsonPath, SummaryJson(doc, file, accepted), error))
        return false;
    if (!options.consolePath.empty())
        return WriteTextFile(options.consolePath, options.consoleText, error);
    return true;
}
