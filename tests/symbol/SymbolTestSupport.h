// Shared helpers of the symbol-analysis tests: analyses over test channels, graph checks
// and console-line picking.
#pragma once

#include "DmtFixture.h"

#include "graphs/Graph.h"
#include "plots/SymbolGraphs.h"
#include "symbol/SymbolAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// An analysis of the first `count` channels, what it returned, the rate in use and the sweep
// and cyclic-extension graphs drawn from them, as the document keeps them.
struct AnalysisUnderTest {
    Channels channels;
    Graph sweep;
    Graph ce;
    std::unique_ptr<SymbolAnalysis> analysis;
    SymbolOutcome outcome;
    RateChoice rate;
    // The sweep path (the sweep's rate, the centre's rotation) unless a test asks for the
    // default analysis, whose rate and rotation the refinement gives.
    bool useRefinedPpm = false;

    AnalysisUnderTest(Channels recording, int count, double symWidth, double centreFrequency = 0.0)
        : channels(std::move(recording)),
          analysis(std::make_unique<SymbolAnalysis>(count, symWidth,
                                                    ChannelSpan(channels.data(), static_cast<size_t>(count)),
                                                    centreFrequency))
    {
    }
    // A run, then its graphs: the FFT correlation's into fft when given.
    bool Run(int ce, int rateCorrection, Graph* fft, double sweepRange, double sweepCentre)
    {
        SymbolRunParams params;
        params.m_cyclicExtension = ce;
        params.m_rateCorrection = rateCorrection;
        params.m_sweepRange = sweepRange;
        params.m_sweepCentre = sweepCentre;
        params.m_useRefinedPpm = useRefinedPpm;
        params.m_drawFftCorrelation = fft != nullptr;
        outcome = analysis->Run(params);
        rate = outcome.m_rate;
        Draw(true, fft);
        return outcome.m_completed;
    }
    // A click on a symbol graph: the rate choice it makes.
    void Click(const RateClick& click) { rate = ChooseRate(rate, outcome.m_figures, useRefinedPpm, click); }
    // The re-measurements after a click, with the graphs drawn again from them.
    void RedoFftCorrelation(Graph* fft, bool keep)
    {
        analysis->RedoFftCorrelation(rate, keep, fft != nullptr, outcome);
        if (fft) {
            *fft = Graph();
            BuildFftCorrelationGraph(*fft, outcome);
        }
    }
    // Clicks that set the rotation (radians) and the window shift (degrees), then the FFT
    // correlation again.
    void RedoFftCorrelationAt(Graph* fft, bool keep, double shiftDegrees, double rotate)
    {
        RateClick click;
        click.m_rotation = rotate;
        click.m_windowShift = shiftDegrees;
        Click(click);
        RedoFftCorrelation(fft, keep);
    }
    // The sweep alone (the copies made), then the graphs.
    double Sweep(double range, double centre)
    {
        const double ppm = analysis->SweepPpm(range, centre, rate.m_pickedPpm, outcome);
        Draw(true, nullptr);
        return ppm;
    }
    void RedoNoise()
    {
        analysis->RedoNoise(rate, outcome);
        Draw(false, nullptr);
    }
    void Draw(bool afterRun, Graph* fft)
    {
        sweep = Graph();
        BuildSweepGraph(sweep, outcome, rate);
        ce = Graph();
        BuildFoldGraph(ce, outcome, afterRun);
        if (fft) {
            *fft = Graph();
            BuildFftCorrelationGraph(*fft, outcome);
        }
    }
    const SymbolResults& Figures() const { return outcome.m_figures; }
    AnalysisUnderTest(const DmtRecipe& spec, int count = 2)
        : AnalysisUnderTest(MakeDmtRecording(spec), count, NominalSymbolWidth(spec), spec.centreFrequency)
    {
    }
    SymbolAnalysis* operator->() { return analysis.get(); }
};

inline Channels ConstantChannels(int32_t samples, int16_t i, int16_t q, double rate = 2000000.0)
{
    Channels channels;
    channels[0] = SampleChannel::Create(samples, rate);
    channels[1] = SampleChannel::Create(samples, rate);
    for (int32_t n = 0; n < samples; ++n) {
        channels[0]->m_samples[n] = i;
        channels[1]->m_samples[n] = q;
    }
    return channels;
}

// Every coordinate of every trace is a number, and so is everything the title shows.
inline void ExpectNothingNotANumber(const Graph& graph, const char* what)
{
    for (int t = 0; t < graph.m_traceCount; ++t) {
        const GraphTrace& trace = *graph.m_traces[t];
        for (int i = 0; i < trace.m_count; ++i) {
            ASSERT_TRUE(std::isfinite(trace.m_x[i])) << what << " trace " << t << " x[" << i << "]";
            ASSERT_TRUE(std::isfinite(trace.m_y[i])) << what << " trace " << t << " y[" << i << "]";
        }
    }
    EXPECT_EQ(graph.m_title.find("nan"), std::string::npos) << what << ": " << graph.m_title;
    EXPECT_EQ(graph.m_title.find("inf"), std::string::npos) << what << ": " << graph.m_title;
    for (int m = 0; m < graph.m_markerCount; ++m)
        EXPECT_TRUE(std::isfinite(graph.m_markerX[m])) << what << " marker " << m;
}

inline void ExpectNoFigures(const SymbolResults& results)
{
    EXPECT_FALSE(results.m_rmsAtPeak);
    EXPECT_FALSE(results.m_rmsAll);
    EXPECT_FALSE(results.m_rmsRatio);
    EXPECT_FALSE(results.m_sharePercent);
    EXPECT_FALSE(results.m_relativePercent);
    EXPECT_FALSE(results.m_ratioDb);
}

// The console lines that start with `prefix`.
inline std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    return lines;
}
