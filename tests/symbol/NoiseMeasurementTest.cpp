#include "RadiatedDmt.h"
#include "SymbolTestSupport.h"

#include "platform/Trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <span>
#include <vector>

TEST(NoiseFigures, ShareRatioAndDecibels)
{
    struct Case {
        double peak;
        double all;
        const char* console;
        std::optional<double> relativePercent;
        double db;
        NoiseRatioLimit limit;
        const char* notMeasurable = nullptr; // the share, though worked out, is no measurement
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
                  "xDSL noise is 26.0 dB relative to all non xDSL signals\n"
                  "xDSL share is not measurable: the xDSL plateau exceeds the total power\n\n",
                  std::nullopt, 26, NoiseRatioLimit::NegativeOther, "the xDSL plateau exceeds the total power"},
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
        EXPECT_STREQ(results.m_shareNotMeasurable, c.notMeasurable);
        EXPECT_FALSE(results.m_shareUncertaintyPercent) << "no stretches were given";
    }
}

// The share's uncertainty from the plateau's window in each stretch: their scatter, and
// beside it what choosing the largest window and the fold's level add; none from too few
// stretches, and no share at all from too few symbols.
TEST(NoiseFigures, ShareUncertaintyFromTheStretches)
{
    struct Case {
        const char* what;
        std::vector<double> stretches; // window sums, 10 symbols each
        double crossChecked;
        double level;
        std::optional<double> uncertainty;
        const char* notMeasurable = nullptr;
        int symbols = 80;
    };
    const std::vector<double> eight = {110, 90, 110, 90, 110, 90, 110, 90};
    const Case cases[] = {
        // Readings 25 +- 2.5: standard deviation 2.5 sqrt(8 / 7), over the root of 8.
        {"scatter alone", eight, 800, 0, std::sqrt(6.25 / 7)},
        // The crossed windows read 80 less: 2.5 % of share beside the scatter.
        {"a chosen window", eight, 720, 0, std::sqrt(6.25 / 7 + 6.25)},
        // A level of 2 per bin under a 20-bin window: 40 of the 800, 1.25 % of share.
        {"a level", eight, 800, 2, std::sqrt(6.25 / 7 + 1.5625)},
        {"too few stretches", {110, 90, 110, 90}, 800, 0, std::nullopt},
        {"too few symbols", eight, 800, 0, std::nullopt,
         "the recording is too short for the fold (fewer than 32 extended symbols)", 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlateauWindowSums window;
        window.peak = 3;
        window.whole = 800;
        window.symbols = c.symbols;
        window.stretches = c.stretches;
        window.stretchSymbols.assign(c.stretches.size(), 10);
        window.crossChecked = c.crossChecked;
        window.level = c.level;
        window.width = 20;
        SymbolResults results;
        TraceCapture console;
        ReportNoiseFigures(3, 6, results, std::span(&window, 1));
        EXPECT_DOUBLE_EQ(*results.m_sharePercent, 25.0) << "the figure itself is still reported";
        EXPECT_STREQ(results.m_shareNotMeasurable, c.notMeasurable);
        ASSERT_EQ(results.m_shareUncertaintyPercent.has_value(), c.uncertainty.has_value());
        if (c.uncertainty) {
            EXPECT_NEAR(*results.m_shareUncertaintyPercent, *c.uncertainty, 1e-12);
            char line[120];
            std::snprintf(line, sizeof line,
                          "xDSL share uncertainty: +-%.2f%% (from its scatter over %zu stretches of the recording)\n\n",
                          *c.uncertainty, c.stretches.size());
            EXPECT_TRUE(console.Contains(line)) << console.Text();
        }
    }
}

// A nearly pure DMT signal reads a little over 100 % by its own scatter: within two of its
// uncertainties of 100 % it stands as a measurement; beyond, it is none.
TEST(NoiseFigures, AShareJustOverAHundredStandsWithinItsUncertainty)
{
    struct Case {
        const char* what;
        std::vector<double> stretches; // window sums, 10 symbols each
        bool measured;
    };
    const Case cases[] = {
        {"scattered +-10 %: 101 % is 100 % within its uncertainty", {110, 90, 110, 90, 110, 90, 110, 90}, true},
        {"no scatter: 101 % is over the total", {100, 100, 100, 100, 100, 100, 100, 100}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlateauWindowSums window;
        window.peak = 3;
        window.whole = 800;
        window.symbols = 80;
        window.stretches = c.stretches;
        window.stretchSymbols.assign(c.stretches.size(), 10);
        window.crossChecked = 800;
        window.width = 20;
        SymbolResults results;
        TraceCapture console;
        ReportNoiseFigures(std::sqrt(1.01) * 6, 6, results, std::span(&window, 1));
        EXPECT_NEAR(*results.m_sharePercent, 101.0, 1e-9) << "the figure itself is still reported";
        EXPECT_EQ(results.m_shareUncertaintyPercent.has_value(), c.measured);
        EXPECT_STREQ(results.m_shareNotMeasurable, c.measured ? nullptr : "the xDSL plateau exceeds the total power");
    }
}

// On radiated DMT from +10 to -20 dB (analysed at the refined rate), the true share lies
// within two stated uncertainties; a recording whose true share lies above the share it says
// it could have shown is found, one below it is not.
TEST(NoiseMeasurement, TheShareAndItsLimitsHoldOnRadiatedDmt)
{
    struct Case {
        RadiatedSpec spec;
        bool found;
    };
    using K = RecordingKind;
    const Case cases[] = {
        {{K::Dmt, 2000000.0, 1.0, 3.7, 10.0, {}, 41}, true},
        {{K::Dmt, 2000000.0, 1.0, -12.3, 0.0, {}, 42}, true},
        {{K::Dmt, 2000000.0, 1.0, 8.1, -10.0, {}, 43}, true},
        {{K::Dmt, 2000000.0, 1.5, -4.1, -20.0, {}, 17}, true},
        {{K::Dmt, 2000000.0, 1.0, 6.6, -27.0, {}, 44}, false},
        {{K::NoiseOnly, 2000000.0, 1.0, 0.0, 0.0, {}, 21}, false},
    };
    for (const Case& c : cases) {
        const double truth = c.spec.kind == K::Dmt ? 100 / (1 + std::pow(10.0, -c.spec.xdslToOtherDb / 10)) : 0.0;
        SCOPED_TRACE(c.spec.xdslToOtherDb);
        AnalysisUnderTest run(MakeRadiatedRecording(c.spec), 2, c.spec.sampleRate / 4312.5);
        run.useRefinedPpm = true;
        TraceCapture console;
        ASSERT_TRUE(run.Run(5, 0, nullptr, 25.0, 0.0));
        const SymbolResults& r = run.outcome.m_figures;
        ASSERT_TRUE(r.m_sharePercent && r.m_shareUncertaintyPercent && r.m_shareDetectionLimitPercent);
        EXPECT_EQ(r.m_xdslDetected, c.found);
        EXPECT_EQ(truth > *r.m_shareDetectionLimitPercent, c.found) << *r.m_shareDetectionLimitPercent;
        if (c.found) {
            EXPECT_LE(std::fabs(*r.m_sharePercent - truth), 2 * *r.m_shareUncertaintyPercent)
                << *r.m_sharePercent << " +- " << *r.m_shareUncertaintyPercent;
        }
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

// The window the share is read at lies in the middle of the cyclic extension, where the
// plateau's edges put it, not where the fold happens to be highest: a repeat whose first
// ten (of 35) samples are half again as large lifts the largest window of 25 bins by 20 %
// of the plateau (all ten lifted bins in it), but the middle window by only 5 of them.
// Every sample is +-A, so each product in the plateau is exact.
TEST(NoiseMeasurement, TheShareIsReadAtTheMiddleOfTheExtension)
{
    constexpr int CORE = 448; // samples per symbol: 1.932 MHz / 4312.5 Hz
    constexpr int EXTENSION = CORE * 5 / 64;
    constexpr int SYMBOLS = 1200;
    constexpr int LIFTED = 10;
    constexpr double A = 2000.0;
    const double rate = CORE * 4312.5;
    Channels channels;
    std::mt19937 generator(5);
    std::bernoulli_distribution sign;
    for (int c = 0; c < 2; ++c) {
        channels[static_cast<size_t>(c)] = SampleChannel::Create(SYMBOLS * (CORE + EXTENSION), rate);
        int16_t* out = channels[static_cast<size_t>(c)]->m_samples.get();
        std::vector<int16_t> core(CORE);
        for (int s = 0; s < SYMBOLS; ++s) {
            for (int k = 0; k < CORE; ++k) {
                const double size = k >= CORE - EXTENSION && k < CORE - EXTENSION + LIFTED ? 1.5 * A : A;
                core[static_cast<size_t>(k)] = static_cast<int16_t>(sign(generator) ? size : -size);
            }
            out = std::copy(core.end() - EXTENSION, core.end(), out);
            out = std::copy(core.begin(), core.end(), out);
        }
    }
    AnalysisUnderTest run(std::move(channels), 2, CORE);
    ASSERT_TRUE(run.Run(5, 0, nullptr, 0.0, 0.0));
    ASSERT_TRUE(run.outcome.m_figures.m_rmsAtPeak);
    // Bins 5 .. 29 of the extension, each channel: (5 * 2.25 + 20) / 25 A^2.
    EXPECT_NEAR(*run.outcome.m_figures.m_rmsAtPeak, 2 * std::sqrt(1.25) * A, 0.002 * A);
}
