/*
 * Small helpers over analysis figures. They give the name of each rate-error source, choose the
 * headline rate error from the symbol results, test whether an analysis measured nothing, and put
 * the xDSL edges into AnalysisResults.
 */
#include "document/AnalysisResults.h"

#include "symbol/VdslBandPlan.h"

#include <algorithm>

const char* RateErrorSourceName(RateErrorSource source)
{
    switch (source) {
    case RateErrorSource::Refined:
        return "refined";
    case RateErrorSource::Sweep:
        return "sweep";
    case RateErrorSource::Picked:
        return "picked";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

std::optional<RateError> HeadlineRateError(const SymbolResults& symbols, bool pickedByClick)
{
    // A picked value wins only while a sweep figure exists. It carries no uncertainty.
    if (symbols.m_ppm && pickedByClick)
        return RateError{*symbols.m_ppm, std::nullopt, RateErrorSource::Picked};
    if (symbols.m_ppmRefined && symbols.m_ppmUncertainty)
        return RateError{*symbols.m_ppmRefined, symbols.m_ppmUncertainty, RateErrorSource::Refined};
    // A sweep over a recording in which detection found no xDSL measured only its noise; so
    // did one over a recording too short for detection to judge and for the share.
    const bool noXdslFound = symbols.m_detectionSignificance && !symbols.m_xdslDetected;
    // For example, a sweep figure is dropped when detection judged the recording and found no
    // xDSL. It is also dropped when NothingMeasured holds.
    if (symbols.m_ppm && symbols.m_ppmFromSweep && !noXdslFound && !NothingMeasured(symbols))
        return RateError{*symbols.m_ppm, std::nullopt, RateErrorSource::Sweep};
    return std::nullopt;
}

bool NothingMeasured(const SymbolResults& symbols)
{
    return !symbols.m_detectionSignificance && (!symbols.m_sharePercent || symbols.m_shareNotMeasurable);
}

void SetXdslEdges(AnalysisResults& results, double centreFrequency)
{
    results.m_xdslLowerEdge.reset();
    results.m_xdslUpperEdge.reset();
    if (const std::vector<DmtSpan>& spans = results.m_symbols.m_xdslSpans; !spans.empty()) {
        const auto absolute = [&](const DmtSpan& span, double hz) { return span.m_absolute ? hz : centreFrequency + hz; };
        // The edges assume the spans are ordered: the lower one comes from the first span's low
        // and the upper one from the last span's high. A span not marked absolute is an offset
        // from the centre.
        results.m_xdslLowerEdge = absolute(spans.front(), spans.front().m_lowHz);
        results.m_xdslUpperEdge = absolute(spans.back(), spans.back().m_highHz);
        return;
    }
    // For example, centre 10 MHz at a 20 MHz rate covers 0 to 20 MHz, clamped to the VDSL2 edges.
    // A recording wholly outside the band gives lower >= upper and leaves both edges absent.
    const double lower = std::max(VDSL2_LOWER_EDGE, centreFrequency - results.m_sampleRate / 2);
    const double upper = std::min(VDSL2_UPPER_EDGE, centreFrequency + results.m_sampleRate / 2);
    if (lower < upper) {
        results.m_xdslLowerEdge = lower;
        results.m_xdslUpperEdge = upper;
    }
}
