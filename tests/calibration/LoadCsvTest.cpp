/*
 * Checks how LoadCsv parses a curve file. It skips header and empty lines, accepts ";" or "," with
 * spaces around it, and stops at an "end" line. A repeated frequency keeps its last value, and a
 * number that overflows or is not finite is not loaded. Each run ends with a summary of lines
 * loaded and skipped. The Load helper writes the text to a temporary file and seeds the table with
 * a marker point. It returns the count, the console text and the points, so every expectation also
 * shows that a load replaces the old points rather than merging with them.
 */
#include "calibration/CalibrationTable.h"
#include "calibration/CurveText.h"
#include "platform/Trace.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

using std::string_literals::operator""s;

namespace {

struct LoadResult {
    int loaded;
    std::string console;
    std::map<double, double> points;
};

LoadResult Load(const std::string& text)
{
    TempFolder folder;
    const std::string path = folder.Write("curve.csv", text).string();
    CalibrationTable table;
    table.SetPoints({{123.0, 4.0}});
    TraceCapture capture;
    const int loaded = table.LoadCsv(path);
    return {loaded, capture.Text(), table.Points()};
}

} // namespace

TEST(LoadCsv, HeaderDataAndEndReportedLineByLine)
{
    // The header and the blank line are skipped, "1e6;2" and "2e6 , 3" load, and "end" stops the
    // data, so 3e6 never appears.
    const LoadResult result = Load("Frequency;Level\n\n1e6;2\n2e6 , 3\nend\n3e6,4\n");
    EXPECT_EQ(result.loaded, 2);
    EXPECT_EQ(result.console, "Freq = 1000000.000000, Val = 2.000000\n"
                              "Freq = 2000000.000000, Val = 3.000000\n"
                              "lines loaded= 2, lines skipped= 3\n\n");
    EXPECT_EQ(result.points, (std::map<double, double>{{1e6, 2}, {2e6, 3}}));
}

TEST(LoadCsv, MissingFileEmptiesTheTable)
{
    TempFolder folder;
    CalibrationTable table;
    table.SetPoints({{1e6, 1.0}});
    table.Interpolate(2e6);
    TraceCapture capture;
    EXPECT_EQ(table.LoadCsv((folder / "absent.csv").string()), 0);
    EXPECT_EQ(capture.Text(), "lines loaded= 0, lines skipped= 0\n\n");
    EXPECT_TRUE(table.Points().empty());
    EXPECT_EQ(table.Interpolate(2e6), 0.0);
    // A directory path loads nothing either.
    EXPECT_EQ(table.LoadCsv(folder.Path().string()), 0);
}

TEST(LoadCsv, HeaderLimitsDuplicatesAndBadNumbers)
{
    const struct {
        const char* name;
        std::string text;
        int loaded;
        int skipped;
        std::map<double, double> points;
    } cases[] = {
        {"four header lines", "a\nb\nc\nd\n1,2\n", 1, 4, {{1, 2}}},
        {"five header lines", "a\nb\nc\nd\ne\n1,2\n", 0, 5, {}},
        {"no final line end", "1,2\n3,4", 2, 0, {{1, 2}, {3, 4}}},
        {"empty file", "", 0, 0, {}},
        {"repeated frequency keeps the last value", "5,1\n1,0\n5,2\n", 3, 0, {{1, 0}, {5, 2}}},
        {"unsorted", "3,3\n1,1\n2,2\n", 3, 0, {{1, 1}, {2, 2}, {3, 3}}},
        {"CRLF lines", "Freq,dB\r\n1,2\r\n3,4\r\n", 2, 1, {{1, 2}, {3, 4}}},
        {"overflowing number ends the data", "1,2\n1e999,3\n4,5\n", 1, 1, {{1, 2}}},
        {"overflowing value ends the data", "1,2\n3,-1e999\n4,5\n", 1, 1, {{1, 2}}},
        {"nan and inf count as header lines", "nan,1\n2,inf\n1,2\n", 1, 2, {{1, 2}}},
        {"NUL bytes", "\0\0\0\n1,2\n\0"s, 1, 2, {{1, 2}}},
    };
    // Data is expected after up to four header lines but not after five. "nan" and "inf" lines are
    // treated like header lines. Numbers beyond the double range end the data: "1e999" or "-1e999"
    // stops before "4,5".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadResult result = Load(c.text);
        EXPECT_EQ(result.loaded, c.loaded);
        EXPECT_EQ(result.points, c.points);
        // Only the summary is compared, since the per-line reports differ from case to case.
        const std::string summary = "lines loaded= " + std::to_string(c.loaded) + ", lines skipped= " + std::to_string(c.skipped) + "\n\n";
        EXPECT_TRUE(result.console.ends_with(summary)) << result.console;
    }
}

TEST(LoadCsv, LongLinesNeitherOverflowNorMisread)
{
    const size_t max = CurveText::MAX_LINE_LENGTH;
    // A value followed by a megabyte of comment is still a data line.
    LoadResult result = Load("1e6,2" + std::string(1 << 20, 'x') + "\n2e6,3\n");
    EXPECT_EQ(result.points, (std::map<double, double>{{1e6, 2}, {2e6, 3}}));
    // The value runs into the cut: its remaining digits are unknown, so the line is no data.
    result = Load(std::string(max - 5, ' ') + "1e6,2" + "5\n2e6,3\n");
    EXPECT_EQ(result.points, (std::map<double, double>{{2e6, 3}}));
    EXPECT_EQ(result.loaded, 1);
    // A number longer than a double holds.
    result = Load(std::string(3 * max, '9') + ",1\n");
    EXPECT_EQ(result.loaded, 0);
}

TEST(LoadCsv, BinaryJunkGivesOnlyFinitePoints)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        // Digits, signs and separators are common, so some lines do parse.
        const std::string alphabet = "0123456789+-.eE,; \t\n\r\0xn"s;
        std::string text;
        for (int i = 0; i < 20000; ++i)
            text.push_back(seed % 2 ? alphabet[random() % alphabet.size()] : static_cast<char>(random()));
        const LoadResult result = Load(text);
        // Repeated frequencies collapse in the map, so the count may exceed the number of distinct
        // points.
        EXPECT_GE(result.loaded, static_cast<int>(result.points.size()));
        for (const auto& [frequency, value] : result.points) {
            EXPECT_TRUE(std::isfinite(frequency));
            EXPECT_TRUE(std::isfinite(value));
        }
    }
}
