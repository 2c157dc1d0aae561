#include "SymbolTestSupport.h"

#include "platform/Trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

TEST(NoiseFigures, ShareRatioAndDecibels)
{
    struct Case {
        double peak;
        double all;
        const char* console;
        std::optional<double> relativePercent;
        double db;
        NoiseRatioLimit limit;
    };
    for (const Case& c : {
             Case{3, 6,
                  "rms at ce peak=3.000000, rms all=6.000000, rms ratio = 0.500000\n"
                  "xDSL noise is 25.0% of the total signal power\n"
                  "xDSL noise is 33.3% relative to the non xDSL signals\n"
                  "xDSL noise is -4.8 dB relative to all non xDSL signals\n\n",
                  100.0 / 3, 10 * std::log10(1.0 / 3), NoiseRatioLimit::None},
             // Pure xDSL: the rest is a measurement residue, the ratio unmeasurably large.
             Case{10, 10.001,
                  "rms at ce peak=10.000000, rms all=10.001000, rms ratio = 0.999900\n"
                  "xDSL noise is 100.0% of the total signal power\n"
                  "xDSL noise is 499975.0% relative to the non xDSL signals\n"
                  "nonDSL power is over 25dB / unmeasurable\n"
                  "xDSL noise is 25.0 dB relative to all non xDSL signals\n\n",
                  100.0 / (10.001 * 10.001 - 100.0) * 100, 25, NoiseRatioLimit::OverRange},
             // The plateau above the total: negative rest.
             Case{11, 10,
                  "rms at ce peak=11.000000, rms all=10.000000, rms ratio = 1.100000\n"
                  "xDSL noise is 121.0% of the total signal power\n"
                  "xDSL noise is -576.2% relative to the non xDSL signals\n"
                  "nonDSL power is negative! (Small positive + measurement error?)\n"
                  "xDSL noise is 26.0 dB relative to all non xDSL signals\n\n",
                  std::nullopt, 26, NoiseRatioLimit::NegativeOther},
             // Exactly no rest: no percentage to print, and the over-25 dB stand-in.
             Case{10, 10,
                  "rms at ce peak=10.000000, rms all=10.000000, rms ratio = 1.000000\n"
                  "xDSL noise is 100.0% of the total signal power\n"
                  "nonDSL power is over 25dB / unmeasurable\n"
                  "xDSL noise is 25.0 dB relative to all non xDSL signals\n\n",
                  std::nullopt, 25, NoiseRatioLimit::OverRange},
             // No xDSL: strongly negative, but not below -99.9 dB.
             Case{1e-4, 1000,
                  "rms at ce peak=0.000100, rms all=1000.000000, rms ratio = 0.000000\n"
                  "xDSL noise is  0.0% of the total signal power\n"
                  "xDSL noise is  0.0% relative to the non xDSL signals\n"
                  "xDSL noise is -99.9 dB relative to all non xDSL signals\n\n",
                  1e-12, -99.9, NoiseRatioLimit::None},
         }) {
        SCOPED_TRACE(c.peak);
        SymbolResults results;
        TraceCapture console;
        ReportNoiseFigures(c.peak, c.all, results);
        EXPECT_EQ(console.Text(), c.console);
        EXPECT_EQ(results.m_rmsAtPeak, c.peak);
        EXPECT_EQ(results.m_rmsAll, c.all);
        EXPECT_DOUBLE_EQ(*results.m_rmsRatio, c.peak / c.all);
        EXPECT_DOUBLE_EQ(*results.m_sharePercent, c.peak * c.peak / (c.all * c.all) * 100);
        ASSERT_EQ(results.m_relativePercent.has_value(), c.relativePercent.has_value());
        if (c.relativePercent) {
            EXPECT_NEAR(*results.m_relativePercent, *c.relativePercent, std::fabs(*c.relativePercent) * 1e-9);
        }
        EXPECT_NEAR(*results.m_ratioDb, c.db, 1e-12);
        EXPECT_EQ(results.m_ratioLimit, c.limit);
    }
}

