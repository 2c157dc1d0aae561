// The FFT-based correlation: at which frequencies the repeating (xDSL) part lies.
#include "symbol/SymbolAnalysis.h"

#include "platform/Trace.h"
#include "samples/Allocation.h"
#include "symbol/CeCrossSpectrum.h"
#include "symbol/DmtSpans.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Drops every stored line spectrum and zeroes the count, so FftCorrelate starts a new history
// whenever keep is false.
void LineSpectraHistory::Clear()
{
    for (auto& line : m_lines)
        line.reset();
    m_count = 0;
}

void SymbolAnalysis::FftCorrelate(int start, int length, bool draw, bool keep, double ppm, double windowAlign,
                                  const RateChoice& rate, SymbolOutcome& outcome)
{
    // The results are cleared before the guard, so any early return leaves no stale spectrum or
    // spans behind.
    outcome.m_fft = {};
    outcome.m_figures.m_xdslSpans.clear();
    // The rate factor scales the symbol lengths: ppm 100 gives f = 1.0001, and a ppm at or below
    // -1e6 (f <= 0) or a non-finite one stops here.
    const double f = ppm / 1e6 + 1;
    if (!HasSource() || !m_correlator || !(f > 0) || !std::isfinite(f))
        return;
    // The window is one and a half cyclic extensions, rounded: a width of 40 gives 60.
    const int window = static_cast<int>(m_ceWidth * 1.5 + 0.5);
    const double symRepeat = m_symRepeat / f;
    const double symWidth = m_symWidth / f;
    const double rotate = rate.m_rotation;
    const double degrees = rotate * 180 / std::numbers::pi;
    Trace("windowAlign = %f, centreRotate = %f deg = %f\n", windowAlign, rotate, degrees);

    CrossSpectrum spectrum;
    if (!CeCrossSpectrum(m_source.first(static_cast<size_t>(m_channelCount)), length, start + windowAlign, window,
                         symRepeat, symWidth, rotate, spectrum))
        return;
    const int n = spectrum.m_points;
    const int sets = spectrum.m_sets;
    outcome.m_figures.m_fftSets = sets;
    // Spans are sought only when at least one set was summed and the refinement flagged xDSL;
    // otherwise they stay cleared.
    if (sets > 0 && outcome.m_figures.m_xdslDetected) {
        const SpanSearch search{.m_sampleRate = SampleRate(),
                                .m_toneSpacing = SampleRate() * f / m_symWidth,
                                .m_centreFrequency = m_centreFrequency,
                                .m_centreKnown = FrequenciesAbsolute(m_centreFrequency, m_channelCount),
                                .m_upperHalfOnly = m_channelCount < 2};
        const auto points = static_cast<size_t>(n);
        outcome.m_figures.m_xdslSpans = FindDmtSpans(std::span(spectrum.m_real.get(), points),
                                                     std::span(spectrum.m_power.get(), points), search);
    }

    // Magnitudes only from a cross-spectrum that summed something; without a set they would
    // be 0 / 0.
    std::unique_ptr<double[]> magnitude;
    if (sets > 0) {
        magnitude = TryAllocateUncleared<double>(static_cast<size_t>(n), "a line spectrum");
        // Negative real parts are clamped to zero before the root, so no magnitude is NaN.
        const double norm = sets * m_ceWidth / 0.77;
        if (magnitude)
            for (int i = 0; i < n; ++i)
                magnitude[i] = std::sqrt(std::max(0.0, spectrum.m_real[i]) / norm);
    } else {
        Trace("FFT Based correlation has no complete set: no line spectrum\n");
    }

    FftCorrelationSeries& series = outcome.m_fft;
    // The series counts as made even with no sets; the real and imaginary arrays move out of the
    // spectrum, which is not used after this.
    series.m_made = true;
    series.m_points = n;
    series.m_sets = sets;
    series.m_real = std::move(spectrum.m_real);
    series.m_imaginary = std::move(spectrum.m_imaginary);
    if (draw) {
        series.m_drawn = true;
        series.m_degrees = degrees;
        series.m_expected = LoRotation(rate.m_ppm) * 180 / std::numbers::pi;
    }

    LineSpectraHistory& history = outcome.m_history;
    if (!keep)
        history.Clear();
    // Magnitude is null with no sets or a failed allocation; once MAX_HISTORY lines are held,
    // further ones are dropped, and m_points always takes the latest n.
    if (!magnitude || history.m_count >= MAX_HISTORY)
        return;
    history.m_points = n;
    history.m_lines[static_cast<size_t>(history.m_count++)] = std::move(magnitude);
}

void SymbolAnalysis::RedoFftCorrelation(const RateChoice& rate, bool keep, bool draw, SymbolOutcome& outcome)
{
    outcome.m_figures.m_loRotation = rate.m_rotation;
    outcome.m_fft = {};
    outcome.m_figures.m_xdslSpans.clear();
    if (!HasSource() || !m_correlator)
        return;
    // A shift too large to scale loses only whole extended symbols.
    double turns = rate.m_windowShift / 360;
    if (!std::isfinite(turns * m_symRepeat))
        turns = std::isfinite(turns) ? std::fmod(turns, 1.0) : 0.0;
    // Adding two symbols keeps the dividend positive for a non-negative shift and a realign under
    // 2 * m_symRepeat: with m_symRepeat 1000, realign 300 and 90 degrees, fmod(2000 - 300 + 250,
    // 1000) = 950.
    const double windowAlign = std::fmod(2 * m_symRepeat - RealignOf(rate) + turns * m_symRepeat, m_symRepeat);
    FftCorrelate(CorrelationStart(), UsableLength(), draw, keep, rate.m_ppm, windowAlign, rate, outcome);
}
