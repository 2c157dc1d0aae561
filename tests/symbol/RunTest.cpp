/*
 * Tests whole runs of the symbol analysis through AnalysisUnderTest, which wraps one
 * SymbolAnalysis, runs it with the given parameters and redraws the sweep, cyclic-extension and
 * optional FFT graphs from the outcome. Each test builds channels, either constant values or a
 * DmtRecipe recording, and calls Run. It then checks the returned flag, the exact captured console
 * text and which figures are present. Refused runs are followed by the calls a pipeline or a click
 * makes later, to show that they draw and measure nothing. The console checks compare whole
 * strings or ordered substrings, so changing message wording or order breaks them.
 */
#include "SymbolTestSupport.h"

#include "platform/Trace.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// ASSERT failures inside this void helper return from the helper only, so the calling test goes on
// to its next case.
void ExpectNoGraphHasNotANumber(AnalysisUnderTest& run, const Graph& fft)
{
    ExpectNothingNotANumber(run.sweep, "sweep graph");
    ExpectNothingNotANumber(run.ce, "cyclic-extension graph");
    ExpectNothingNotANumber(fft, "I/Q rotate graph");
    // The history holds m_count lines of m_points values each, and the first non-finite value
    // stops the check.
    for (int k = 0; k < run.outcome.m_history.m_count; ++k)
        for (int i = 0; i < run.outcome.m_history.m_points; ++i)
            ASSERT_TRUE(std::isfinite(run.outcome.m_history.m_lines[k][i])) << "line " << k << " point " << i;
}

} // namespace

// The symbol width is sample rate / subcarrier spacing, and the spacing has no accepted
// range: such analyses are refused with a line, draw nothing and measure nothing.
TEST(SymbolRun, GeometriesThatCannotBeAnalysedAreRefused)
{
    struct Case {
        double rate;
        double spacing;
        const char* line;
    };
    // The width is rate / spacing: 2e6 / 0 gives inf, 2e6 / -4312.5 gives -463.768 and 0 / 4312.5
    // gives 0. Each case expects exactly one console line.
    for (const Case& c : {Case{2000000.0, 0.0, "Symbol analysis skipped: a DMT symbol of inf samples cannot be analysed\n"},
                          Case{2000000.0, -4312.5,
                               "Symbol analysis skipped: a DMT symbol of -463.768 samples cannot be analysed\n"},
                          Case{0.0, 4312.5, "Symbol analysis skipped: a DMT symbol of 0 samples cannot be analysed\n"},
                          Case{0.0, 0.0, "Symbol analysis skipped: a DMT symbol of -nan samples cannot be analysed\n"}}) {
        SCOPED_TRACE(c.line);
        // Both channels are constant at 100 over 10000 samples, so only the refused geometry stops
        // the run.
        AnalysisUnderTest run(ConstantChannels(10000, 100, 100, c.rate), 2, c.rate / c.spacing, 7.1e6);
        Graph fft;
        TraceCapture console;
        // Cyclic extension 5, no rate correction, an FFT graph requested, and a sweep of range 25
        // centred on 0 ppm.
        EXPECT_FALSE(run.Run(5, 0, &fft, 25.0, 0.0));
        EXPECT_EQ(console.Text(), c.line);
        EXPECT_FALSE(run.outcome.m_figures.m_ppm);
        EXPECT_FALSE(run.outcome.m_figures.m_loRotation);
        ExpectNoFigures(run.outcome.m_figures);

        // What the pipeline and the clicks call afterwards does nothing harmful.
        console.Clear();
        // Even with no geometry, the rotation asked for at the run's rate must be a number.
        EXPECT_TRUE(std::isfinite(run->LoRotation(run.rate.m_ppm)));
        Graph iq;
        run.RedoNoise();
        // The click sets the rotation to 0.5 rad and the window shift to 10 degrees, then redoes
        // the FFT correlation into iq.
        run.RedoFftCorrelationAt(&iq, true, 10.0, 0.5);
        // A refused analysis sweeps to 0.0. In TooLittleSignalLeavesFiguresAbsent a completed run
        // keeps the 3.0 centre instead.
        EXPECT_EQ(run.Sweep(25.0, 3.0), 0.0);
        // A zero sum means none of the four graphs holds a trace.
        EXPECT_EQ(fft.m_traceCount + run.ce.m_traceCount + iq.m_traceCount + run.sweep.m_traceCount, 0);
        EXPECT_EQ(run.outcome.m_history.m_count, 0);
    }
}

TEST(SymbolRun, NoChannelsIsRefused)
{
    // With no channels the count is 0, so this message replaces the geometry one even though the
    // width of 463.77 is valid.
    AnalysisUnderTest run(Channels{}, 0, 463.77);
    TraceCapture console;
    EXPECT_FALSE(run.Run(5, 0, nullptr, 25.0, 0.0));
    EXPECT_EQ(console.Text(), "Symbol analysis skipped: no channels to analyse\n");
}

