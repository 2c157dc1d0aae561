/*
 * Checks the table's state handling: the empty start, copying and moving, how SetRecording splits
 * a file name and full path into m_targetName and m_folder, value offsets, removing all points,
 * and RemoveNearestPoint. The recurring theme is the cached interpolation segment. PrimedTable
 * leaves the cache pointing past the last point, and each copy, move, offset or removal must be
 * followed by readings that match the table's current points.
 */
#include "calibration/CalibrationTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

namespace {

CalibrationTable SourceTable()
{
    CalibrationTable table;
    table.m_tolerance = 250.0;
    table.SetPoints({{1e6, 1.0}, {2e6, 3.0}, {3e6, 2.0}});
    table.m_targetName = "rec1";
    table.m_folder = "/data/recordings/";
    return table;
}

void ExpectSameContents(const CalibrationTable& actual, const CalibrationTable& expected)
{
    EXPECT_EQ(actual.m_tolerance, expected.m_tolerance);
    EXPECT_EQ(actual.Points(), expected.Points());
    EXPECT_EQ(actual.m_targetName, expected.m_targetName);
    EXPECT_EQ(actual.m_folder, expected.m_folder);
}

// A table whose cache holds the segment beyond its last point (the map's end position,
// which survives an assignment of the map).
CalibrationTable PrimedTable()
{
    CalibrationTable table;
    table.SetPoints({{5e6, 40.0}, {6e6, 50.0}});
    // Slope 10 per 1e6 Hz continues past 6e6, so 7e6 reads 60.
    EXPECT_NEAR(table.Interpolate(7e6), 60.0, 1e-9);
    return table;
}

} // namespace

TEST(CalibrationTable, StartsEmptyWithoutRecording)
{
    CalibrationTable table;
    EXPECT_EQ(table.m_tolerance, 0.0);
    EXPECT_TRUE(table.Points().empty());
    EXPECT_TRUE(table.m_targetName.empty());
    EXPECT_TRUE(table.m_folder.empty());
}

TEST(CalibrationTable, CopiesAndMovesCarryCurveAndRecordingButNoCache)
{
    const CalibrationTable reference = SourceTable();
    // Taken from an unprimed table, so it is the reading the current points must give.
    const double expectedBeyond = SourceTable().Interpolate(7e6);

    CalibrationTable assigned = PrimedTable();
    CalibrationTable source = SourceTable();
    // The source's own cache is primed as well, so the copy cannot pick up that cached segment
    // either.
    source.Interpolate(7e6);
    assigned = source;
    ExpectSameContents(assigned, reference);
    // The target's old cache referred to its previous points; this reading must come from the
    // assigned points.
    EXPECT_EQ(assigned.Interpolate(7e6), expectedBeyond);

    CalibrationTable moveAssigned = PrimedTable();
    moveAssigned = std::move(source);
    ExpectSameContents(moveAssigned, reference);
    EXPECT_EQ(moveAssigned.Interpolate(7e6), expectedBeyond);

    CalibrationTable primed = SourceTable();
    primed.Interpolate(7e6);
    const CalibrationTable copied(primed);
    ExpectSameContents(copied, reference);
    CalibrationTable moved(std::move(primed));
    ExpectSameContents(moved, reference);
    EXPECT_EQ(moved.Interpolate(7e6), expectedBeyond);

    CalibrationTable& self = assigned;
    // Self-assignment through a reference must leave every field as it was.
    assigned = self;
    ExpectSameContents(assigned, reference);
}

