/*
 * Tests BuildFftOfFftGraph, which transforms a channel spectrum again and plots the magnitudes in
 * dB, at most 0. The x axis shows tones per MHz, or tone spacing in Hz in reciprocal mode. The
 * spectra come from silent channels whose spectrum values are then overwritten with a cosine
 * ripple, a constant or zeros. The tests check the point counts and x steps each limit gives, the
 * titles and markers, where the ripple peaks, and that zero magnitudes land on
 * FFT_OF_FFT_FLOOR_DB.
 */
#include "SpectralTestSupport.h"
#include "graphs/Graph.h"
#include "platform/Trace.h"
#include "spectral/ChannelSpectra.h"
#include "plots/FftOfFftGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

namespace {

const std::string TONES_TITLE = "FFT of FFT. X Tones per MHz. VDSL2 is 231.88 tones per MHz (231.88uS iFFT frame)";
const std::string RECIPROCAL_TITLE =
    "FFT of FFT. X axis reciprocal to show tone spacing in Hz. VDSL2 is 4312.5Hz tone spacing";
constexpr Rgb BLUE{0, 0, 255};

// Spectra of `channelCount` channels at 2 MHz with an FFT length of fftLength, whose
// spectrum value i is shape(i).
std::unique_ptr<ChannelSpectra> SpectraShaped(int channelCount, int fftLength, std::function<float(int)> shape)
{
    // The samples are all zero, since the spectrum computed from them is overwritten below.
    const auto channels = MakeChannels(channelCount, 4 * fftLength, 2000000.0, [](int, int32_t) { return 0.0; });
    // Keeps any Trace output made while the spectra are built out of the test's output.
    TraceCapture quiet;
    auto spectra = std::make_unique<ChannelSpectra>(ChannelSpan(channels), channelCount, fftLength, 0.0, false,
                                                    nullptr, nullptr, nullptr);
    for (int i = 0; i < spectra->m_binCount; ++i)
        spectra->m_spectrum[i] = shape(i);
    return spectra;
}

float Ripple(int i)
{
    // Bin i lies at i × 2000000 / 8192 ≈ 244.14 Hz, so a cosine with a 4312.5 Hz period repeats
    // every 17.664 bins.
    return static_cast<float>(1.0 + 0.3 * std::cos(2.0 * std::numbers::pi * i * (2000000.0 / 8192) / 4312.5));
}

void ExpectFiniteAtMostZeroDb(const Graph& graph)
{
    for (int t = 0; t < graph.m_traceCount; ++t)
        for (int i = 0; i < graph.m_traces[t]->m_count; ++i) {
            ASSERT_TRUE(std::isfinite(graph.m_traces[t]->m_y[i])) << i;
            ASSERT_LE(graph.m_traces[t]->m_y[i], 0.0) << i;
            // ASSERT returns at the first bad point, so one fault does not flood the output with
            // failures.
            ASSERT_GE(graph.m_traces[t]->m_y[i], FFT_OF_FFT_FLOOR_DB) << i;
        }
}

double XOfHighestPointAbove(const GraphTrace& trace, double fromX, double toX)
{
    // Returns 0.0 when no point lies in [fromX, toX]. On equal heights the first point wins,
    // because the comparison is strictly greater.
    double bestX = 0.0;
    double bestY = -1e300;
    for (int i = 0; i < trace.m_count; ++i)
        if (trace.m_x[i] >= fromX && trace.m_x[i] <= toX && trace.m_y[i] > bestY) {
            bestY = trace.m_y[i];
            bestX = trace.m_x[i];
        }
    return bestX;
}

} // namespace

