/*
 * Checks two ChannelSpectra operations on hand-placed spectra. AddSpectrumTrace turns a row of
 * linear values into one graph trace of dB levels at display-unit frequencies and returns how many
 * points it placed. NotchCompensation returns per-point gains worked out from the bins the display
 * mask keeps. Each test builds fresh spectra, sets the public fields it needs (m_displayUnit,
 * m_displayMask) and reads the graph's or the gain array's contents directly.
 */
#include "SpectralTestSupport.h"
#include "calibration/CalibrationTable.h"
#include "graphs/Graph.h"
#include "platform/Trace.h"
#include "spectral/ChannelSpectra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Spectra whose placement figures are set by hand: 8000 Hz wide around 1 MHz, shown in kHz,
// so value j of 8 lies at 996 + j kHz.
std::unique_ptr<ChannelSpectra> PlacedSpectra(int fftLength = 64)
{
    // Two channels of 4 * fftLength samples (256 by default) at 8000 Hz, sample i holding i % 7.
    const auto channels = MakeChannels(2, 4 * fftLength, 8000.0, [](int, int32_t i) { return i % 7; });
    TraceCapture quiet;
    auto spectra = std::make_unique<ChannelSpectra>(ChannelSpan(channels), 2, fftLength, 1e6, false, nullptr,
                                                    nullptr, nullptr);
    // Frequencies are divided by 1000 for display, so trace x values come out in kHz: the eight
    // values run from 996 to 1003.
    spectra->m_displayUnit = 1000.0;
    return spectra;
}

const double VALUES[8] = {1, 2, 3, 4, 5, 6, 7, 8};
constexpr double WIDE_LOW = -1e9;
constexpr double WIDE_HIGH = 1e9;

} // namespace

TEST(AddSpectrumTrace, PlacesValuesAcrossTheBandAroundTheCentreInDb)
{
    auto spectra = PlacedSpectra();
    Graph graph;
    // Scale 0.5 multiplies each value before the dB conversion, so value 2 gives 20 log10(1) = 0
    // dB. The floor of -1000 dB lies below every level here, so no point is raised to it.
    EXPECT_EQ(spectra->AddSpectrumTrace(graph, 8, VALUES, "Line 0", nullptr, false, 0.5, WIDE_LOW, WIDE_HIGH, -1000.0), 8);
    ASSERT_EQ(graph.m_traceCount, 1);
    const GraphTrace& trace = *graph.m_traces[0];
    EXPECT_EQ(trace.m_name, "Line 0");
    ASSERT_EQ(trace.m_count, 8);
    EXPECT_EQ(trace.m_altFlags, nullptr);
    for (int j = 0; j < 8; ++j) {
        EXPECT_DOUBLE_EQ(trace.m_x[j], 996.0 + j) << j;
        EXPECT_DOUBLE_EQ(trace.m_y[j], 20.0 * std::log10(VALUES[j] * 0.5)) << j;
    }
}

TEST(AddSpectrumTrace, KeepsOnlyPointsWithinLowAndHigh)
{
    auto spectra = PlacedSpectra();
    Graph graph;
    // Low 997.5 and high 1000 keep 998, 999 and 1000 kHz, so a point exactly on the high edge is
    // kept, while 997 falls below low.
    EXPECT_EQ(spectra->AddSpectrumTrace(graph, 8, VALUES, "", nullptr, false, 1.0, 997.5, 1000.0, -1000.0), 3);
    ASSERT_EQ(graph.m_traceCount, 1);
    EXPECT_EQ(graph.m_traces[0]->m_x[0], 998.0);
    EXPECT_EQ(graph.m_traces[0]->m_x[2], 1000.0);

    Graph nothing;
    // No point lies in 2000 to 3000 kHz: zero comes back and no empty trace is added.
    EXPECT_EQ(spectra->AddSpectrumTrace(nothing, 8, VALUES, "", nullptr, false, 1.0, 2000.0, 3000.0, -1000.0), 0);
    EXPECT_EQ(nothing.m_traceCount, 0);
}