TEST(NoiseFigures, SilenceIsNotMeasurable)
{
    SymbolResults results;
    results.m_sharePercent = 12.0; // from an earlier measurement
    TraceCapture console;
    ReportNoiseFigures(0.0, 0.0, results);
    EXPECT_EQ(console.Text(), "xDSL noise is not measurable: the recording is silent\n");
    ExpectNoFigures(results);
}

// Two extended symbols from -180 to 540 degrees: 2n points for an even bin count n, 2n - 1
// for an odd one; the plateau sits at 0 and 360 degrees.
TEST(NoiseMeasurement, GraphSpansTwoExtendedSymbols)
{
    struct Case {
        double symWidth;
        int ce;
        int bins;
        int points;
        double lastX;
    };
    // The last point is bin 2n - 1 for an even n but 2n - 2 for an odd one.
    for (const Case& c : {Case{64.0, 6, 70, 140, 540.0 - 360.0 / 70}, Case{64.0, 5, 69, 137, 540.0 - 720.0 / 69}}) {
        SCOPED_TRACE(c.bins);
        DmtRecipe spec;
        spec.samples = 100000;
        spec.sampleRate = c.symWidth * spec.spacing;
        spec.cyclicExtension = c.ce;
        AnalysisUnderTest run(spec);
        ASSERT_TRUE(run.Run(c.ce, 0, nullptr, 0.0, 0.0));
        ASSERT_EQ(run->Geometry().m_irepeat, static_cast<unsigned>(c.bins));
        ASSERT_EQ(run.ce.m_traceCount, 1);
        const GraphTrace& fold = *run.ce.m_traces[0];
        ASSERT_EQ(fold.m_count, c.points);
        EXPECT_EQ(fold.m_x[0], -180.0);
        EXPECT_DOUBLE_EQ(fold.m_x[c.points - 1], c.lastX);
        EXPECT_EQ(fold.m_name, "");
        EXPECT_EQ(run.ce.m_yFormat, "%g%%");
        EXPECT_EQ(run.ce.m_title, "Sample rate =   276KHz, Frequency error =  +0.0 ppm");
        EXPECT_EQ(*std::max_element(fold.m_y.get(), fold.m_y.get() + c.points), 100.0);
        // The two turns of the fold are the same bins.
        for (int j = 0; j + c.bins < c.points; ++j)
            EXPECT_EQ(fold.m_y[j], fold.m_y[j + c.bins]) << j;
        ASSERT_EQ(run.sweep.m_markerCount, 2); // the zero-ppm line, then the line at the rate in use
        EXPECT_EQ(run.sweep.m_markerX[0], 0.0);
        EXPECT_EQ(run.sweep.m_markerColour[0], (Rgb{0, 0, 0}));
        EXPECT_FALSE(run.sweep.m_markerTickOnly[0]);
        EXPECT_EQ(run.sweep.m_markerColour[1], (Rgb{255, 0, 255}));
    }
}

// Repeats that are negated give a plateau below zero: it scales to -100 and measures the
// same share as the positive plateau.
TEST(NoiseMeasurement, NegativePlateauScalesToMinusOneHundred)
{
    std::optional<double> share[2];
    for (const int sign : {1, -1}) {
        DmtRecipe spec;
        spec.samples = 300000;
        spec.extensionSign = sign;
        spec.otherAmplitude = 3000;
        AnalysisUnderTest run(spec);
        ASSERT_TRUE(run.Run(5, 0, nullptr, 0.0, 0.0));
        const GraphTrace& fold = *run.ce.m_traces[0];
        const auto [low, high] = std::minmax_element(fold.m_y.get(), fold.m_y.get() + fold.m_count);
        EXPECT_EQ(sign > 0 ? *high : *low, 100.0 * sign);
        EXPECT_LT(std::fabs(sign > 0 ? *low : *high), 50.0);
        share[sign > 0 ? 0 : 1] = run.outcome.m_figures.m_sharePercent;
    }
    ASSERT_TRUE(share[0] && share[1]);
    EXPECT_NEAR(*share[0], *share[1], 2.0);
}

