/*
 * Checks AxisUnit against a table of tick-label formats and the unit each must give, including
 * empty, conversion-free and padded formats.
 */
#include "export/GraphCsv.h"

#include <gtest/gtest.h>

TEST(AxisUnit, ComesFromTheTickLabelFormat)
{
    struct Case { const char* format; const char* unit; };
    const Case cases[] = {
        {"%g dB", "dB"}, {"%g%%", "%"}, {"%g K", "kHz"}, {"%g M", "MHz"}, {"%g", ""},
        {"%.1f ppm", "ppm"}, {"", ""},  {"no conversion", ""}, {"%g  dB  ", "dB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AxisUnit(c.format), c.unit) << c.format;
}
