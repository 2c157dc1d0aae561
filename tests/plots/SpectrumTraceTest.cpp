/*
 * Checks AddSpectrumTrace, which turns a run of linear spectrum values into one graph trace and
 * returns how many points it kept. Each value is multiplied by a scale, turned into dB as
 * 20·log10, optionally raised by a calibration table, and placed at an x position taken from the
 * placed spectra. The tests cover the trace's name and flags, the low/high window, the floor for
 * values that have no level, and a graph that cannot take another trace.
 */
#include "SpectralTestSupport.h"
#include "calibration/CalibrationTable.h"
#include "graphs/Graph.h"
#include "platform/Trace.h"
#include "plots/SpectrumTrace.h"
#include "spectral/ChannelSpectra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Eight linear values. In every test they land on the x positions 996 to 1003 given by
// PlacedSpectra.
const double VALUES[8] = {1, 2, 3, 4, 5, 6, 7, 8};
// A window wide enough that low and high cut no point.
constexpr double WIDE_LOW = -1e9;
constexpr double WIDE_HIGH = 1e9;

} // namespace

TEST(AddSpectrumTrace, PlacesValuesAcrossTheBandAroundTheCentreInDb)
{
    auto spectra = PlacedSpectra();
    Graph graph;
    // After the values come the trace name, the calibration table, whether to keep calibration
    // flags, a linear scale, the low and high window, and a dB floor set low enough to stay out of
    // the way.
    EXPECT_EQ(AddSpectrumTrace(*spectra, graph, 8, VALUES, "Line 0", nullptr, false, 0.5, WIDE_LOW, WIDE_HIGH, -1000.0), 8);
    ASSERT_EQ(graph.m_traceCount, 1);
    const GraphTrace& trace = *graph.m_traces[0];
    EXPECT_EQ(trace.m_name, "Line 0");
    ASSERT_EQ(trace.m_count, 8);
    EXPECT_EQ(trace.m_altFlags, nullptr);
    for (int j = 0; j < 8; ++j) {
        EXPECT_DOUBLE_EQ(trace.m_x[j], 996.0 + j) << j;
        // With a scale of 0.5, the value 2 gives 20·log10(1) = 0 dB, so the scale is applied
        // before the logarithm.
        EXPECT_DOUBLE_EQ(trace.m_y[j], 20.0 * std::log10(VALUES[j] * 0.5)) << j;
    }
}

TEST(AddSpectrumTrace, KeepsOnlyPointsWithinLowAndHigh)
{
    auto spectra = PlacedSpectra();
    Graph graph;
    // A window of 997.5 to 1000 keeps 998, 999 and 1000, so 3 points are returned and the high
    // edge is inclusive.
    EXPECT_EQ(AddSpectrumTrace(*spectra, graph, 8, VALUES, "", nullptr, false, 1.0, 997.5, 1000.0, -1000.0), 3);
    ASSERT_EQ(graph.m_traceCount, 1);
    EXPECT_EQ(graph.m_traces[0]->m_x[0], 998.0);
    EXPECT_EQ(graph.m_traces[0]->m_x[2], 1000.0);

    Graph nothing;
    // A window that holds no point returns 0 and adds no empty trace.
    EXPECT_EQ(AddSpectrumTrace(*spectra, nothing, 8, VALUES, "", nullptr, false, 1.0, 2000.0, 3000.0, -1000.0), 0);
    EXPECT_EQ(nothing.m_traceCount, 0);
}

// 0 and NaN have no level and sit on the floor; an infinite value cannot be drawn at all.
TEST(AddSpectrumTrace, ValuesWithoutALevelLieOnTheFloorAndNothingInfiniteIsAdded)
{
    auto spectra = PlacedSpectra();
    const double values[4] = {0.0, std::numeric_limits<double>::quiet_NaN(), 1e-30,
                              std::numeric_limits<double>::infinity()};
    Graph graph;
    // 1e-30 gives 20·log10(1e-30) = −600 dB, which is below the −120 floor and is raised to it.
    // The infinity is dropped, leaving 3 of the 4 values.
    EXPECT_EQ(AddSpectrumTrace(*spectra, graph, 4, values, "", nullptr, false, 1.0, WIDE_LOW, WIDE_HIGH, -120.0), 3);
    ASSERT_EQ(graph.m_traceCount, 1);
    const GraphTrace& trace = *graph.m_traces[0];
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(trace.m_y[j], -120.0) << j;
    // The graph's y maximum follows the added points, so here it is the floor itself.
    EXPECT_EQ(graph.m_yMax, -120.0);
}

TEST(AddSpectrumTrace, AddsTheCalibrationAndFlagsEveryCalibrationPoint)
{
    auto spectra = PlacedSpectra();
    CalibrationTable calibration;
    // 1000e3 exactly at a point's frequency: counts as passed
    calibration.SetPoints({{997.5e3, 3.0}, {1000e3, 3.0}, {1002.5e3, 3.0}});
    Graph graph;
    EXPECT_EQ(AddSpectrumTrace(*spectra, graph, 8, VALUES, "", &calibration, true, 1.0, WIDE_LOW, WIDE_HIGH, -1000.0), 8);
    const GraphTrace& trace = *graph.m_traces[0];
    ASSERT_NE(trace.m_altFlags, nullptr);
    // The three calibration points give exactly three flagged points: 998, 999 and 1003.
    const uint8_t flags[8] = {0, 0, 1, 1, 0, 0, 0, 1}; // 996 ... 1003 kHz
    for (int j = 0; j < 8; ++j) {
        EXPECT_EQ(trace.m_altFlags[j], flags[j]) << j;
        // Every calibration point holds 3.0, so each level is the plain dB value plus 3.
        EXPECT_NEAR(trace.m_y[j], 20.0 * std::log10(VALUES[j]) + 3.0, 1e-9) << j;
    }

    Graph plain;
    // Asking for flags without a table still allocates them, and all of them are zero.
    AddSpectrumTrace(*spectra, plain, 8, VALUES, "", nullptr, true, 1.0, WIDE_LOW, WIDE_HIGH, -1000.0);
    ASSERT_NE(plain.m_traces[0]->m_altFlags, nullptr);
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ(plain.m_traces[0]->m_altFlags[j], 0) << j;
}

TEST(AddSpectrumTrace, AFullGraphDropsTheTraceButThePointsAreCounted)
{
    auto spectra = PlacedSpectra();
    Graph graph;
    for (int i = 0; i < Graph::MAX_TRACES; ++i)
        graph.AddTrace(0, std::make_unique<double[]>(0), std::make_unique<double[]>(0), "");
    // With every trace slot taken the trace is not added, yet the return still counts the 8 points
    // that fell in the window.
    EXPECT_EQ(AddSpectrumTrace(*spectra, graph, 8, VALUES, "late", nullptr, false, 1.0, WIDE_LOW, WIDE_HIGH, -1000.0), 8);
    EXPECT_EQ(graph.m_traceCount, Graph::MAX_TRACES);
}