// Each measurement replaces the fold and leaves one more zero line on the sweep graph: the
// run's before the line at the rate in use, the later ones after it.
TEST(NoiseMeasurement, EveryCallReplacesTheFoldAndAddsAZeroLine)
{
    DmtRecipe spec;
    spec.samples = 60000;
    AnalysisUnderTest run(spec);
    ASSERT_TRUE(run.Run(5, 0, nullptr, 0.0, 0.0));
    EXPECT_EQ(run.outcome.m_zeroLines, 1);
    run->MeasureNoise(0, 60000, 0.0, run.rate, run.outcome);
    run.Draw(false, nullptr);
    EXPECT_EQ(run.ce.m_traceCount, 1);
    EXPECT_EQ(run.sweep.m_markerCount, 3);

    run.RedoNoise();
    EXPECT_EQ(run.ce.m_traceCount, 1);
    ASSERT_EQ(run.sweep.m_markerCount, 4);
    const Rgb black{0, 0, 0};
    const Rgb magenta{255, 0, 255};
    for (int m = 0; m < 4; ++m)
        EXPECT_EQ(run.sweep.m_markerColour[static_cast<size_t>(m)], m == 1 ? magenta : black) << m;
}

TEST(NoiseMeasurement, WhatCannotBeMeasuredIsReportedAndLeftOut)
{
    struct Case {
        int32_t samples;
        double symWidth;
        const char* line;
    };
    for (const Case& c : {
             // Shorter than one extended symbol plus the filter.
             Case{400, 463.77, "xDSL noise is not measurable: no complete extended symbol in the correlation range\n"},
             // A cyclic extension of 0.31 samples: the plateau window is 0 bins wide.
             Case{20000, 4.0, "xDSL noise is not measurable: the plateau is narrower than one sample\n"},
         }) {
        SCOPED_TRACE(c.symWidth);
        DmtRecipe spec;
        spec.samples = c.samples;
        AnalysisUnderTest run(MakeDmtRecording(spec), 2, c.symWidth);
        TraceCapture console;
        ASSERT_TRUE(run.Run(5, 0, nullptr, 0.0, 0.0));
        EXPECT_TRUE(console.Contains(c.line)) << console.Text();
        EXPECT_FALSE(console.Contains("rms at ce peak"));
        ExpectNoFigures(run.outcome.m_figures);
        ASSERT_EQ(run.ce.m_traceCount, 1);
        ExpectNothingNotANumber(run.ce, "cyclic-extension graph");
    }
}

// The share follows the xDSL level, and the plateau measures what the fixture put in: for
// uniform noise the power ratio is the ratio of the squared amplitudes.
TEST(NoiseMeasurement, ShareFollowsTheXdslLevel)
{
    double previous = 0.0;
    for (const int level : {500, 1500, 3000, 6000}) {
        DmtRecipe spec;
        spec.samples = 400000;
        spec.xdslAmplitude = level;
        spec.otherAmplitude = 3000;
        AnalysisUnderTest run(spec);
        ASSERT_TRUE(run.Run(5, 0, nullptr, 0.0, 0.0));
        ASSERT_TRUE(run.outcome.m_figures.m_sharePercent);
        const double share = *run.outcome.m_figures.m_sharePercent;
        const double expected = 100.0 * level * level / (level * level + 3000.0 * 3000.0);
        EXPECT_NEAR(share, expected, 3.0 + 0.05 * expected) << level;
        EXPECT_GT(share, previous) << level;
        previous = share;
        ASSERT_TRUE(run.outcome.m_figures.m_ratioDb);
        EXPECT_EQ(run.outcome.m_figures.m_ratioLimit, NoiseRatioLimit::None);
    }
}

TEST(NoiseMeasurement, ChannelLinesNameTheRangeAndTheStart)
{
    DmtRecipe spec;
    spec.samples = 60000;
    AnalysisUnderTest run(spec);
    ASSERT_TRUE(run.Run(5, 0, nullptr, 0.0, 0.0));
    TraceCapture console;
    run->MeasureNoise(10, 50000, 12.5, run.rate, run.outcome);
    EXPECT_EQ(console.Text().rfind("channel=0, correlationLength=50000, realign=12.500000\n"
                                   "channel=1, correlationLength=50000, realign=12.500000\n"
                                   "rms at ce peak=",
                                   0),
              0u)
        << console.Text();
}
