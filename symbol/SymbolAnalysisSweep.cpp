// The PPM sweep: the recorder's sample-rate error is the trial rate whose fold shows the
// highest plateau. One pass over the samples per refinement, then a fold per trial rate.
#include "symbol/SymbolAnalysis.h"

#include "platform/Progress.h"
#include "platform/Trace.h"
#include "platform/WorkerPool.h"
#include "samples/Allocation.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <vector>

namespace {

constexpr int MIN_POINTS = 11;
constexpr int MIN_CORRELATION = 500000; // samples
constexpr int REFINEMENTS = 11;

// A double count as an int, saturating (and 0 for NaN) instead of overflowing.
int SaturatedInt(double value)
{
    if (!(value > INT_MIN))
        return value < 0 ? INT_MIN : 0;
    return value >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(value);
}

struct ChannelSweep {
    double maxSignal = 0.0;
    double ppm = 0.0;
    double alignment = 0.0; // bins
    bool measured = false;
};

} // namespace

double CombineAlignments(double first, double second, double symRepeat)
{
    const double d = std::fabs(first - second);
    const double mean = (first + second) / 2;
    if (d > symRepeat - d)
        return std::fmod(symRepeat * 0.5 + mean, symRepeat);
    return mean;
}

bool SymbolAnalysis::PlanSweep(double range, int usable, int& points, double& step, int& corLength) const
{
    // The rate step that moves the alignment by half a cyclic extension over 500000 samples.
    const double needed = 2 * range / (m_ceWidth * 0.5 / 500000) + 1;
    points = SaturatedInt(needed);
    if (points > MAX_POINTS) {
        Trace("WARNING %d *points needed but MAX_POINTS is %d\n", points, MAX_POINTS);
        points = MAX_POINTS;
    } else if (points < MIN_POINTS) {
        points = MIN_POINTS;
    }
    step = range / ((points - 1) * 0.5);
    // The correlation length over which step moves the alignment by half a cyclic extension.
    const int e = std::max(SaturatedInt(m_ceWidth * 0.5 / std::fabs(step)), MIN_CORRELATION);
    corLength = usable;
    if (usable < e / 2) {
        Trace("\nWARNING: Accuracy is limited by file length\n\n");
        return true;
    }
    if (usable > e)
        corLength = e;
    return false;
}

double SymbolAnalysis::SweepChannel(int start, int corLength, int points, int channel, SweepTrace* trace,
                                    double& alignment, double& maxSignal, double centreFactor, double step)
{
    alignment = 0;
    maxSignal = 0;
    points = std::clamp(points, 1, MAX_POINTS);
    CeCorrelator& correlator = *m_correlator;
    if (!correlator.Accumulate(*m_source[channel], Partner(channel), start, corLength, m_ioffset,
                               m_irepeat * centreFactor / m_symRepeat) ||
        correlator.m_rows < 1)
        return centreFactor; // nothing folded: every trial would score 0

    // The trials are folded side by side, each run of them in a fold of its own (the last
    // run's in the correlator's, which so ends with the last trial's fold as a serial sweep
    // would leave it); the best is then picked in trial order.
    std::array<double, MAX_POINTS> signal;
    std::array<double, MAX_POINTS> peaks;
    const int width = std::max(static_cast<int>(m_ceWidth * 4 / 5 + 0.5), 1);
    const double half = (points - 1) * 0.5;
    const size_t trials = static_cast<size_t>(points);
    const size_t runs = std::min(trials, static_cast<size_t>(WorkerThreads()));
    std::vector<double> folds((runs - 1) * correlator.m_bins);
    ParallelFor(runs, [&](size_t run) {
        double* fold = run + 1 == runs ? correlator.m_fold.get() : folds.data() + run * correlator.m_bins;
        for (size_t i = RunStart(trials, runs, run); i < RunStart(trials, runs, run + 1); ++i) {
            const double f = (static_cast<double>(i) - half) * step + centreFactor;
            const int symbols = correlator.FoldRowsInto(f * m_irepeat / m_symRepeat, fold);
            signal[i] = correlator.PeakOf(fold, symbols, width, peaks[i]);
        }
    });
    correlator.m_symbols = correlator.m_rowSymbols * correlator.m_rows;
    double best = -1e30;
    double bestFactor = centreFactor;
    for (int i = 0; i < points; ++i) {
        if (signal[i] > best) {
            best = signal[i];
            bestFactor = (i - half) * step + centreFactor;
            alignment = peaks[i];
        }
    }
    if (best <= 0) {
        // No trial shows any plateau (a silent channel): no rate is better than the centre.
        alignment = 0;
        best = 0;
        bestFactor = centreFactor;
    }
    maxSignal = best;

    if (trace) {
        auto x = TryAllocateUncleared<double>(static_cast<size_t>(points), "the sweep graph");
        auto y = TryAllocateUncleared<double>(static_cast<size_t>(points), "the sweep graph");
        if (x && y) {
            for (int i = 0; i < points; ++i) {
                x[i] = ((i - half) * step + centreFactor - 1) * 1e6;
                // A fold of silence scores 0 everywhere: a flat line rather than 0 * infinity.
                y[i] = best > 0 ? std::min(100.0, signal[i] * (100 / best)) : 0.0;
            }
            trace->m_channel = channel;
            trace->m_rangePpm = half * step * 1e6;
            trace->m_points = {points, std::move(x), std::move(y)};
        }
    }
    return bestFactor;
}

