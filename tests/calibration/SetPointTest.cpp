/*
 * Checks how SetPoint edits a curve using m_tolerance. When no existing point lies within the
 * tolerance of the frequency, the new point is inserted. Otherwise the nearby existing points
 * absorb the change (the new value minus the old curve at that frequency), split by distance
 * across the segment. A tolerance of zero or less replaces every point with the new one, and a
 * non-finite frequency or value is ignored. After each edit the curve must read exactly like a
 * fresh table built from the new points.
 */
#include "calibration/CalibrationTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const double FIRST = 1e6;
const double LAST = 2e6;

CalibrationTable TwoPointTable(double tolerance)
{
    CalibrationTable table;
    // The tolerance is set before the points, as the tests need it for each later SetPoint.
    table.m_tolerance = tolerance;
    table.SetPoints({{FIRST, 0.0}, {LAST, 10.0}});
    return table;
}

} // namespace

// With tolerance 100, frequencies 200 Hz from every point insert, while those 50 Hz from one move
// points. For example, at FIRST + 50 the line reads 0.0005, so the change is 6.9995; FIRST takes
// (1e6 − 50)/1e6 of it and LAST takes 50/1e6. A frequency outside the segment moves only the
// nearer end point.
TEST(SetPoint, AddsInOpenSpaceAndMovesNeighboursNearby)
{
    // Shares are the fractions of the change (value − curve at f) each existing point takes.
    const struct {
        const char* name;
        double frequency;
        bool inserts;
        double firstShare;
        double lastShare;
    } cases[] = {
        {"open space between", 1.5e6, true, 0, 0},
        {"open space below", FIRST - 200, true, 0, 0},
        {"open space above", LAST + 200, true, 0, 0},
        {"just above the first point", FIRST + 50, false, (1e6 - 50) / 1e6, 50 / 1e6},
        {"just below the last point", LAST - 50, false, 50 / 1e6, (1e6 - 50) / 1e6},
        {"on the first point", FIRST, false, 1, 0},
        {"just below the first point", FIRST - 50, false, 1, 0},
        {"just beyond the last point", LAST + 50, false, 0, 1},
        {"on the last point", LAST, false, 0, 1},
    };
    const double value = 7.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CalibrationTable table = TwoPointTable(100.0);
        // The change is measured on the curve before the edit.
        const double delta = value - table.Interpolate(c.frequency);
        table.SetPoint(c.frequency, value);
        if (c.inserts) {
            ASSERT_EQ(table.Points().size(), 3u);
            EXPECT_EQ(table.Points().at(c.frequency), value);
            EXPECT_EQ(table.Interpolate(c.frequency), value);
        } else {
            ASSERT_EQ(table.Points().size(), 2u);
        }
        EXPECT_NEAR(table.Points().at(FIRST), 0.0 + c.firstShare * delta, 1e-9);
        EXPECT_NEAR(table.Points().at(LAST), 10.0 + c.lastShare * delta, 1e-9);
        // The curve read afterwards is that of the new points, not a cached old segment.
        CalibrationTable fresh;
        fresh.SetPoints(table.Points());
        for (double f : {FIRST - 1000, FIRST + 50, 1.5e6, LAST - 50, LAST + 1000})
            EXPECT_EQ(table.Interpolate(f), fresh.Interpolate(f)) << f;
    }
}

TEST(SetPoint, ZeroToleranceLeavesOnlyTheNewPoint)
{
    for (double tolerance : {0.0, -5.0}) {
        CalibrationTable table = TwoPointTable(tolerance);
        // The expected single remaining point makes the curve constant, so even 9e9 reads 3.
        table.SetPoint(1.5e6, 3.0);
        ASSERT_EQ(table.Points().size(), 1u) << tolerance;
        EXPECT_EQ(table.Points().at(1.5e6), 3.0);
        EXPECT_EQ(table.Interpolate(9e9), 3.0);
    }
}

TEST(SetPoint, EmptyTableTakesThePoint)
{
    CalibrationTable table;
    table.m_tolerance = 100.0;
    table.SetPoint(5e6, -1.0);
    ASSERT_EQ(table.Points().size(), 1u);
    EXPECT_EQ(table.Points().at(5e6), -1.0);
}

TEST(SetPoint, NonFiniteEditIsIgnored)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double frequency;
        double value;
    } cases[] = {{nan, 1.0}, {inf, 1.0}, {-inf, 1.0}, {1.5e6, nan}, {1.5e6, inf}, {FIRST, -inf}};
    // Each non-finite frequency or value is tried with both tolerances, and the points must equal
    // an unedited table's.
    for (double tolerance : {0.0, 100.0}) {
        for (const auto& c : cases) {
            CalibrationTable table = TwoPointTable(tolerance);
            table.SetPoint(c.frequency, c.value);
            EXPECT_EQ(table.Points(), TwoPointTable(tolerance).Points()) << c.frequency << " " << c.value;
        }
    }
}

TEST(SetPoint, EditThatWouldOverflowLeavesTheValueFinite)
{
    CalibrationTable table;
    table.m_tolerance = 100.0;
    // The change here would be 1.5e308 − (−1.5e308) = 3e308, which exceeds the largest double, yet
    // every stored value must stay finite.
    table.SetPoints({{FIRST, -1.5e308}, {LAST, -1.5e308}});
    table.SetPoint(FIRST + 10, 1.5e308);
    for (const auto& point : table.Points())
        EXPECT_TRUE(std::isfinite(point.second));
}