// 0 and NaN have no level and sit on the floor; an infinite value cannot be drawn at all.
TEST(AddSpectrumTrace, ValuesWithoutALevelLieOnTheFloorAndNothingInfiniteIsAdded)
{
    auto spectra = PlacedSpectra();
    const double values[4] = {0.0, std::numeric_limits<double>::quiet_NaN(), 1e-30,
                              std::numeric_limits<double>::infinity()};
    Graph graph;
    // The infinite fourth value is dropped, so 3 points come back. 1e-30 would be -600 dB, below
    // the -120 floor, so it is raised to the floor like 0 and NaN.
    EXPECT_EQ(spectra->AddSpectrumTrace(graph, 4, values, "", nullptr, false, 1.0, WIDE_LOW, WIDE_HIGH, -120.0), 3);
    ASSERT_EQ(graph.m_traceCount, 1);
    const GraphTrace& trace = *graph.m_traces[0];
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(trace.m_y[j], -120.0) << j;
    // With every point on the floor, the graph's top also stays at -120.
    EXPECT_EQ(graph.m_yMax, -120.0);
}

TEST(AddSpectrumTrace, AddsTheCalibrationAndFlagsEveryCalibrationPoint)
{
    auto spectra = PlacedSpectra();
    CalibrationTable calibration;
    // A flat 3 dB table, so every level comes out 3 dB above its plain 20 log10 value.
    calibration.m_points[997.5e3] = 3.0;
    calibration.m_points[1000e3] = 3.0; // exactly at a point's frequency: counts as passed
    calibration.m_points[1002.5e3] = 3.0;
    Graph graph;
    EXPECT_EQ(spectra->AddSpectrumTrace(graph, 8, VALUES, "", &calibration, true, 1.0, WIDE_LOW, WIDE_HIGH, -1000.0), 8);
    const GraphTrace& trace = *graph.m_traces[0];
    ASSERT_NE(trace.m_altFlags, nullptr);
    const uint8_t flags[8] = {0, 0, 1, 1, 0, 0, 0, 1}; // 996 ... 1003 kHz
    for (int j = 0; j < 8; ++j) {
        EXPECT_EQ(trace.m_altFlags[j], flags[j]) << j;
        EXPECT_NEAR(trace.m_y[j], 20.0 * std::log10(VALUES[j]) + 3.0, 1e-9) << j;
    }

    Graph plain;
    // Asking for flags without a table still allocates the flag array, with no point flagged.
    spectra->AddSpectrumTrace(plain, 8, VALUES, "", nullptr, true, 1.0, WIDE_LOW, WIDE_HIGH, -1000.0);
    ASSERT_NE(plain.m_traces[0]->m_altFlags, nullptr);
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ(plain.m_traces[0]->m_altFlags[j], 0) << j;
}

TEST(AddSpectrumTrace, AFullGraphDropsTheTraceButThePointsAreCounted)
{
    auto spectra = PlacedSpectra();
    Graph graph;
    // Fill all MAX_TRACES slots with empty traces first.
    for (int i = 0; i < Graph::MAX_TRACES; ++i)
        graph.AddTrace(0, std::make_unique<double[]>(0), std::make_unique<double[]>(0), "");
    // The 8 points are still counted and returned, although the graph has no room left for the
    // trace.
    EXPECT_EQ(spectra->AddSpectrumTrace(graph, 8, VALUES, "late", nullptr, false, 1.0, WIDE_LOW, WIDE_HIGH, -1000.0), 8);
    EXPECT_EQ(graph.m_traceCount, Graph::MAX_TRACES);
}