double SymbolAnalysis::SweepPpm(double range, double centre, double ppm, SymbolOutcome& outcome)
{
    if (!HasCopies() || !std::isfinite(range) || !std::isfinite(centre))
        return ppm;
    const int start = CorrelationStart();
    const int usable = UsableLength();
    Trace("\nThe usable UPSAMPLED wave is %dK points per channel\n", usable / 1000);

    std::array<ChannelSweep, MAX_ANALYSED_CHANNELS> sweeps;
    for (int ch = 0; ch < m_channelCount; ++ch) {
        double f = centre * 1e-6 + 1;
        double r = range * 1e-6;
        double previousStep = 1e10;
        int warnings = 0;
        for (int i = 0; i < REFINEMENTS; ++i) {
            CheckCancelled();
            int points = 0;
            int corLength = 0;
            double step = 0.0;
            if (PlanSweep(r, usable, points, step, corLength) && ++warnings > 1) {
                Trace("\nSTOP refining as the accuracy has reached the limit for the file length\n\n");
                break;
            }
            // Halving the range keeps the step until the plan reaches its minimum of points;
            // such passes would only repeat the last sweep on a narrower range.
            if (previousStep * 0.7 > step || i == 1) {
                double alignment = 0.0;
                double maxSignal = 0.0;
                SweepTrace trace;
                f = SweepChannel(start, corLength, points, ch, i == 0 ? &trace : nullptr, alignment, maxSignal, f,
                                 step);
                if (trace.m_points.m_count > 0)
                    outcome.m_sweep.push_back(std::move(trace));
                previousStep = step;
                Trace("Max signal of %7.3f occurs at %+6.2f ppm (steps of %+6.2f ppm sweep+-%6.2f)\n", maxSignal,
                      (f - 1) * 1e6, step * 1e6, r * 1e6);
                sweeps[ch] = {maxSignal, (f - 1) * 1e6, alignment, maxSignal > 0};
            }
            r *= 0.5;
        }
    }

    // Where the cyclic extension's plateau belongs, in degrees of the extended symbol.
    outcome.m_plateauMarked = true;
    outcome.m_plateauDegrees = m_ceWidth / m_symRepeat * 180;
    double ppmSum = 0.0;
    bool measured = true;
    for (int ch = 0; ch < m_channelCount; ++ch) {
        const ChannelSweep& sweep = sweeps[ch];
        Trace("Channel %d Max signal of %7.3f occurs at %+6.2f ppm alignment %4.1f\n", ch, sweep.maxSignal, sweep.ppm,
              sweep.alignment);
        ppmSum += sweep.ppm;
        measured = measured && sweep.measured;
    }
    double a = sweeps[0].alignment;
    if (m_channelCount == MAX_ANALYSED_CHANNELS)
        a = CombineAlignments(sweeps[0].alignment, sweeps[1].alignment, m_symRepeat);
    m_realign = std::fmod(2 * m_symRepeat - a, m_symRepeat);
    const double swept = ppmSum / m_channelCount;
    outcome.m_figures.m_ppm = swept;
    outcome.m_figures.m_ppmFromSweep = measured;
    outcome.m_figures.m_realign = m_realign;
    return swept;
}
