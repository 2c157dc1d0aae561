/*
 * Supplies the band-measurement cases and scores them. TrueSpans rebuilds the expected spans from
 * the tones a spec uses. MeasureBands runs AnalyseRadiated on the spec and compares the spans it
 * reports with those, edge by edge.
 */
#include "BandCases.h"

#include "platform/Trace.h"
#include "symbol/SymbolAnalysis.h"

#include <algorithm>
#include <cmath>

std::vector<BandCase> BandCases()
{
    using K = RecordingKind;
    return {
        {"one span", K::Dmt, {{30, 150}}, {}},
        {"two spans", K::Dmt, {}, {}},
        {"a span with a gap", K::Dmt, {{-150, -91}, {-70, -10}}, {}},
        {"noise alone", K::NoiseOnly, {}, {}},
        {"noise and carriers", K::NoiseOnly, {}, {150000.0, -310000.0}},
    };
}

std::vector<std::pair<double, double>> TrueSpans(const RadiatedSpec& spec)
{
    std::vector<std::pair<double, double>> spans;
    if (spec.kind != RecordingKind::Dmt)
        return spans;
    // Tone spacing as the recorder's clock sees it: +20 ppm widens it by a factor of 1.00002.
    const double tone = DMT_TONE_SPACING * (1 + spec.ppm / 1e6);
    int last = -100000;
    for (int k = -256; k < 256; ++k) {
        if (!SpecUsesTone(spec, k))
            continue;
        // k - last <= 3 joins across up to two unused tones, so used tones 10 and 13 share a span
        // while 10 and 14 do not.
        if (!spans.empty() && k - last <= 3)
            spans.back().second = (k + 0.5) * tone;
        else
            spans.emplace_back((k - 0.5) * tone, (k + 0.5) * tone);
        last = k;
    }
    return spans;
}

BandOutcome MeasureBands(const RadiatedSpec& spec)
{
    const SymbolOutcome outcome = AnalyseRadiated(spec);
    BandOutcome out;
    out.detected = outcome.m_figures.m_xdslDetected;
    out.spans = outcome.m_figures.m_xdslSpans;
    out.truth = TrueSpans(spec);
    // Found and true spans are paired by index, so edge errors are measured only when the counts
    // match; otherwise worstEdgeTones stays 0.
    if (out.spans.size() == out.truth.size()) {
        const double tone = DMT_TONE_SPACING * (1 + spec.ppm / 1e6);
        for (size_t i = 0; i < out.spans.size(); ++i)
            out.worstEdgeTones = std::max({out.worstEdgeTones, std::fabs(out.spans[i].m_lowHz - out.truth[i].first) / tone,
                                           std::fabs(out.spans[i].m_highHz - out.truth[i].second) / tone});
    }
    return out;
}
