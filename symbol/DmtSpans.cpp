#include "symbol/DmtSpans.h"

#include "symbol/VdslBandPlan.h"

#include <algorithm>
#include <cmath>

namespace {

// Runs of points [first, last] above the threshold, joined across short gaps.
struct Run {
    int first;
    int last;
};

std::vector<Run> RunsAbove(std::span<const double> real, std::span<const double> power, int from, int gap)
{
    std::vector<Run> runs;
    const int n = static_cast<int>(real.size());
    for (int i = from; i < n; ++i) {
        // The real part of noise's sum scatters by sqrt(half the sum of squared magnitudes).
        const double scatter = std::sqrt(std::max(power[i], 0.0) / 2);
        if (!(scatter > 0) || !(real[i] >= SPAN_THRESHOLD * scatter))
            continue;
        if (!runs.empty() && i - runs.back().last - 1 <= gap)
            runs.back().last = i;
        else
            runs.push_back({i, i});
    }
    return runs;
}

double Median(std::vector<double> values)
{
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The fractional index where the real sum crosses `half` on the way out of the run from
// point `inside` by `step` (-1 down, +1 up), no further than `limit`.
double Crossing(std::span<const double> real, int inside, int step, int limit, double half)
{
    int i = inside;
    // Out while the sum stays at or above half, in while the run's end point lies below it.
    while (i != limit && real[static_cast<size_t>(i + step)] >= half)
        i += step;
    const double here = real[static_cast<size_t>(i)];
    if (i == limit)
        return i + step * 0.5;
    const double next = real[static_cast<size_t>(i + step)];
    const double t = here > next ? (here - half) / (here - next) : 0.5;
    return i + step * std::clamp(t, 0.0, 1.0);
}

} // namespace

std::vector<DmtSpan> FindDmtSpans(std::span<const double> real, std::span<const double> power,
                                  const SpanSearch& search)
{
    const int n = static_cast<int>(real.size());
    if (n < 8 || power.size() != real.size() || !(search.m_sampleRate > 0) || !(search.m_toneSpacing > 0) ||
        !std::isfinite(search.m_sampleRate) || !std::isfinite(search.m_toneSpacing) ||
        !std::isfinite(search.m_centreFrequency))
        return {};
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(real[i]) || !std::isfinite(power[i]))
            return {};
    const double pointHz = search.m_sampleRate / n;
    const int from = search.m_upperHalfOnly ? n / 2 : 0;
    const int gap = std::max(1, static_cast<int>(2 * search.m_toneSpacing / pointHz));

    // Edges in points, runs that meet once their edges are found joined.
    std::vector<std::pair<double, double>> edges;
    for (const Run& run : RunsAbove(real, power, from, gap)) {
        std::vector<double> levels(real.begin() + run.first, real.begin() + run.last + 1);
        const double half = Median(std::move(levels)) / 2;
        if (!(half > 0))
            continue;
        // Start from the run's largest point so that an end point below half is walked past.
        const auto peak = static_cast<int>(std::max_element(real.begin() + run.first, real.begin() + run.last + 1) -
                                           real.begin());
        int low = run.first;
        while (low < peak && real[static_cast<size_t>(low)] < half)
            ++low;
        int high = run.last;
        while (high > peak && real[static_cast<size_t>(high)] < half)
            --high;
        // A span that runs off the spectrum ends where the recording's band does.
        const double lowEdge = std::max<double>(Crossing(real, low, -1, from, half), from);
        const double highEdge = std::min<double>(Crossing(real, high, +1, n - 1, half), n);
        if (!edges.empty() && lowEdge <= edges.back().second)
            edges.back().second = std::max(edges.back().second, highEdge);
        else
            edges.emplace_back(lowEdge, highEdge);
    }

    std::vector<DmtSpan> spans;
    const double offset = search.m_centreKnown ? search.m_centreFrequency : 0.0;
    for (const auto& [lowEdge, highEdge] : edges) {
        DmtSpan span;
        span.m_lowHz = (lowEdge - n / 2) * pointHz + offset;
        span.m_highHz = (highEdge - n / 2) * pointHz + offset;
        span.m_absolute = search.m_centreKnown;
        span.m_tones = static_cast<int>(std::lround((span.m_highHz - span.m_lowHz) / search.m_toneSpacing));
        if (span.m_tones < MIN_SPAN_TONES)
            continue;
        if (span.m_absolute)
            span.m_bands = VdslBandsOf(span.m_lowHz, span.m_highHz);
        spans.push_back(std::move(span));
    }
    return spans;
}
