#include "document/SigmfMeta.h"

#include "document/QuorvaneDoc.h"
#include "platform/Archive.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

using Json = nlohmann::json;

// The annotation of the analysed range: where, which band, and what was measured there.
Json Annotation(const AnalysisResults& results, const std::string& writer)
{
    Json annotation = {{"core:sample_start", 0},
                       {"core:sample_count", results.m_frames},
                       {"core:label", "xDSL"},
                       {"core:generator", writer.substr(0, writer.find(' '))}};
    // SigMF wants both edges or neither.
    if (results.m_xdslLowerEdge && results.m_xdslUpperEdge) {
        annotation["core:freq_lower_edge"] = *results.m_xdslLowerEdge;
        annotation["core:freq_upper_edge"] = *results.m_xdslUpperEdge;
    }
    const SymbolResults& s = results.m_symbols;
    const auto put = [&annotation](const char* key, const std::optional<double>& value) {
        if (value && std::isfinite(*value))
            annotation[key] = *value;
    };
    put("quorvane:xdsl_share_percent", s.m_sharePercent);
    put("quorvane:xdsl_ratio_db", s.m_ratioDb);
    put("quorvane:rate_error_ppm", s.m_ppm);
    return annotation;
}

} // namespace

std::filesystem::path SigmfMetaPathOf(const std::filesystem::path& recording)
{
    std::filesystem::path meta = recording;
    return meta.replace_extension(".sigmf-meta");
}

bool WriteSigmfMeta(const CQuorvaneDoc& doc, const std::filesystem::path& recording, const std::string& writer,
                    std::string* error)
{
    const std::string extension = recording.extension().string();
    if (extension == ".sigmf-meta" || extension == ".sigmf-data" || extension == ".sigmf") {
        *error = "a SigMF recording keeps the metadata it came with";
        return false;
    }
    const StoredSamples& stored = doc.m_recording.m_stored;
    if (doc.m_recording.m_channelCount == 0 || stored.sigmfDatatype.empty()) {
        *error = "SigMF has no datatype for the samples of " + recording.filename().string();
        return false;
    }
    const AnalysisResults results = doc.Results();
    Json capture = {{"core:sample_start", 0}, {"core:header_bytes", stored.offset}};
    if (results.m_centreFrequency != 0.0)
        capture["core:frequency"] = results.m_centreFrequency;
    const Json meta = {
        {"global",
         {{"core:datatype", stored.sigmfDatatype},
          {"core:sample_rate", results.m_sampleRate},
          {"core:version", "1.2.0"},
          {"core:num_channels", 1},
          {"core:dataset", recording.filename().string()},
          {"core:recorder", writer},
          {"core:extensions", Json::array({{{"name", "quorvane"}, {"version", "1.0.0"}, {"optional", true}}})}}},
        {"captures", Json::array({capture})},
        {"annotations", Json::array({Annotation(results, writer)})},
    };
    const std::string text = meta.dump(4) + "\n";
    const std::filesystem::path path = SigmfMetaPathOf(recording);
    std::unique_ptr<Archive> archive = Archive::OpenForStore(path, error);
    if (!archive)
        return false;
    archive->Write(text.data(), text.size());
    return archive->Commit(error);
}
