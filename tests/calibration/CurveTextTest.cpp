/*
 * Tests the two-column curve text format. ParseLine decides whether one line holds a frequency and
 * value pair and reads them, with a flag for lines cut short. ReadLine splits a file into lines of
 * bounded length for ParseLine. Format writes pairs back one per line.
 */
#include "calibration/CurveText.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using std::string_literals::operator""s;

TEST(CurveText, ParseLineAcceptsDataLinesOnly)
{
    // Each case gives a line, whether it is data and the pair expected if it is. One comma or
    // semicolon may sit among spaces, but two separators or a leading one reject the line. Words
    // after the second number are ignored, and an underflowing exponent reads as 0.
    const struct {
        std::string line;
        bool data;
        double frequency;
        double value;
    } cases[] = {
        {"1.5e6,-3.5", true, 1.5e6, -3.5},
        {"1e6 2", true, 1e6, 2},
        {"1e6;2", true, 1e6, 2},
        {"1e6\t;\t2", true, 1e6, 2},
        {"1e6 , 3", true, 1e6, 3},
        {"  +5,.5 trailing words, 7", true, 5, 0.5},
        {"1e6,2\r", true, 1e6, 2},
        {"1,5", true, 1, 5},
        {"1e-999,4", true, 0, 4},
        {"1e6,,2", false, 0, 0},
        {"1e6,;2", false, 0, 0},
        {"1e6 ; , 2", false, 0, 0},
        {"Frequency;Level", false, 0, 0},
        {"", false, 0, 0},
        {"   ", false, 0, 0},
        {"1e6", false, 0, 0},
        {"1e6,", false, 0, 0},
        {",1e6,2", false, 0, 0},
        {"1e6x2", false, 0, 0},
        {"1e6e5,2", false, 0, 0},
        {"0x10,2", false, 0, 0},
        // Numbers a double cannot hold, and words where numbers belong.
        {"1e999,2", false, 0, 0},
        {"-1e999,2", false, 0, 0},
        {"1e6,1e999", false, 0, 0},
        {"nan,2", false, 0, 0},
        {"1e6,nan", false, 0, 0},
        {"inf,2", false, 0, 0},
        {"1e6,-inf", false, 0, 0},
        {"1e6,\0" "2"s, false, 0, 0},
    };
    for (const auto& c : cases) {
        double frequency = -1;
        double value = -1;
        const bool data = CurveText::ParseLine(c.line, false, frequency, value);
        EXPECT_EQ(data, c.data) << '"' << c.line << '"';
        // Values are compared only when both sides agree the line is data, since a mismatch is
        // already reported above.
        if (data && c.data) {
            EXPECT_EQ(frequency, c.frequency) << c.line;
            EXPECT_EQ(value, c.value) << c.line;
        }
    }
}

TEST(CurveText, TruncatedLineKeepsOnlyValuesEndedBeforeTheCut)
{
    double frequency = 0;
    double value = 0;
    // With the cut flag set, the trailing space still proves the value ended inside the kept text.
    EXPECT_TRUE(CurveText::ParseLine("1e6,2 ", true, frequency, value));
    EXPECT_EQ(value, 2);
    // The kept text ends inside the value: what followed could have been more digits.
    EXPECT_FALSE(CurveText::ParseLine("1e6,2", true, frequency, value));
    EXPECT_TRUE(CurveText::ParseLine("1e6,2", false, frequency, value));
}

TEST(CurveText, ReadLineSplitsLinesAndBoundsTheirLength)
{
    const size_t max = CurveText::MAX_LINE_LENGTH;
    const std::string longLine = "1e6,2" + std::string(3 * max, 'x');
    TempFolder folder;
    // The file holds a CRLF line, an empty line, a line three times the limit, one exactly at the
    // limit, and a last line with no newline.
    const std::string path = folder.Write("lines.txt", "first\r\n\nthird\n" + longLine + "\n" + std::string(max, 'y') + "\nlast").string();
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), &std::fclose);
    ASSERT_TRUE(in);
    const struct {
        std::string text;
        bool truncated;
    } expected[] = {
        {"first\r", false}, {"", false}, {"third", false}, {longLine.substr(0, max), true}, {std::string(max, 'y'), false}, {"last", false},
    };
    std::string line;
    bool truncated = false;
    // Only \n ends a line, so the \r stays. The long line comes back as its first MAX_LINE_LENGTH
    // characters with truncated set, and its rest is skipped. A line of exactly the limit is not
    // marked truncated.
    for (const auto& e : expected) {
        ASSERT_TRUE(CurveText::ReadLine(in.get(), line, truncated));
        EXPECT_EQ(line, e.text);
        EXPECT_EQ(truncated, e.truncated);
    }
    // After the unterminated last line has been returned, the next read reports the end.
    EXPECT_FALSE(CurveText::ReadLine(in.get(), line, truncated));
}

TEST(CurveText, ReadLineEndsAtAReadError)
{
    TempFolder folder;
    // The folder itself is opened as the file, so the first read fails and ReadLine returns false
    // instead of an empty line.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(folder.Path().c_str(), "rb"), &std::fclose);
    ASSERT_TRUE(in);
    std::string line;
    bool truncated = false;
    EXPECT_FALSE(CurveText::ReadLine(in.get(), line, truncated));
}

TEST(CurveText, FormatWritesTenSignificantDigitsLikePrintf)
{
    // Pairs come out sorted by frequency, so 0.5 precedes 1e6, and each number is written with
    // %.10g.
    EXPECT_EQ(CurveText::Format({{1e6, -2.5}, {0.5, 1e-12}}), "0.5,1e-12\n1000000,-2.5\n");
    EXPECT_EQ(CurveText::Format({{1234567890123.0, 0.123456789012}}), "1.23456789e+12,0.123456789\n");
    EXPECT_EQ(CurveText::Format({}), "");

    // Signed zero, rounding at ten digits, the switch to exponent form and denormals are each
    // checked against snprintf's own output.
    const std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 3.14159265358979, 1e10, 12345678901.0, 9999999999.5,
                                        1e-5, 0.0001, 123456.7890123, DBL_MAX, DBL_MIN, 5e-324, -1e300};
    for (double v : values) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.10g,%.10g\n", 7.0, v);
        EXPECT_EQ(CurveText::Format({{7.0, v}}), expected);
    }
}
