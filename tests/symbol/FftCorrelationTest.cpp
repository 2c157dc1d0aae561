#include "SymbolTestSupport.h"

#include "platform/Trace.h"
#include "symbol/CeCrossSpectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace {

constexpr double PI = std::numbers::pi;

// Random I/Q that repeats every `period` samples: every window equals the one a period on.
Channels PeriodicChannels(int32_t samples, int period)
{
    std::mt19937 generator(3);
    std::uniform_int_distribution<int> uniform(-8000, 8000);
    std::vector<int16_t> i(static_cast<size_t>(period)), q(static_cast<size_t>(period));
    for (int k = 0; k < period; ++k) {
        i[static_cast<size_t>(k)] = static_cast<int16_t>(uniform(generator));
        q[static_cast<size_t>(k)] = static_cast<int16_t>(uniform(generator));
    }
    Channels channels = ConstantChannels(samples, 0, 0);
    for (int32_t n = 0; n < samples; ++n) {
        channels[0]->m_samples[n] = i[static_cast<size_t>(n % period)];
        channels[1]->m_samples[n] = q[static_cast<size_t>(n % period)];
    }
    return channels;
}

double Sum(const GraphTrace& trace)
{
    double sum = 0.0;
    for (int i = 0; i < trace.m_count; ++i)
        sum += trace.m_y[i];
    return sum;
}

} // namespace

// w = window rounded up to even (at least 2), tapers of max(1, w/5) points on each side,
// N the smallest power of two holding both.
TEST(CeCrossSpectrum, WindowAndTransformLength)
{
    struct Case {
        int window;
        int points;
        const char* line;
    };
    const Channels channels = ConstantChannels(1000, 100, -100);
    for (const Case& c : {Case{0, 4, "FFT Len = 4 shorten = 0 flatTop = 0 tapers = 2\n"},
                          Case{1, 4, "FFT Len = 4 shorten = 0 flatTop = 0 tapers = 2\n"},
                          Case{2, 4, "FFT Len = 4 shorten = 0 flatTop = 0 tapers = 2\n"},
                          Case{3, 8, "FFT Len = 8 shorten = 2 flatTop = 2 tapers = 2\n"},
                          Case{9, 16, "FFT Len = 16 shorten = 2 flatTop = 6 tapers = 4\n"},
                          Case{54, 128, "FFT Len = 128 shorten = 54 flatTop = 34 tapers = 20\n"},
                          Case{55, 128, "FFT Len = 128 shorten = 50 flatTop = 34 tapers = 22\n"}}) {
        CrossSpectrum spectrum;
        TraceCapture console;
        ASSERT_TRUE(CeCrossSpectrum(ChannelSpan(channels.data(), 2), 1000, 0.0, c.window, 100.0, 90.0, 0.0, spectrum));
        EXPECT_EQ(spectrum.m_points, c.points) << c.window;
        EXPECT_EQ(console.Text(), std::string(c.line) + "intOffset = 90 fractOffset = 0.000000\n") << c.window;
    }
}

// Windows start at position + symRepeat - N/2 and every symRepeat after, while they stay
// below end - N - symRepeat - 1.
TEST(CeCrossSpectrum, CountsTheCompleteSets)
{
    struct Case {
        int length;
        double position;
        int sets;
    };
    const Channels channels = PeriodicChannels(1000, 90);
    for (const Case& c : {Case{1000, 0.0, 8}, Case{1000, 0.6, 8}, Case{1000, 91.0, 7}, Case{200, 0.0, 0},
                          Case{5000, 0.0, 8}, Case{0, 0.0, 0}, Case{1000, -500.0, 8}}) {
        CrossSpectrum spectrum;
        TraceCapture console;
        ASSERT_TRUE(CeCrossSpectrum(ChannelSpan(channels.data(), 2), c.length, c.position, 9, 100.0, 90.0, 0.0, spectrum));
        EXPECT_EQ(spectrum.m_sets, c.sets) << c.length << " from " << c.position;
        for (int i = 0; i < spectrum.m_points; ++i) {
            ASSERT_TRUE(std::isfinite(spectrum.m_real[i]));
            ASSERT_TRUE(std::isfinite(spectrum.m_imaginary[i]));
        }
    }
}

