/*
 * Checks Interpolate as a cubic Hermite curve. The curve passes through every point, takes the
 * average of the two neighbouring chords as its slope at inner points, and continues the end
 * chords in straight lines beyond the ends. Empty and one-point tables read zero and a constant. A
 * table read in any order must match a fresh table bit for bit, so the segment it caches never
 * shows in results. The last tests feed non-finite frequencies and near-degenerate tables and
 * require finite results.
 */
#include "calibration/CalibrationTable.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace {

CalibrationTable MakeTable(const std::map<double, double>& points)
{
    CalibrationTable table;
    table.SetPoints(points);
    return table;
}

// Slope of the curve just left or right of f, by a one-sided difference.
double SlopeLeftOf(CalibrationTable& table, double f, double step)
{
    // One-sided differences over a 1 Hz step. The cubic's curvature adds an error of order step
    // times curvature, hence the relative tolerance in the checks.
    return (table.Interpolate(f) - table.Interpolate(f - step)) / step;
}

double SlopeRightOf(CalibrationTable& table, double f, double step)
{
    return (table.Interpolate(f + step) - table.Interpolate(f)) / step;
}

} // namespace

TEST(Interpolate, EmptyTableReadsZeroEverywhere)
{
    CalibrationTable table;
    for (double f : {-1e6, 0.0, 1.0, 1e9})
        EXPECT_EQ(table.Interpolate(f), 0.0) << f;
}

TEST(Interpolate, OnePointTableIsConstant)
{
    CalibrationTable table = MakeTable({{1e6, -3.5}});
    for (double f : {-1e12, 0.0, 999999.0, 1e6, 1000001.0, 1e12})
        EXPECT_EQ(table.Interpolate(f), -3.5) << f;
}

TEST(Interpolate, TwoPointTableIsOneStraightLineBetweenAndBeyond)
{
    // Both end slopes equal the one chord (2e-6 per Hz), so the curve is a single line. At 0 Hz it
    // reads 2 − 1e6·2e-6 = 0, and at 5e6 Hz it reads 6 + 2e6·2e-6 = 10.
    CalibrationTable table = MakeTable({{1e6, 2.0}, {3e6, 6.0}});
    const struct {
        double frequency;
        double expected;
    } cases[] = {
        {1e6, 2.0}, {3e6, 6.0}, {2e6, 4.0}, {1.5e6, 3.0}, {2.75e6, 5.5}, // between
        {0.0, 0.0}, {-1e6, -2.0}, {5e6, 10.0}, {4e6, 8.0},              // beyond
    };
    for (const auto& c : cases)
        EXPECT_NEAR(table.Interpolate(c.frequency), c.expected, 1e-9) << c.frequency;
}

TEST(Interpolate, PeakTableContinuesEndSlopesAndIsSymmetric)
{
    CalibrationTable table = MakeTable({{1e6, 0.0}, {2e6, 10.0}, {3e6, 0.0}});
    EXPECT_EQ(table.Interpolate(2e6), 10.0);
    EXPECT_EQ(table.Interpolate(1e6), 0.0);
    EXPECT_EQ(table.Interpolate(3e6), 0.0);
    // Beyond the ends the curve continues the end chords: from (3e6, 0) with slope −1e-5 per Hz,
    // 1e6 further gives −10, and the left side mirrors this.
    EXPECT_NEAR(table.Interpolate(4e6), -10.0, 1e-9);
    EXPECT_NEAR(table.Interpolate(0.0), -10.0, 1e-9);
    // Midway between 1e6 (slope 1e-5 dB/Hz) and 2e6 (slope 0, the average of the chords
    // 1e-5 and -1e-5), the Hermite basis gives 0.5·0 + 0.125·h·1e-5 + 0.5·10 − 0.125·h·0.
    EXPECT_NEAR(table.Interpolate(1.5e6), 6.25, 1e-9);
    // The peak table is mirror-symmetric about 2e6, so this equals the 1.5e6 reading.
    EXPECT_NEAR(table.Interpolate(2.5e6), 6.25, 1e-9);
}

