/*
 * Builds the three symbol-analysis graphs from a SymbolOutcome that is only read. Each builder
 * copies the outcome's point arrays into fresh buffers, because a graph takes ownership of the
 * points it is given, and then adds markers, axis titles and a title. The sweep graph places its
 * zero-ppm markers on either side of the marker for the rate in use. The FFT graph computes its x
 * axis from the point count and scales its y-axis ticks by a power of ten taken from the largest
 * finite value.
 */
#include "plots/SymbolGraphs.h"

#include "graphs/Graph.h"
#include "samples/Allocation.h"
#include "symbol/SymbolOutcome.h"
#include "symbol/SymbolText.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr Rgb BLACK{0, 0, 0};
constexpr Rgb BLUE{0, 0, 255};
// The line on the sweep at the rate error in use: a colour no trace has.
constexpr Rgb CHOSEN_PPM_COLOUR{255, 0, 255};

// A graph owns its points: each build takes a copy, so that the outcome can be drawn again.
std::unique_ptr<double[]> CopyOf(const std::unique_ptr<double[]>& values, int count, const char* what)
{
    // A null source or a count below one gives null, and so does a failed allocation, so a missing
    // series reaches AddTrace as a null array.
    if (!values || count < 1)
        return nullptr;
    auto copy = TryAllocateUncleared<double>(static_cast<size_t>(count), what);
    if (copy)
        std::copy_n(values.get(), count, copy.get());
    return copy;
}

// Frequency as phase advance per sample, -180 to +180 degrees across the N points.
std::unique_ptr<double[]> PhaseAxis(int n)
{
    // Point i sits at (i - (n-1)/2) * 360/(n-1) degrees, so the ends land exactly on -180 and
    // +180: for n = 5 the points are -180, -90, 0, 90 and 180.
    auto x = TryAllocateUncleared<double>(static_cast<size_t>(n), "the I/Q rotate graph");
    if (x)
        for (int i = 0; i < n; ++i)
            x[i] = (i - (n - 1) / 2.0) * 360 / (n - 1);
    return x;
}

// Tick labels of values up to `largest` in magnitude read as a few digits, the axis' unit
// naming the power of ten they are counted in: "x10^12".
AxisTitle EngineeringAxis(const char* name, double largest)
{
    AxisTitle axis{name, ""};
    // Zero, negative, NaN or infinite values leave the axis unscaled, because the logarithm below
    // needs a positive finite value.
    if (!(largest > 0.0) || !std::isfinite(largest))
        return axis;
    // Rounds the exponent down to a multiple of three. Largest 4.2e13: log10 is 13.6, divided by 3
    // is 4.54, floor 4, exponent 12, and ticks scaled by 1e-12 read 42. Largest 0.005: -2.3 / 3
    // floors to -1, giving exponent -3.
    const int exponent = 3 * static_cast<int>(std::floor(std::log10(largest) / 3));
    // Values from 1 up to just under 1000 need no multiplier, so the unit stays empty.
    if (exponent == 0)
        return axis;
    axis.m_unit = "\u00d710^" + std::to_string(exponent);
    axis.m_tickScale = std::pow(10.0, -exponent);
    return axis;
}

double LargestMagnitude(const std::unique_ptr<double[]>& values, int count)
{
    double largest = 0.0;
    // Non-finite values are skipped so that one NaN or infinity cannot set the scale; a null array
    // gives 0, which leaves the axis unscaled.
    for (int i = 0; values && i < count; ++i)
        if (std::isfinite(values[i]))
            largest = std::max(largest, std::fabs(values[i]));
    return largest;
}

} // namespace