TEST(BuildFftOfFftGraph, TonesPerMHzAxisRunsToTheLimitInHalfToneSteps)
{
    struct Case {
        int fftLength;
        int points;
    };
    // 2 MHz, two channels: 0.5 tones per MHz per index, 1000 / 0.5 = 2000 points at most.
    for (const Case& c : {Case{8192, 2000}, Case{1024, 1024}}) {
        const auto spectra = SpectraShaped(2, c.fftLength, Ripple);
        Graph graph;
        // The step is 0.5 for both lengths. With 8192 the 1000 limit stops the axis at 2000
        // points. With 1024 the transform runs out first: 1024 points, the last at 511.5.
        BuildFftOfFftGraph(graph, false, 1000.0, *spectra, 9000.0);
        ASSERT_EQ(graph.m_traceCount, 1);
        const GraphTrace& trace = *graph.m_traces[0];
        ASSERT_EQ(trace.m_count, c.points);
        EXPECT_EQ(trace.m_name, "");
        EXPECT_EQ(trace.m_x[0], 0.0);
        EXPECT_NEAR(trace.m_x[1], 0.5, 1e-12);
        EXPECT_NEAR(trace.m_x[c.points - 1], 0.5 * (c.points - 1), 1e-9);
        EXPECT_LT(trace.m_x[c.points - 1], 1000.0);
        EXPECT_NEAR(trace.m_y[0], 0.0, 1e-5) << "bin 0 holds the sum of the spectrum, the peak";
        EXPECT_EQ(graph.m_title, TONES_TITLE);
        EXPECT_EQ(graph.m_yFormat, "%g dB");
        EXPECT_EQ(graph.m_xFormat, "%g");
        ASSERT_EQ(graph.m_markerCount, 1);
        EXPECT_EQ(graph.m_markerX[0], 231.88);
        EXPECT_EQ(graph.m_markerColour[0], BLUE);
        EXPECT_FALSE(graph.m_markerTickOnly[0]);
        ExpectFiniteAtMostZeroDb(graph);
    }
}

TEST(BuildFftOfFftGraph, ReciprocalAxisStartsAtTheHzLimitAndFalls)
{
    const int n = 8192;
    const auto spectra = SpectraShaped(2, n, Ripple);
    Graph graph;
    BuildFftOfFftGraph(graph, true, 1000.0, *spectra, 9000.0);
    ASSERT_EQ(graph.m_traceCount, 1);
    const GraphTrace& trace = *graph.m_traces[0];
    ASSERT_EQ(trace.m_count, n - 222); // first index trunc(2000000 / 9000) = 222
    // At index k the reciprocal x is 2000000 / k Hz, so x falls as the index rises from 222 to n -
    // 1.
    EXPECT_DOUBLE_EQ(trace.m_x[0], 2000000.0 / 222);
    EXPECT_DOUBLE_EQ(trace.m_x[trace.m_count - 1], 2000000.0 / (n - 1));
    EXPECT_GT(trace.m_x[0], trace.m_x[1]);
    EXPECT_EQ(graph.m_title, RECIPROCAL_TITLE);
    EXPECT_EQ(graph.m_yFormat, "%g dB");
    ASSERT_EQ(graph.m_markerCount, 1);
    EXPECT_EQ(graph.m_markerX[0], 4312.5);
    EXPECT_EQ(graph.m_markerColour[0], BLUE);
    ExpectFiniteAtMostZeroDb(graph);
}

// VDSL2 tones every 4312.5 Hz at 2 MHz: index 8192 / 17.664 = 463.77.
TEST(BuildFftOfFftGraph, AToneSpacingOf4312HzPeaksAtBothMarkers)
{
    // Index 463.77 at 0.5 per index is 231.88 tones per MHz. The search starts at 10 to pass over
    // the bin 0 peak at x 0.
    const auto spectra = SpectraShaped(2, 8192, Ripple);
    Graph tones;
    BuildFftOfFftGraph(tones, false, 1000.0, *spectra, 9000.0);
    const double tonesPeak = XOfHighestPointAbove(*tones.m_traces[0], 10.0, 1000.0);
    EXPECT_GE(tonesPeak, 231.5);
    EXPECT_LE(tonesPeak, 232.0);

    Graph spacing;
    BuildFftOfFftGraph(spacing, true, 1000.0, *spectra, 9000.0);
    // Above 1 kHz: the spectrum is real, so the same peak recurs at index M - 463.77 (259 Hz).
    const double spacingPeak = XOfHighestPointAbove(*spacing.m_traces[0], 1000.0, 8000.0);
    // 2000000 / 463.77 ≈ 4312.5 Hz.
    EXPECT_NEAR(spacingPeak, 4312.5, 10.0);
}

