#include "recording/SigmfWriter.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

using Json = nlohmann::json;

// The annotation of the analysed range: where, which band, and what was measured there.
Json Annotation(const SigmfDescription& d)
{
    Json annotation = {{"core:sample_start", 0},
                       {"core:sample_count", d.frames},
                       {"core:label", "xDSL"},
                       {"core:generator", d.writer.substr(0, d.writer.find(' '))}};
    // SigMF wants both edges or neither.
    if (d.lowerEdge && d.upperEdge) {
        annotation["core:freq_lower_edge"] = *d.lowerEdge;
        annotation["core:freq_upper_edge"] = *d.upperEdge;
    }
    const auto put = [&annotation](const char* key, const std::optional<double>& value) {
        if (value && std::isfinite(*value))
            annotation[key] = *value;
    };
    put("quorvane:xdsl_share_percent", d.sharePercent);
    put("quorvane:xdsl_ratio_db", d.ratioDb);
    put("quorvane:xdsl_share_uncertainty_percent", d.shareUncertainty);
    put("quorvane:rate_error_ppm", d.ppm);
    put("quorvane:rate_error_uncertainty_ppm", d.ppmUncertainty);
    if (d.ppm && std::isfinite(*d.ppm) && !d.ppmSource.empty())
        annotation["quorvane:rate_error_source"] = d.ppmSource;
    return annotation;
}

} // namespace

std::string SigmfMetaText(const SigmfDescription& d)
{
    Json capture = {{"core:sample_start", 0}, {"core:header_bytes", d.headerBytes}};
    if (d.centre != 0.0)
        capture["core:frequency"] = d.centre;
    if (!d.datetime.empty())
        capture["core:datetime"] = d.datetime;
    Json meta = {
        {"global",
         {{"core:datatype", d.datatype},
          {"core:sample_rate", d.sampleRate},
          {"core:version", "1.2.0"},
          {"core:num_channels", 1},
          {"core:dataset", d.dataset},
          {"core:recorder", d.writer},
          {"core:extensions", Json::array({{{"name", "quorvane"}, {"version", "1.0.0"}, {"optional", true}}})}}},
        {"captures", Json::array({capture})},
        {"annotations", d.xdslFound ? Json::array({Annotation(d)}) : Json::array()},
    };
    // A recording in which no xDSL was found has no signal to annotate; what was looked for,
    // and how little of it would have been seen, belongs to the recording as a whole.
    if (!d.xdslFound) {
        meta["global"]["quorvane:xdsl_detected"] = false;
        if (d.detectionLimit && std::isfinite(*d.detectionLimit))
            meta["global"]["quorvane:xdsl_share_detection_limit_percent"] = *d.detectionLimit;
    }
    return meta.dump(4) + "\n";
}