void BuildSweepGraph(Graph& graph, const SymbolOutcome& outcome, const RateChoice& rate)
{
    for (const SweepTrace& trace : outcome.m_sweep) {
        const SeriesPoints& p = trace.m_points;
        // Any channel other than 0 is labelled Ch1; the name is a format string filled with the
        // trace's ppm range.
        const char* name = trace.m_channel == 0 ? "Ch0 +-%4.0fppm Sweep" : "Ch1 +-%4.0fppm Sweep";
        graph.AddTrace(p.m_count, CopyOf(p.m_x, p.m_count, "the sweep graph"),
                       CopyOf(p.m_y, p.m_count, "the sweep graph"), Formatted(name, trace.m_rangePpm));
        // Set inside the loop, so with no sweep traces the y format is left as it was.
        graph.SetYFormat("%g%%");
    }
    graph.SetAxisTitles({"Sample-rate error", "ppm"}, {"Plateau height", "%"});
    // The run's zero line comes before the line at the rate in use, the re-measurements'
    // after it.
    for (int i = 0; i < outcome.m_zeroLinesAtRun; ++i)
        graph.AddMarker(0, BLACK, false);
    // A non-zero correction puts both rates in the title: the corrected rate, and the rate before
    // correction, found by subtracting the correction.
    if (outcome.m_rateCorrection != 0) {
        const double sampleRate = outcome.m_sampleRate;
        graph.SetTitle(Formatted("WARNING Sample rate = %6.0f CORRECTED from %6.0f", sampleRate,
                                 sampleRate - outcome.m_rateCorrection));
    }
    // A NaN or infinite pick draws no magenta line; the black zero lines on either side are still
    // drawn.
    if (std::isfinite(rate.m_pickedPpm))
        graph.AddMarker(rate.m_pickedPpm, CHOSEN_PPM_COLOUR, false);
    // The zero lines from m_zeroLinesAtRun up to m_zeroLines come after the marker for the rate in
    // use; if m_zeroLines is not larger, none are added.
    for (int i = outcome.m_zeroLinesAtRun; i < outcome.m_zeroLines; ++i)
        graph.AddMarker(0, BLACK, false);
}

void BuildFoldGraph(Graph& graph, const SymbolOutcome& outcome, bool markPlateau)
{
    // Plateau markers need both the caller's request and a plateau that was placed. h is mirrored
    // about both ends: with h = 30 the blue markers go at 30, -30, 390 and 330 degrees, beside
    // black ones at 0 and 360.
    if (markPlateau && outcome.m_plateauMarked) {
        const double h = outcome.m_plateauDegrees;
        graph.AddMarker(0, BLACK, false);
        graph.AddMarker(360, BLACK, false);
        for (const double x : {h, -h, h + 360, 360 - h})
            graph.AddMarker(x, BLUE, true);
    }
    // Without a fold measurement the plateau markers may still be drawn, but there is no trace and
    // no title.
    if (!outcome.m_foldMeasured)
        return;
    const SeriesPoints& fold = outcome.m_fold;
    // The trace and axis titles need both arrays; the title below is set even when an array is
    // missing.
    if (fold.m_x && fold.m_y) {
        graph.AddTrace(fold.m_count, CopyOf(fold.m_x, fold.m_count, "the cyclic-extension graph"),
                       CopyOf(fold.m_y, fold.m_count, "the cyclic-extension graph"), "");
        graph.SetYFormat("%g%%");
        graph.SetAxisTitles({"Symbol position", "degrees"}, {"Correlation", "%"});
    }
    // The rate is printed in kHz, so 2208000 Hz reads as 2208.
    graph.SetTitle(Formatted("Sample rate =%6.0fKHz, Frequency error =%+6.1f ppm", outcome.m_sampleRate / 1000,
                             outcome.m_foldPpm));
}

void BuildFftCorrelationGraph(Graph& graph, const SymbolOutcome& outcome)
{
    const FftCorrelationSeries& fft = outcome.m_fft;
    // Nothing is drawn unless the correlation was both made and marked to be drawn.
    if (!fft.m_made || !fft.m_drawn)
        return;
    const int n = fft.m_points;
    // Each trace gets its own x array, because the graph owns every array it is given.
    graph.AddTrace(n, PhaseAxis(n), CopyOf(fft.m_real, n, "the I/Q rotate graph"), "Real correlation");
    graph.AddTrace(n, PhaseAxis(n), CopyOf(fft.m_imaginary, n, "the I/Q rotate graph"), "Imaginary correlation");
    graph.SetYFormat("%g");
    // One scale covers both traces, taken from the larger of their two largest finite magnitudes.
    const double largest = std::max(LargestMagnitude(fft.m_real, n), LargestMagnitude(fft.m_imaginary, n));
    graph.SetAxisTitles({"Phase per sample", "degrees"}, EngineeringAxis("Correlation", largest));
    graph.SetTitle(
        Formatted("FFT Based correlation length = %d sets = %d, centre rotate degrees =%6.0f expected =%6.0f", n,
                  fft.m_sets, fft.m_degrees, fft.m_expected));
    graph.AddMarker(fft.m_degrees, BLUE, false);
}
