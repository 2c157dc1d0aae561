/*
 * Turns an analysed document into what a batch run leaves behind: a JSON summary built with
 * JsonWriter, and PNG and SVG images of each graph slot that holds a graph. SummaryJson writes the
 * file name and the accepted and comparison flags. It then writes recording and analysis objects
 * taken from one doc.Results() call, and one object per slot with a non-null GraphIn, in slot
 * order. WriteReport creates the output folder and gives Qt a runtime folder and a GUI application
 * before rendering. It writes the images first and the summary last, through a ".part" file that
 * is renamed into place.
 */
#include "cli/Report.h"

#include "cli/JsonWriter.h"
#include "document/QuorvaneDoc.h"
#include "graphs/Graph.h"
#include "graphs/qt/GraphImage.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>

namespace {

// Every key is written even when its figure is absent, leaving it to JsonWriter::Number to render
// the empty optional. Keys come out in the listed order.
void WriteSymbolFigures(JsonWriter& json, const SymbolResults& r)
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
    for (const auto& [key, value] : figures) {
        json.Key(key);
        json.Number(value);
    }
    json.Key("ppm_from_sweep");
    json.Bool(r.m_ppmFromSweep);
    json.Key("xdsl_db_limit");
    // OverRange and NegativeOther get their own names; any other value is written as "none".
    json.String(r.m_ratioLimit == NoiseRatioLimit::OverRange       ? "over_range"
                : r.m_ratioLimit == NoiseRatioLimit::NegativeOther ? "negative_other"
                                                                   : "none");
    json.Key("fft_sets");
    json.Integer(r.m_fftSets);
}

void WriteRecording(JsonWriter& json, const AnalysisResults& r)
{
    json.Key("recording");
    json.BeginObject();
    json.Key("sample_rate");
    json.Number(r.m_sampleRate);
    json.Key("channels_in_file");
    json.Integer(r.m_channelsInFile);
    json.Key("frames");
    json.Integer(r.m_frames);
    json.Key("untruncated_frames");
    // Absent unless the file was cut short, so untruncated_frames is written through Null.
    r.m_untruncatedFrames ? json.Integer(*r.m_untruncatedFrames) : json.Null();
    json.Key("centre_frequency");
    json.Number(r.m_centreFrequency);
    json.Key("extra_chunk");
    r.m_extraChunk ? json.String(*r.m_extraChunk) : json.Null();
    json.Key("rate_correction");
    json.Integer(r.m_rateCorrection);
    json.EndObject();
}

void WriteAnalysis(JsonWriter& json, const AnalysisResults& r)
{
    json.Key("analysis");
    json.BeginObject();
    json.Key("fft_length");
    r.m_fftLength ? json.Integer(*r.m_fftLength) : json.Null();
    json.Key("clippings");
    r.m_clippings ? json.Integer(*r.m_clippings) : json.Null();
    WriteSymbolFigures(json, r.m_symbols);
    json.EndObject();
}

void WriteColour(JsonWriter& json, Rgb colour)
{
    json.BeginArray();
    json.Integer(colour.red);
    json.Integer(colour.green);
    json.Integer(colour.blue);
    json.EndArray();
}