TEST(BuildFftOfFftGraph, OneChannelSpectraHalveTheIndexSpacing)
{
    const auto spectra = SpectraShaped(1, 8192, Ripple); // 4096 bins, G = 0.5
    Graph tones;
    BuildFftOfFftGraph(tones, false, 1000.0, *spectra, 9000.0);
    const GraphTrace& trace = *tones.m_traces[0];
    // With G = 0.5 the step halves to 0.25, so the 1000 limit takes 4000 points.
    EXPECT_EQ(trace.m_count, 4000); // 0.25 tones per MHz per index
    EXPECT_NEAR(trace.m_x[1], 0.25, 1e-12);

    Graph spacing;
    BuildFftOfFftGraph(spacing, true, 1000.0, *spectra, 9000.0);
    EXPECT_EQ(spacing.m_traces[0]->m_count, 4096 - 111); // trunc(2000000 / 9000 * 0.5)
    // The first x is 2000000 / 111, scaled by the same 0.5.
    EXPECT_DOUBLE_EQ(spacing.m_traces[0]->m_x[0], 2000000.0 / 111 * 0.5);
}

TEST(BuildFftOfFftGraph, LimitsAtOrBelowZeroAndLimitsBeyondTheSpectrum)
{
    const int n = 1024;
    const auto spectra = SpectraShaped(2, n, Ripple);
    for (double hzLimit : {0.0, -5.0, 1e12}) { // quotient not a positive index: start at 1
        Graph graph;
        BuildFftOfFftGraph(graph, true, 1000.0, *spectra, hzLimit);
        ASSERT_EQ(graph.m_traceCount, 1) << hzLimit;
        // Starting at index 1 gives n - 1 points, the first at 2000000 / 1 Hz.
        EXPECT_EQ(graph.m_traces[0]->m_count, n - 1) << hzLimit;
        EXPECT_EQ(graph.m_traces[0]->m_x[0], 2000000.0) << hzLimit;
    }
    // A limit at or below sampleRate / M puts the first index at M: nothing at all.
    for (double hzLimit : {2000000.0 / n, 1.0, 1e-300}) {
        Graph graph;
        BuildFftOfFftGraph(graph, true, 1000.0, *spectra, hzLimit);
        // Nothing is set on the graph: it has no trace, title or marker, and its y format stays
        // "%g".
        EXPECT_EQ(graph.m_traceCount, 0) << hzLimit;
        EXPECT_EQ(graph.m_title, "") << hzLimit;
        EXPECT_EQ(graph.m_yFormat, "%g") << hzLimit;
        EXPECT_EQ(graph.m_markerCount, 0) << hzLimit;
    }
    for (double toneLimit : {0.0, -10.0}) { // an empty trace, still titled and marked
        Graph graph;
        BuildFftOfFftGraph(graph, false, toneLimit, *spectra, 9000.0);
        ASSERT_EQ(graph.m_traceCount, 1) << toneLimit;
        EXPECT_EQ(graph.m_traces[0]->m_count, 0) << toneLimit;
        EXPECT_EQ(graph.m_title, TONES_TITLE);
        EXPECT_EQ(graph.m_markerCount, 1);
    }
}

// Magnitudes of exactly 0 (a flat spectrum has nothing but bin 0; silence has nothing at
// all) are drawn on the floor, never as -inf or NaN.
TEST(BuildFftOfFftGraph, ZeroMagnitudesLieOnTheFloor)
{
    // A constant spectrum transforms to bin 0 alone. Every other point lies on the floor, so y
    // spans from the floor to 0 dB.
    const auto flat = SpectraShaped(2, 1024, [](int) { return 2.0f; });
    Graph flatGraph;
    BuildFftOfFftGraph(flatGraph, false, 1000.0, *flat, 9000.0);
    const GraphTrace& flatTrace = *flatGraph.m_traces[0];
    EXPECT_NEAR(flatTrace.m_y[0], 0.0, 1e-5);
    for (int i = 1; i < flatTrace.m_count; ++i)
        ASSERT_EQ(flatTrace.m_y[i], FFT_OF_FFT_FLOOR_DB) << i;
    EXPECT_EQ(flatGraph.m_yMin, FFT_OF_FFT_FLOOR_DB);
    EXPECT_NEAR(flatGraph.m_yMax, 0.0, 1e-5);

    // Silence has no bin 0 peak either. Every point lies on the floor, so yMin equals yMax in both
    // modes.
    const auto silent = SpectraShaped(2, 1024, [](int) { return 0.0f; });
    for (bool reciprocal : {false, true}) {
        Graph graph;
        BuildFftOfFftGraph(graph, reciprocal, 1000.0, *silent, 9000.0);
        ASSERT_EQ(graph.m_traceCount, 1);
        EXPECT_EQ(graph.m_yMin, FFT_OF_FFT_FLOOR_DB);
        EXPECT_EQ(graph.m_yMax, FFT_OF_FFT_FLOOR_DB);
    }
}