// A signal that repeats after exactly one symbol width: the cross-spectrum is the power
// spectrum (real, not negative); a rotation of 180 degrees turns it negative, 90 degrees
// moves it into the imaginary part.
TEST(CeCrossSpectrum, RotationTurnsTheRepeatingPart)
{
    const Channels channels = PeriodicChannels(3000, 90);
    struct Case {
        double rotate;
        double realSign;
        double imaginarySign;
    };
    for (const Case& c : {Case{0.0, 1, 0}, Case{PI, -1, 0}, Case{PI / 2, 0, -1}}) {
        CrossSpectrum spectrum;
        TraceCapture console;
        ASSERT_TRUE(CeCrossSpectrum(ChannelSpan(channels.data(), 2), 3000, 0.0, 20, 100.0, 90.0, c.rotate, spectrum));
        ASSERT_GT(spectrum.m_sets, 20);
        double power = 0.0;
        for (int i = 0; i < spectrum.m_points; ++i)
            power += std::fabs(spectrum.m_real[i]) + std::fabs(spectrum.m_imaginary[i]);
        for (int i = 0; i < spectrum.m_points; ++i) {
            const double tolerance = 1e-6 * power;
            EXPECT_NEAR(spectrum.m_real[i], c.realSign * std::fabs(spectrum.m_real[i]), tolerance) << i;
            EXPECT_NEAR(spectrum.m_imaginary[i], c.imaginarySign * std::fabs(spectrum.m_imaginary[i]), tolerance) << i;
        }
    }
}

// A receiver tuned off the subcarrier grid sees the repeating part turned by the LO
// rotation; with that rotation removed the real correlation is positive across the band.
TEST(FftCorrelation, TrueRotationGivesAPositiveRealPart)
{
    DmtRecipe spec;
    spec.samples = 300000;
    spec.centreFrequency = 4312.5 * 1000.3; // 0.3 of a turn per symbol
    AnalysisUnderTest run(spec);
    Graph fft;
    TraceCapture console;
    // The sweep finds where the cyclic extensions lie, so that the windows hold them.
    ASSERT_TRUE(run.Run(5, 0, &fft, 5.0, 0.0));
    EXPECT_NEAR(run.rate.m_rotation, -0.3 * 2 * PI, 0.02);
    ASSERT_EQ(fft.m_traceCount, 2);
    EXPECT_EQ(fft.m_traces[0]->m_name, "Real correlation");
    EXPECT_EQ(fft.m_traces[1]->m_name, "Imaginary correlation");
    const GraphTrace& real = *fft.m_traces[0];
    EXPECT_EQ(real.m_count, 128);
    EXPECT_EQ(real.m_x[0], -180.0);
    EXPECT_EQ(real.m_x[127], 180.0);
    const double sets = run.outcome.m_figures.m_fftSets;
    EXPECT_GT(sets, 500);
    EXPECT_EQ(fft.m_title, "FFT Based correlation length = 128 sets = " + std::to_string(run.outcome.m_figures.m_fftSets) +
                               ", centre rotate degrees =  -108 expected =  -108");
    ASSERT_EQ(fft.m_markerCount, 1);
    EXPECT_NEAR(fft.m_markerX[0], -108.0, 1.0);
    EXPECT_EQ(fft.m_markerColour[0], (Rgb{0, 0, 255}));
    int positive = 0;
    for (int i = 0; i < real.m_count; ++i)
        positive += real.m_y[i] > 0;
    EXPECT_GT(positive, 120);
    EXPECT_LT(std::fabs(Sum(*fft.m_traces[1])), 0.05 * Sum(real));

    // Half a turn off: the real part is negative, and the line spectrum clips it to 0.
    Graph turned;
    run.RedoFftCorrelationAt(&turned, false, 0.0, run.rate.m_rotation + PI);
    EXPECT_LT(Sum(*turned.m_traces[0]), -0.9 * Sum(real));
    ASSERT_EQ(run.outcome.m_history.m_count, 1);
    int zero = 0;
    for (int i = 0; i < run.outcome.m_history.m_points; ++i)
        zero += run.outcome.m_history.m_lines[0][i] == 0.0;
    EXPECT_GT(zero, 120);
}