// Recordings that hold too little to measure: the run completes, draws only numbers and
// leaves the figures it could not measure absent.
TEST(SymbolRun, TooLittleSignalLeavesFiguresAbsent)
{
    struct Case {
        int32_t samples;
        int xdsl;
        const char* line;
    };
    // With a 4000 xDSL amplitude, 0, 300 and 700 samples are too short for a complete extended
    // symbol. 100000 samples with no xDSL are long enough but silent.
    for (const Case& c : {Case{0, 4000, "xDSL noise is not measurable: no complete extended symbol in the correlation range\n"},
                          Case{300, 4000, "xDSL noise is not measurable: no complete extended symbol in the correlation range\n"},
                          Case{700, 4000, "xDSL noise is not measurable: no complete extended symbol in the correlation range\n"},
                          Case{100000, 0, "xDSL noise is not measurable: the recording is silent\n"}}) {
        SCOPED_TRACE(c.samples);
        DmtRecipe spec;
        spec.samples = c.samples;
        spec.xdslAmplitude = c.xdsl;
        AnalysisUnderTest run(spec);
        Graph fft;
        TraceCapture console;
        // Run still returns true: too little signal completes the run, unlike a refused geometry.
        ASSERT_TRUE(run.Run(5, 0, &fft, 25.0, 3.0));
        EXPECT_TRUE(console.Contains(c.line)) << console.Text();
        ExpectNoFigures(run.outcome.m_figures);
        // Nothing to sweep: the centre stands.
        EXPECT_NEAR(run.rate.m_pickedPpm, 3.0, 1e-9);
        EXPECT_FALSE(run.outcome.m_figures.m_ppmFromSweep);
        ExpectNoGraphHasNotANumber(run, fft);
    }
}

// A one-channel source is analysed as a real signal: no rotation, one sweep trace, the
// share from channel 0 alone.
TEST(SymbolRun, OneChannelIsAnalysedAlone)
{
    // One channel with a 4000 amplitude of other signal beside the recipe's xDSL; the share is
    // expected near 50% within 5 points.
    DmtRecipe spec;
    spec.samples = 300000;
    spec.otherAmplitude = 4000;
    AnalysisUnderTest run(spec, 1);
    Graph fft;
    TraceCapture console;
    ASSERT_TRUE(run.Run(5, 0, &fft, 25.0, 0.0));
    EXPECT_FALSE(run->Partner(0).IsRotated());
    EXPECT_EQ(run.sweep.m_traceCount, 1);
    EXPECT_EQ(LinesStartingWith(console.Text(), "channel=").size(), 1u);
    ASSERT_TRUE(run.outcome.m_figures.m_sharePercent);
    EXPECT_NEAR(*run.outcome.m_figures.m_sharePercent, 50.0, 5.0);
    ExpectNoGraphHasNotANumber(run, fft);
}

TEST(SymbolRun, RateCorrectionIsShownOnTheSweepGraph)
{
    struct Case {
        int correction;
        const char* title;
    };
    // The title names the nominal rate and the rate less the correction: 2000000 - 1000 = 1999000
    // and 2000000 - (-48) = 2000048. A correction of 0 leaves the title empty.
    for (const Case& c : {Case{0, ""}, Case{1000, "WARNING Sample rate = 2000000 CORRECTED from 1999000"},
                          Case{-48, "WARNING Sample rate = 2000000 CORRECTED from 2000048"}}) {
        DmtRecipe spec;
        spec.samples = 50000;
        AnalysisUnderTest run(spec);
        TraceCapture console;
        ASSERT_TRUE(run.Run(5, c.correction, nullptr, 0.0, 0.0));
        EXPECT_EQ(run.sweep.m_title, c.title);
    }
}

// The run's account in order, with the figures it also keeps.
TEST(SymbolRun, ResultsMatchTheConsole)
{
    DmtRecipe spec;
    spec.samples = 300000;
    spec.otherAmplitude = 2000;
    spec.centreFrequency = 7.1e6;
    AnalysisUnderTest run(spec);
    TraceCapture console;
    ASSERT_TRUE(run.Run(0, 0, nullptr, 25.0, 0.0)); // ce 0 means 5
    // The cyclic-extension width confirms the default of 5/64 of the nominal symbol width.
    EXPECT_DOUBLE_EQ(run->Geometry().m_ceWidth, NominalSymbolWidth(spec) * 5 / 64);
    const SymbolResults& r = run.outcome.m_figures;
    ASSERT_TRUE(r.m_rmsAtPeak && r.m_rmsAll && r.m_sharePercent && r.m_relativePercent && r.m_ratioDb);
    ASSERT_TRUE(r.m_ppm && r.m_realign && r.m_loRotation);
    // The figures kept must equal the rate choice the run returned, not a separate copy of them.
    EXPECT_EQ(*r.m_loRotation, run.rate.m_rotation);
    EXPECT_EQ(*r.m_ppm, run.rate.m_pickedPpm);
    char expected[300];
    std::snprintf(expected, sizeof expected, "xDSL noise is %4.1f%% of the total signal power\n", *r.m_sharePercent);
    EXPECT_TRUE(console.Contains(expected)) << console.Text();
    // Then the share's uncertainty on a line of its own, and the blank line.
    ASSERT_TRUE(r.m_shareUncertaintyPercent);
    std::snprintf(expected, sizeof expected,
                  "xDSL noise is %4.1f dB relative to all non xDSL signals\n"
                  "xDSL share uncertainty: +-%.2f%% (from its scatter over 32 stretches of the recording)\n\n",
                  *r.m_ratioDb, *r.m_shareUncertaintyPercent);
    EXPECT_TRUE(console.Contains(expected)) << console.Text();

    const std::string& text = console.Text();
    size_t at = 0;
    for (const char* step : {"loCycles = ", "symWidth = ", "\nThe usable UPSAMPLED wave is", "Channel 1 Max signal of",
                             "loCycles = ", "channel=0, correlationLength=", "channel=1, correlationLength=",
                             "rms at ce peak=", "windowAlign = ", "FFT Len = ", "intOffset = "}) {
        // Each step is searched from one past the previous find, which enforces the order.
        // "loCycles = " must therefore appear twice: before the symbol width and again after the
        // channel 1 maximum.
        const size_t found = text.find(step, at);
        ASSERT_NE(found, std::string::npos) << step << " after " << at << "\n" << text;
        at = found + 1;
    }
}