TEST(NotchCompensation, IsAllOnesWithoutAMaskOrWithAtLeastOnePointPerBin)
{
    auto spectra = PlacedSpectra(64);
    // With no display mask set, every gain is exactly 1.
    auto gains = spectra->NotchCompensation(16);
    for (int j = 0; j < 16; ++j)
        EXPECT_EQ(gains[j], 1.0f) << j;

    // make_unique<float[]> zero-fills, so every one of the 64 bins is masked out.
    spectra->m_displayMask = std::make_unique<float[]>(64); // all notched
    // With at least as many points as bins (64 or 100 against 64), even a fully notched mask
    // leaves every gain at 1.
    for (int count : {64, 100}) {
        gains = spectra->NotchCompensation(count);
        for (int j = 0; j < count; ++j)
            ASSERT_EQ(gains[j], 1.0f) << count << " points, " << j;
    }
    // Zero points still return a non-null array.
    EXPECT_NE(spectra->NotchCompensation(0), nullptr);
}

TEST(NotchCompensation, AMaskOfOnesGivesExactlyOne)
{
    auto spectra = PlacedSpectra(64);
    spectra->m_displayMask = std::make_unique<float[]>(64);
    std::fill_n(spectra->m_displayMask.get(), 64, 1.0f);
    // Counts from 1 up to bins - 1 with nothing notched: no point is raised.
    for (int count : {1, 3, 16, 63}) {
        const auto gains = spectra->NotchCompensation(count);
        for (int j = 0; j < count; ++j)
            ASSERT_EQ(gains[j], 1.0f) << count << " points, " << j;
    }
}

// 64 bins, 16 points: point j gathers bins 4j - 8 ... 4j + 8 (wrapping round), tapered.
TEST(NotchCompensation, RaisesPointsWhoseNeighbourhoodLostBinsAndNoOthers)
{
    auto spectra = PlacedSpectra(64);
    spectra->m_displayMask = std::make_unique<float[]>(64);
    std::fill_n(spectra->m_displayMask.get(), 64, 1.0f);
    // Point 8 centres on bin 32 and gathers 24 to 40, losing bins 31 and 32 at its middle. Points
    // 7 (20 to 36) and 9 (28 to 44) lose the same bins off-centre. Point 0 gathers 56 to 63 and 0
    // to 8, and point 15 gathers 52 to 63 and 0 to 4, so both of them lose 62 and 63.
    for (int bin : {31, 32, 62, 63})
        spectra->m_displayMask[bin] = 0.0f;
    const auto gains = spectra->NotchCompensation(16);
    EXPECT_GT(gains[8], gains[7]) << "the point on the notch loses the most";
    EXPECT_GT(gains[7], 1.0f);
    EXPECT_GT(gains[9], 1.0f);
    EXPECT_GT(gains[0], 1.0f) << "bins 62 and 63 are next to bin 0";
    EXPECT_GT(gains[15], 1.0f);
    // Point 2 gathers 0 to 16, point 5 gathers 12 to 28, point 11 gathers 36 to 52 and point 13
    // gathers 44 to 60, so none of them touches a notched bin.
    for (int j : {2, 3, 4, 5, 11, 12, 13})
        EXPECT_EQ(gains[j], 1.0f) << j;
}

// A neighbourhood without (almost) any bin left keeps gain 1: nothing measured is left to raise.
TEST(NotchCompensation, AnAllNotchedNeighbourhoodKeepsGainOne)
{
    auto spectra = PlacedSpectra(64);
    spectra->m_displayMask = std::make_unique<float[]>(64);
    std::fill_n(spectra->m_displayMask.get(), 64, 1.0f);
    // With bins 16 to 48 notched, point 8 gathers 24 to 40, all gone, so it stays at 1. Point 4
    // gathers 8 to 24 and keeps bins 8 to 15, about half.
    for (int bin = 16; bin <= 48; ++bin)
        spectra->m_displayMask[bin] = 0.0f;
    const auto gains = spectra->NotchCompensation(16);
    EXPECT_EQ(gains[8], 1.0f);
    EXPECT_GT(gains[4], 1.0f) << "half its neighbourhood is left and is raised";
    // Every gain must be finite, including the one whose neighbourhood is wholly notched.
    for (int j = 0; j < 16; ++j)
        EXPECT_TRUE(std::isfinite(gains[j])) << j;
}