// The slot's graph is dereferenced unchecked: callers pass only slots whose GraphIn is non-null.
void WriteGraph(JsonWriter& json, const CQuorvaneDoc& doc, int slot)
{
    const Graph& graph = *doc.GraphIn(slot);
    json.BeginObject();
    json.Key("slot");
    json.Integer(slot);
    json.Key("role");
    json.String(SlotRoleName(doc.RoleOf(slot)));
    json.Key("title");
    json.String(graph.m_title);
    json.Key("x_format");
    json.String(graph.m_xFormat);
    json.Key("y_format");
    json.String(graph.m_yFormat);
    json.Key("traces");
    json.BeginArray();
    // m_traceCount bounds m_traces, and each trace's m_count bounds both its x and y arrays, so x
    // and y come out the same length.
    for (int t = 0; t < graph.m_traceCount; ++t) {
        const GraphTrace& trace = *graph.m_traces[t];
        json.BeginObject();
        json.Key("name");
        json.String(trace.m_name);
        json.Key("colour");
        WriteColour(json, trace.m_colour);
        // One loop writes both coordinate arrays, "x" before "y", over the same count.
        for (const auto& [key, values] : {std::pair{"x", trace.m_x.get()}, std::pair{"y", trace.m_y.get()}}) {
            json.Key(key);
            json.BeginArray();
            for (int i = 0; i < trace.m_count; ++i)
                json.Number(values[i]);
            json.EndArray();
        }
        json.EndObject();
    }
    json.EndArray();
    json.Key("markers");
    json.BeginArray();
    for (int m = 0; m < graph.m_markerCount; ++m) {
        json.BeginObject();
        json.Key("x");
        json.Number(graph.m_markerX[m]);
        json.Key("colour");
        WriteColour(json, graph.m_markerColour[m]);
        json.Key("tick_only");
        json.Bool(graph.m_markerTickOnly[m]);
        json.EndObject();
    }
    json.EndArray();
    json.Key("band_labels");
    json.BeginArray();
    // Each entry of m_bandLabels is read as an x position and a label, in the container's own
    // order.
    for (const auto& [x, label] : graph.m_bandLabels) {
        json.BeginObject();
        json.Key("x");
        json.Number(x);
        json.Key("long");
        json.String(label.m_longName);
        json.Key("short");
        json.String(label.m_shortName);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

// Qt wants a private runtime folder and warns on stderr without one; a batch run has no
// session to provide it.
void ProvideRuntimeFolder()
{
    // A runtime folder already set by the session is left as it is.
    if (std::getenv("XDG_RUNTIME_DIR"))
        return;
    // For example, uid 1000 gives /tmp/quorvane-runtime-1000.
    const std::string folder = "/tmp/quorvane-runtime-" + std::to_string(::getuid());
    // A folder that already exists is accepted only if lstat (which does not follow links) shows a
    // directory owned by this user with no group or other permission bits. In any other case the
    // variable stays unset.
    if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) {
        struct stat info {};
        if (::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
            (info.st_mode & 077) == 0)
            ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 0);
    }
}

// The text goes to path + ".part" and replaces path only after the stream reports success, so a
// failed write leaves any earlier file at path as it was. error may be null.
bool WriteTextFile(const std::string& path, const std::string& text, std::string* error)
{
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushing before the check makes buffered write failures show on the stream while it is
        // still open.
        out.flush();
        if (!out) {
            if (error)
                *error = "cannot write " + path;
            std::error_code ec;
            // The partial file is removed with an error code, so a failed removal is ignored
            // rather than thrown.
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

} // namespace

// Results() is taken once, and the same copy feeds the comparison flag, the recording and the
// analysis. The trailing newline ends the file's last line.
std::string SummaryJson(const CQuorvaneDoc& doc, const std::string& file, bool accepted)
{
    JsonWriter json;
    json.BeginObject();
    json.Key("file");
    json.String(file);
    json.Key("accepted");
    json.Bool(accepted);
    json.Key("comparison");
    const AnalysisResults results = doc.Results();
    json.Bool(results.m_isComparison);
    WriteRecording(json, results);
    WriteAnalysis(json, results);
    json.Key("graphs");
    json.BeginArray();
    // Empty slots are skipped, so the "slot" field keeps the slot's own index rather than a
    // position in the array.
    for (int slot = 0; slot < doc.SlotCount(); ++slot)
        if (doc.GraphIn(slot))
            WriteGraph(json, doc, slot);
    json.EndArray();
    json.EndObject();
    return json.Text() + "\n";
}

bool WriteReport(CQuorvaneDoc& doc, const std::string& file, bool accepted, const ReportOptions& options,
                 std::string* error)
{
    // Images only when a folder is named; the summary below does not depend on it.
    if (!options.outFolder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options.outFolder, ec);
        if (ec) {
            if (error)
                *error = "cannot create " + options.outFolder + ": " + ec.message();
            return false;
        }
        // The runtime folder is set before the GUI application may start. The application is
        // required when the document has any slots, even if none of them holds a graph.
        ProvideRuntimeFolder();
        if (doc.SlotCount() > 0 && !EnsureGuiApplication()) {
            if (error)
                *error = "no graphics environment for the images";
            return false;
        }
        for (int slot = 0; slot < doc.SlotCount(); ++slot) {
            Graph* graph = doc.GraphIn(slot);
            if (!graph)
                continue;
            // For example, folder "out" and slot 2 give out/slot-2.png and out/slot-2.svg.
            const std::string base = (std::filesystem::path(options.outFolder) / ("slot-" + std::to_string(slot))).string();
            // The first failed render ends the report with its error. Images already written stay,
            // and no summary is written.
            if (!RenderGraphToPng(*graph, base + ".png", options.width, options.height, error) ||
                !RenderGraphToSvg(*graph, base + ".svg", options.width, options.height, error))
                return false;
        }
    }
    // Reached only once every image is written. A summary failure is the report's result.
    if (!options.jsonPath.empty())
        return WriteTextFile(options.jsonPath, SummaryJson(doc, file, accepted), error);
    return true;
}
