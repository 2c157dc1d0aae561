// The xDSL noise measurement: the fold's plateau against everything recorded.
#include "symbol/SymbolAnalysis.h"

#include "platform/Trace.h"
#include "platform/WorkerPool.h"
#include "samples/Allocation.h"
#include "symbol/ChannelRms.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// What stops the plateau from being measured, or null.
const char* Unmeasurable(int width, int symbols)
{
    if (symbols < 1)
        return "no complete extended symbol in the correlation range";
    if (width < 1)
        return "the plateau is narrower than one sample";
    return nullptr;
}

void ClearNoiseFigures(SymbolResults& results)
{
    results.m_rmsAtPeak.reset();
    results.m_rmsAll.reset();
    results.m_rmsRatio.reset();
    results.m_sharePercent.reset();
    results.m_relativePercent.reset();
    results.m_ratioDb.reset();
    results.m_ratioLimit = NoiseRatioLimit::None;
    results.m_noiseNotMeasurable = nullptr;
}

// Scales the combined fold so that its largest magnitude is 100 (%); an all-zero fold stays 0.
void ScaleToPercent(double* y, int count)
{
    double max = 0.0;
    for (int j = 0; j < count; ++j)
        max = std::max(max, std::fabs(y[j]));
    if (max <= 0.0)
        return;
    const double scale = 100 / max;
    for (int j = 0; j < count; ++j)
        y[j] = std::clamp(y[j] * scale, -100.0, 100.0);
}

} // namespace

void ReportNoiseFigures(double peak, double all, SymbolResults& results)
{
    ClearNoiseFigures(results);
    if (!(all > 0.0) || !std::isfinite(all) || !std::isfinite(peak)) {
        results.m_noiseNotMeasurable = "the recording is silent";
        Trace("xDSL noise is not measurable: %s\n", results.m_noiseNotMeasurable);
        return;
    }
    Trace("rms at ce peak=%f, rms all=%f, rms ratio = %f\n", peak, all, peak / all);
    const double p = peak * peak;
    const double t = all * all;
    Trace("xDSL noise is %4.1f%% of the total signal power\n", p / t * 100);
    results.m_rmsAtPeak = peak;
    results.m_rmsAll = all;
    results.m_rmsRatio = peak / all;
    results.m_sharePercent = p / t * 100;

    // With no other power at all the ratio is infinite: no percentage to print, and the dB
    // figure is the "over 25 dB" one.
    const double rel = p / (t - p);
    if (std::isfinite(rel))
        Trace("xDSL noise is %4.1f%% relative to the non xDSL signals\n", rel * 100);
    double db;
    if (rel <= 0) {
        Trace("nonDSL power is negative! (Small positive + measurement error?)\n");
        db = 26;
        results.m_ratioLimit = NoiseRatioLimit::NegativeOther;
    } else if (rel > 316) {
        Trace("nonDSL power is over 25dB / unmeasurable\n");
        db = 25;
        results.m_ratioLimit = NoiseRatioLimit::OverRange;
    } else {
        db = 10 * std::log10(rel);
    }
    db = std::clamp(db, -99.9, 99.9);
    Trace("xDSL noise is %4.1f dB relative to all non xDSL signals\n\n", db);
    if (rel > 0 && std::isfinite(rel))
        results.m_relativePercent = rel * 100;
    results.m_ratioDb = db;
}

void SymbolAnalysis::MeasureNoise(int start, int length, double realign, const RateChoice& rate,
                                  SymbolOutcome& outcome)
{
    if (!HasCopies())
        return;
    SymbolResults& figures = outcome.m_figures;
    const double factor = rate.m_ppm / 1e6 + 1;
    const double step = m_irepeat * factor / m_symRepeat;
    const unsigned int n = m_irepeat;
    // Two extended symbols from -180 to 540 degrees: 2n points for an even n, 2n - 1 for
    // an odd one (lo is always 0).
    const int lo = std::max(static_cast<int>(n / 2) - static_cast<int>(n * 180 / 360.0), 0);
    const int hi = static_cast<int>(n / 2) + static_cast<int>(n * 540 / 360.0);
    const int count = hi - lo;
    auto x = TryAllocateUncleared<double>(static_cast<size_t>(count), "the cyclic-extension graph");
    auto y = TryAllocate<double>(static_cast<size_t>(count), "the cyclic-extension graph");

    const int width = static_cast<int>(m_ceWidth * 5 / 7 + 0.5);
    double peak = 0.0;
    double all = 0.0;
    const char* why = nullptr;
    std::array<double, MAX_ANALYSED_CHANNELS> rms{};
    ParallelFor(static_cast<size_t>(m_channelCount), [&](size_t m) { rms[m] = ChannelRms(*m_source[m]); });
    for (int m = 0; m < m_channelCount; ++m) {
        all += rms[static_cast<size_t>(m)];
        m_correlator->FoldOnce(*m_source[m], Partner(m), start, length, m_ioffset, realign, step);
        double centre = 0.0;
        peak += m_correlator->FindPeak(width, centre);
        why = why ? why : Unmeasurable(width, m_correlator->m_symbols);
        Trace("channel=%d, correlationLength=%d, realign=%f\n", m, length, realign);
        if (!y)
            continue;
        const double* fold = m_correlator->m_fold.get();
        for (int j = lo; j < hi; ++j)
            y[j - lo] += fold[static_cast<unsigned int>(j) % n];
    }

    if (why) {
        ClearNoiseFigures(figures);
        figures.m_noiseNotMeasurable = why;
        Trace("xDSL noise is not measurable: %s\n", why);
    } else {
        ReportNoiseFigures(peak, all, figures);
    }
    figures.m_ppm = rate.m_pickedPpm;
    figures.m_realign = m_realign;

    if (x && y) {
        for (int j = lo; j < hi; ++j)
            x[j - lo] = std::max(-180.0, (static_cast<double>(j) / n - 0.5) * 360);
        ScaleToPercent(y.get(), count);
        outcome.m_fold = {count, std::move(x), std::move(y)};
    }
    ++outcome.m_zeroLines;
    outcome.m_foldMeasured = true;
    outcome.m_sampleRate = SampleRate();
    outcome.m_foldPpm = rate.m_ppm;
}

void SymbolAnalysis::RedoNoise(const RateChoice& rate, SymbolOutcome& outcome)
{
    outcome.m_foldMeasured = false;
    outcome.m_fold = {};
    if (!HasSource() || !m_correlator)
        return;
    if (!Derotate(rate.m_rotation))
        return;
    MeasureNoise(CorrelationStart(), UsableLength(), std::fmod(m_symRepeat * 0.5 + RealignOf(rate), m_symRepeat), rate,
                 outcome);
}
