// What the fuzz targets found, each pinned down where it went wrong (the inputs that found
// them are replayed by CorpusReplayTest as well).
#include "calibration/CalibrationTable.h"
#include "samples/SampleChannel.h"
#include "generator/VdslGenerator.h"
#include "platform/Trace.h"
#include "spectral/ChannelSpectra.h"
#include "symbol/CeCrossSpectrum.h"
#include "symbol/SymbolAnalysis.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

namespace {

using Pair = std::array<std::unique_ptr<SampleChannel>, 2>;

// A synthetic xDSL recording of 64 samples per symbol (2 x 4096 frames).
Pair DmtPair(double peak)
{
    Pair channels;
    const bool made = GenerateVdsl(4096, channels, 276000, 2, 4312.5, 5, peak * 0.75, peak * 0.25);
    EXPECT_TRUE(made);
    return channels;
}

// printf's spelling of a value that is not finite.
bool ShowsNotFinite(const std::string& text)
{
    return text.find("nan") != std::string::npos || text.find("inf") != std::string::npos;
}

} // namespace

// A subcarrier spacing of almost 0 Hz makes a symbol of ~1e306 samples: the analysis is
// refused, but the pipeline still asks for the LO rotation, whose product overflowed into
// a NaN rotation that every later click carried along.
TEST(FuzzFindings, LoRotationOfAnAstronomicalSymbolIsZeroWithoutALine)
{
    Pair channels = DmtPair(8000);
    SymbolAnalysis analysis(2, 276000 / 1e-302, channels, 14e6);
    TraceCapture console;
    EXPECT_EQ(analysis.LoRotation(0.0), 0.0);
    EXPECT_EQ(console.Text(), "");
}

// Clicks far outside a graph give any finite x: a rotation whose degrees overflow, a
// shift whose share of an extended symbol overflows. Neither may turn into NaN.
TEST(FuzzFindings, ClickValuesTooLargeToScaleLeaveTheCorrelationFinite)
{
    Pair channels = DmtPair(8000);
    SymbolAnalysis analysis(2, 64.0, channels, 0.0);
    TraceCapture console;
    SymbolRunParams params;
    params.m_cyclicExtension = 5;
    params.m_sweepRange = 25.0;
    SymbolOutcome outcome = analysis.Run(params);
    ASSERT_TRUE(outcome.m_completed);
    const int sets = outcome.m_figures.m_fftSets;
    ASSERT_GT(sets, 0);
    const auto clicked = [&](double shiftDegrees, double rotate) {
        RateClick click;
        click.m_windowShift = shiftDegrees;
        click.m_rotation = rotate;
        return ChooseRate(outcome.m_rate, outcome.m_figures, false, click);
    };

    struct Click {
        double shiftDegrees;
        double rotate;
    };
    for (const Click& click : {Click{0.0, 1e307}, Click{1e308, 0.5}, Click{-1e308, -0.5}}) {
        console.Clear();
        const RateChoice rate = clicked(click.shiftDegrees, click.rotate);
        analysis.RedoFftCorrelation(rate, false, false, outcome);
        EXPECT_FALSE(ShowsNotFinite(console.Text())) << console.Text();
        EXPECT_TRUE(std::isfinite(rate.m_rotation * 180));
        // A shifted window may leave one extended symbol fewer in range.
        EXPECT_GE(outcome.m_figures.m_fftSets, sets - 1) << click.shiftDegrees;
        ASSERT_EQ(outcome.m_history.m_count, 1);
        for (int i = 0; i < outcome.m_history.m_points; ++i)
            ASSERT_TRUE(std::isfinite(outcome.m_history.m_lines[0][i]));
    }
    // A rotation that cannot be shown in degrees counts as none.
    const RateChoice rate = clicked(0.0, 1e307);
    analysis.RedoFftCorrelation(rate, false, false, outcome);
    EXPECT_EQ(rate.m_rotation, 0.0);
    EXPECT_EQ(outcome.m_figures.m_loRotation, 0.0);
}

// A response curve of hundreds of dB (a .csv with a typo, or a slope extrapolated far
// beyond its points) overflowed the single-precision transforms: infinite bins, and NaN
// samples out of narrowband suppression, converted to 16 bits with undefined behaviour.
// Its gain now stops at 100 dB.
TEST(FuzzFindings, AbsurdResponseCurvesAreHeldAtOneHundredDecibels)
{
    Pair channels = DmtPair(32767);
    const ChannelSpan span(channels.data(), channels.size());
    ChannelSpectra plain(span, 2, 64, 0.0, false, nullptr, nullptr, nullptr);
    for (double dB : {700.0, -700.0, 150.0}) {
        SCOPED_TRACE(dB);
        CalibrationTable response;
        response.SetPoints({{1e6, dB}});
        ChannelSpectra weighted(span, 2, 64, 0.0, true, nullptr, nullptr, &response);
        const double gain = std::pow(10.0, std::clamp(dB, -100.0, 100.0) / 20);
        ASSERT_EQ(weighted.m_binCount, plain.m_binCount);
        for (int i = 0; i < weighted.m_binCount; ++i) {
            ASSERT_TRUE(std::isfinite(weighted.m_spectrum[i])) << i;
            EXPECT_NEAR(weighted.m_spectrum[i], plain.m_spectrum[i] * gain, plain.m_spectrum[i] * gain * 1e-4) << i;
        }

        weighted.EstimateClipping(6.0);
        std::array<std::unique_ptr<SampleChannel>, 2> rebuilt;
        const float* mask = nullptr;
        weighted.SuppressNarrowband(rebuilt, 2, 16383, &mask);
        ASSERT_TRUE(rebuilt[0] && rebuilt[1]);
        int largest = 0;
        for (const auto& channel : rebuilt)
            for (int16_t s : channel->Samples())
                largest = std::max(largest, std::abs(static_cast<int>(s)));
        EXPECT_EQ(largest, 16383);
    }
}

// A rate error of 1e154 ppm (the analysis' m_ppm takes any double) shrank the extended
// symbol to 1e-146 samples; adding that to the window position changed nothing, and the
// loop over the windows never ended. Steps under one sample now sum no set.
TEST(FuzzFindings, CrossSpectrumStepsOfLessThanOneSampleSumNothing)
{
    Pair channels = DmtPair(8000);
    const ChannelSpan span(channels.data(), channels.size());
    TraceCapture console;
    for (double symRepeat : {1e-146, 0.5, 0.999}) {
        CrossSpectrum out;
        ASSERT_TRUE(CeCrossSpectrum(span, 4096, 19.0, 5, symRepeat, 64.0, 0.0, out));
        EXPECT_EQ(out.m_sets, 0) << symRepeat;
    }
    CrossSpectrum out;
    ASSERT_TRUE(CeCrossSpectrum(span, 4096, 19.0, 5, 67.0, 64.0, 0.0, out));
    EXPECT_GT(out.m_sets, 0);
}
