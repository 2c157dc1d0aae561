/*
 * Helpers that make a figure read the same in the summary and the table: numbers pass an isfinite
 * test, enums become names, and DMT spans and the analysed range become JSON objects.
 */
#include "export/SummaryFields.h"

#include <cmath>

Json JsonNumber(double value)
{
    // NaN and infinities become null; 0.0 and negative values are kept.
    return std::isfinite(value) ? Json(value) : Json(nullptr);
}

Json JsonNumber(std::optional<double> value)
{
    return value ? JsonNumber(*value) : Json(nullptr);
}

const char* RatioLimitName(NoiseRatioLimit limit)
{
    switch (limit) {
    case NoiseRatioLimit::OverRange:
        return "over_range";
    case NoiseRatioLimit::NegativeOther:
        return "negative_other";
    case NoiseRatioLimit::None:
        break;
    }
    // None, and any value outside the enum, fall through to "none".
    return "none";
}

Json XdslBandsJson(const std::vector<DmtSpan>& spans)
{
    Json bands = Json::array();
    for (const DmtSpan& span : spans)
        bands.push_back({{"low_hz", JsonNumber(span.m_lowHz)},
                         {"high_hz", JsonNumber(span.m_highHz)},
                         {"absolute", span.m_absolute},
                         {"bands", span.m_bands},
                         {"tones", span.m_tones}});
    return bands;
}

Json FramesInSeconds(const AnalysisResults& results, int64_t frames)
{
    // For example, 48000 frames at 96000 Hz gives 0.5; a rate of zero or below gives null instead
    // of a division.
    return results.m_sampleRate > 0 ? JsonNumber(static_cast<double>(frames) / results.m_sampleRate) : Json(nullptr);
}

Json RangeJson(const AnalysisResults& r)
{
    return {{"start_s", FramesInSeconds(r, r.m_range.startFrame)},
            {"length_s", FramesInSeconds(r, r.m_range.frames)},
            {"start_frame", r.m_range.startFrame},
            {"frames", r.m_range.frames},
            {"asked", r.m_range.given},
            {"cut_short_by_end", r.m_range.cutShort}};
}