TEST(Interpolate, CurvePassesItsPointsWithChordAverageSlopes)
{
    const std::map<double, double> points = {{1e6, 1.0}, {1.3e6, 4.0}, {2e6, -2.0}, {2.1e6, 0.5}, {4e6, 3.0}};
    CalibrationTable table = MakeTable(points);
    std::vector<std::pair<double, double>> p(points.begin(), points.end());
    // Slope of the straight line from point i to point i+1.
    const auto chord = [&](size_t i) { return (p[i + 1].second - p[i].second) / (p[i + 1].first - p[i].first); };
    const double step = 1.0;
    for (size_t i = 0; i < p.size(); ++i) {
        const double key = p[i].first;
        SCOPED_TRACE(key);
        EXPECT_EQ(table.Interpolate(key), p[i].second);
        // Approaching a point from 1e-3 Hz below must give nearly its value, so the segments join
        // without a jump.
        EXPECT_NEAR(table.Interpolate(key - 1e-3), p[i].second, 1e-6);
        // Inner points: both sides leave with the average of the two chords; the end
        // points continue their only chord outwards.
        const double expected = i == 0 ? chord(0) : i + 1 == p.size() ? chord(i - 1) : 0.5 * (chord(i - 1) + chord(i));
        // A relative tolerance of 1e-4 plus a tiny absolute term, so that near-zero slopes still
        // compare.
        EXPECT_NEAR(SlopeLeftOf(table, key, step), expected, 1e-4 * std::fabs(expected) + 1e-9);
        EXPECT_NEAR(SlopeRightOf(table, key, step), expected, 1e-4 * std::fabs(expected) + 1e-9);
    }
}

TEST(Interpolate, CachedSweepsMatchFreshTables)
{
    const std::map<double, double> points = {{1e6, 1.0}, {1.3e6, 4.0}, {2e6, -2.0}, {4e6, 3.0}};
    CalibrationTable swept = MakeTable(points);
    std::vector<double> frequencies;
    // The 12345 Hz steps from 0 to 5e6 cover the region below the first point, every segment and
    // the region above the last.
    for (double f = 0.0; f <= 5e6; f += 12345.0)
        frequencies.push_back(f);
    // Ascending (the usual caller), then descending, then jumping between segments.
    std::vector<double> order = frequencies;
    order.insert(order.end(), frequencies.rbegin(), frequencies.rend());
    // Multiplying the index by 37 modulo the count jumps back and forth across segments, so the
    // cache keeps missing.
    for (size_t i = 0; i < frequencies.size(); i += 7)
        order.push_back(frequencies[(i * 37) % frequencies.size()]);
    for (double f : order) {
        // A fresh table has no cached segment, so it is the reference; exact equality requires the
        // cached path to give identical bits.
        CalibrationTable fresh = MakeTable(points);
        EXPECT_EQ(swept.Interpolate(f), fresh.Interpolate(f)) << f;
    }
}

TEST(Interpolate, NonFiniteFrequencyReadsZero)
{
    CalibrationTable table = MakeTable({{1e6, 5.0}, {2e6, 7.0}});
    for (double f : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
        EXPECT_EQ(table.Interpolate(f), 0.0);
    // After non-finite reads the table still works: halfway along the line from 5 to 7 reads 6.
    EXPECT_NEAR(table.Interpolate(1.5e6), 6.0, 1e-9);
}

TEST(Interpolate, DegenerateTablesNeverGiveNanOrInfinity)
{
    // The next double above 1e6, so this segment is one unit in the last place wide.
    const double close = std::nextafter(1e6, 2e6);
    const struct {
        const char* name;
        std::map<double, double> points;
    } cases[] = {
        {"adjacent doubles", {{1e6, 0.0}, {close, 10.0}}},
        {"adjacent doubles with a far neighbour", {{1e6, 0.0}, {close, 10.0}, {2e6, 0.0}}},
        {"keys so small that h cubed underflows", {{1e-300, 0.0}, {2e-300, 10.0}, {3e-300, 0.0}}},
        {"denormal spacing", {{0.0, 0.0}, {5e-324, 10.0}, {1.0, 0.0}}},
        {"values near the limit", {{1e6, 1e308}, {2e6, -1e308}, {3e6, 1e308}}},
        {"keys near the limit", {{-1.7e308, 0.0}, {0.0, 1.0}, {1.7e308, 10.0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CalibrationTable table = MakeTable(c.points);
        std::vector<double> probes = {0.0, 1.0, -1e300, 1e300, -DBL_MAX, DBL_MAX, 1.5e6};
        // The first midpoint equals the first key. Each midpoint is formed as half plus half so
        // that keys near ±1.7e308 do not overflow the sum.
        double previous = c.points.begin()->first;
        for (const auto& [key, value] : c.points) {
            probes.push_back(key);
            probes.push_back(previous / 2 + key / 2);
            previous = key;
            // Each stored point reads back exactly, even in degenerate tables.
            EXPECT_EQ(table.Interpolate(key), value);
        }
        for (double f : probes)
            EXPECT_TRUE(std::isfinite(table.Interpolate(f))) << f;
        // Inside a segment whose cubic breaks down the curve stays between its ends.
        if (c.points.begin()->first == 1e-300) {
            EXPECT_GE(table.Interpolate(1.5e-300), 0.0);
            EXPECT_LE(table.Interpolate(1.5e-300), 10.0);
        }
    }
}