TEST(FftCorrelation, HistoryKeepsUpToFourLineSpectra)
{
    DmtRecipe spec;
    spec.samples = 100000;
    AnalysisUnderTest run(spec);
    TraceCapture console;
    ASSERT_TRUE(run.Run(5, 0, nullptr, 0.0, 0.0));
    ASSERT_EQ(run.outcome.m_history.m_count, 1);
    EXPECT_EQ(run.outcome.m_history.m_points, 128);

    for (int expected = 2; expected <= 4; ++expected) {
        run.RedoFftCorrelationAt(nullptr, true, 10.0 * expected, 0.0);
        EXPECT_EQ(run.outcome.m_history.m_count, expected);
    }
    const double* kept[4];
    for (int k = 0; k < 4; ++k)
        kept[k] = run.outcome.m_history.m_lines[k].get();
    Graph fifth;
    run.RedoFftCorrelationAt(&fifth, true, 90.0, 0.0);
    EXPECT_EQ(fifth.m_traceCount, 2); // the graph changes ...
    EXPECT_EQ(run.outcome.m_history.m_count, 4); // ... the history does not
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(run.outcome.m_history.m_lines[k].get(), kept[k]);
        for (int i = 0; i < run.outcome.m_history.m_points; ++i)
            ASSERT_TRUE(run.outcome.m_history.m_lines[k][i] >= 0.0 && std::isfinite(run.outcome.m_history.m_lines[k][i]));
    }

    run.RedoFftCorrelationAt(nullptr, false, 0.0, 0.0);
    EXPECT_EQ(run.outcome.m_history.m_count, 1);
    EXPECT_EQ(run.outcome.m_history.m_lines[1], nullptr);
    run.outcome.m_history.Clear();
    EXPECT_EQ(run.outcome.m_history.m_count, 0);
    EXPECT_EQ(run.outcome.m_history.m_lines[0], nullptr);
}

// A recording too short for one set: no line spectrum, and zero sets on the graph.
TEST(FftCorrelation, NoCompleteSetStoresNoLineSpectrum)
{
    DmtRecipe spec;
    spec.samples = 1000;
    AnalysisUnderTest run(spec);
    Graph fft;
    TraceCapture console;
    ASSERT_TRUE(run.Run(5, 0, &fft, 0.0, 0.0));
    EXPECT_TRUE(console.Contains("FFT Based correlation has no complete set: no line spectrum\n")) << console.Text();
    EXPECT_EQ(run.outcome.m_history.m_count, 0);
    EXPECT_EQ(run.outcome.m_figures.m_fftSets, 0);
    EXPECT_EQ(fft.m_title, "FFT Based correlation length = 128 sets = 0, centre rotate degrees =    -0 expected =    -0");
    ExpectNothingNotANumber(fft, "I/Q rotate graph");

    // With keep, an earlier line spectrum stays.
    DmtRecipe longer;
    longer.samples = 100000;
    AnalysisUnderTest full(longer);
    ASSERT_TRUE(full.Run(5, 0, nullptr, 0.0, 0.0));
    ASSERT_EQ(full.outcome.m_history.m_count, 1);
    full->FftCorrelate(0, 1000, false, true, 0.0, 0.0, full.rate, full.outcome);
    EXPECT_EQ(full.outcome.m_history.m_count, 1);
    full->FftCorrelate(0, 1000, false, false, 0.0, 0.0, full.rate, full.outcome);
    EXPECT_EQ(full.outcome.m_history.m_count, 0);
}

TEST(FftCorrelation, LinesNameTheWindowAndTheRotation)
{
    DmtRecipe spec;
    spec.samples = 20000;
    AnalysisUnderTest run(spec);
    ASSERT_TRUE(run.Run(5, 0, nullptr, 0.0, 0.0));
    run.rate.m_rotation = 0.5;
    TraceCapture console;
    run->FftCorrelate(0, 20000, false, false, 0.0, 3.0, run.rate, run.outcome);
    EXPECT_EQ(console.Text(), "windowAlign = 3.000000, centreRotate = 0.500000 deg = 28.647890\n"
                              "FFT Len = 128 shorten = 54 flatTop = 34 tapers = 20\n"
                              "intOffset = 464 fractOffset = -0.231884\n");
}