TEST(CalibrationTable, SetRecordingTakesNameAndFolder)
{
    const struct {
        const char* fileName;
        const char* fullPath;
        const char* name;
        const char* folder;
    } cases[] = {
        {"rec1.wav", "/data/rec1.wav", "rec1", "/data/"},
        {"my rec.2.wav", "/data/sub dir/my rec.2.wav", "my rec.2", "/data/sub dir/"},
        {"rec1.wav", "/rec1.wav", "rec1", "/"},
        {"abc", "/data/abc", "", "/data/"},
        {".wav", "/data/.wav", "", "/data/"},
        // No folder we can trust: the table then neither searches, loads nor saves.
        {"rec1.wav", "rec1.wav", "rec1", ""},
        {"rec1.wav", "/data/xrec1.wav", "rec1", ""},
        {"rec1.wav", "/data/rec2.wav", "rec1", ""},
        {"rec1.wav", "c1.wav", "rec1", ""},
        {"sub/rec1.wav", "/data/sub/rec1.wav", "sub/rec1", ""},
        {"", "/data/rec1.wav", "", ""},
    };
    // The cases expect the name to be the file name minus ".wav", and ".wav" or a missing
    // extension gives an empty name. The folder is the full path minus the file name, and only
    // when a separator precedes it ("/data/xrec1.wav" gives none). A file name with its own folder
    // part gets no folder.
    for (const auto& c : cases) {
        CalibrationTable table;
        // A stale folder, so each case shows that SetRecording overwrites or clears it instead of
        // keeping it.
        table.m_folder = "/previous/";
        table.SetRecording(c.fileName, c.fullPath);
        EXPECT_EQ(table.m_targetName, c.name) << c.fullPath;
        EXPECT_EQ(table.m_folder, c.folder) << c.fullPath;
    }
}

TEST(CalibrationTable, OffsetAndRemovalReachTheNextInterpolation)
{
    CalibrationTable table = SourceTable();
    const double before = table.Interpolate(1.5e6);
    table.OffsetValues(-2.5);
    // Offsetting every value shifts the whole curve by the same amount: 3 becomes 0.5 at 2e6.
    EXPECT_NEAR(table.Interpolate(1.5e6), before - 2.5, 1e-12);
    EXPECT_EQ(table.Points().at(2e6), 0.5);
    table.RemoveAllPoints();
    EXPECT_EQ(table.Interpolate(1.5e6), 0.0);
}

// Ctrl-click on the curve: the point nearest the frequency goes when it lies within the
// tolerance (either side, the nearer of two neighbours), and the curve is drawn from what is
// left, not from a cached segment.
TEST(CalibrationTable, RemoveNearestPointTakesTheNearerPointWithinTheTolerance)
{
    struct Case {
        double f, tol;
        std::map<double, double> left;
    };
    const std::map<double, double> all = {{1e6, 1.0}, {2e6, 3.0}, {3e6, 2.0}};
    // Distances equal to the tolerance remove, as 0.9e6 is exactly 1e5 from 1e6. Of two neighbours
    // the nearer goes: 1.4e6 removes 1e6 and 1.6e6 removes 2e6. Zero tolerance removes only an
    // exact hit, and at 1.5e6 both neighbours are 5e5 away, beyond 4e5, so nothing goes.
    for (const Case& c : {Case{0.9e6, 0.1e6, {{2e6, 3.0}, {3e6, 2.0}}}, Case{0.8e6, 0.1e6, all},
                          Case{3.05e6, 0.1e6, {{1e6, 1.0}, {2e6, 3.0}}}, Case{3.2e6, 0.1e6, all},
                          Case{1.4e6, 0.5e6, {{2e6, 3.0}, {3e6, 2.0}}}, Case{1.6e6, 0.5e6, {{1e6, 1.0}, {3e6, 2.0}}},
                          Case{2e6, 0.0, {{1e6, 1.0}, {3e6, 2.0}}}, Case{1.5e6, 0.4e6, all}}) {
        SCOPED_TRACE(c.f);
        CalibrationTable table;
        table.SetPoints(all);
        EXPECT_TRUE(std::isfinite(table.Interpolate(2.5e6))); // caches the segment about to change
        table.RemoveNearestPoint(c.f, c.tol);
        EXPECT_EQ(table.Points(), c.left);
        CalibrationTable fresh;
        fresh.SetPoints(c.left);
        EXPECT_EQ(table.Interpolate(2.5e6), fresh.Interpolate(2.5e6));
    }
}
