#include "SpectralTestSupport.h"

#include "platform/Trace.h"
#include "spectral/ChannelSpectra.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// Spectra of `count` samples of I/Q noise plus an optional complex tone at `toneBin`.
std::unique_ptr<ChannelSpectra> NoisySpectra(Channels& channels, int fftLength, int32_t count, double toneBin,
                                             double toneAmplitude)
{
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 300.0);
    std::vector<double> values(static_cast<size_t>(count) * 2);
    for (double& v : values)
        v = noise(random);
    channels = MakeChannels(2, count, 2000000, [&](int c, int32_t i) {
        const double phase = 2.0 * std::numbers::pi * toneBin * i / fftLength;
        return values[static_cast<size_t>(i) * 2 + c] + toneAmplitude * (c == 0 ? std::cos(phase) : std::sin(phase));
    });
    TraceCapture quiet;
    return std::make_unique<ChannelSpectra>(ChannelSpan(channels.data(), channels.size()), 2, fftLength, 0.0, true,
                                            nullptr, nullptr, nullptr);
}

// Magnitude of the complex tone at `bin` (cycles per fftLength samples) in the channels.
double ToneLevel(const SampleChannel& i, const SampleChannel& q, double bin, int fftLength, int32_t from, int32_t to)
{
    double re = 0, im = 0;
    for (int32_t k = from; k < to; ++k) {
        const double phase = -2.0 * std::numbers::pi * bin * k / fftLength;
        re += i.m_samples[k] * std::cos(phase) - q.m_samples[k] * std::sin(phase);
        im += i.m_samples[k] * std::sin(phase) + q.m_samples[k] * std::cos(phase);
    }
    return std::hypot(re, im) / (to - from);
}

} // namespace

TEST(NarrowbandSuppression, NoiseFloorIsTheLineBetweenTheMinimaEitherSide)
{
    Channels channels;
    auto spectra = NoisySpectra(channels, 64, 64 * 8, 0, 0);
    // A valley at bin 10, another at bin 30, a carrier at bin 20; 2 MS/s over 64 bins is
    // 31250 Hz a bin, so the smoothing covers one bin and the minima search 0 bins either
    // side at first: widen by lowering the sample rate seen by the estimate.
    spectra->m_sampleRate = 64 * 1000.0; // 1 kHz bins: smoothing over +-1 bin, minima over 20 bins
    for (int k = 0; k < 64; ++k)
        spectra->m_spectrum[k] = 100.0f;
    spectra->m_spectrum[10] = 10.0f;
    spectra->m_spectrum[30] = 40.0f;
    spectra->m_spectrum[20] = 10000.0f;
    TraceCapture capture;
    const int clippings = spectra->EstimateClipping(6.0);
    EXPECT_GE(clippings, 1);
    // Smoothing over three bins spreads each valley over three equal values, 70 at bins
    // 9-11 and 80 at bins 29-31. Ties go to the leftmost on the left (bin 9, 11 away) and
    // the nearest on the right (bin 29, 9 away): the line reads (9 x 70 + 11 x 80) / 20.
    EXPECT_NEAR(spectra->m_noiseFloor[20], 75.5, 1e-3);
    // In transform order bin 20 of the display (offset -12 from the centre) is index 52.
    EXPECT_EQ(spectra->m_notchMask[(20 + 32) % 64], 0.0f);
    EXPECT_EQ(spectra->m_notchMask[(25 + 32) % 64], 1.0f);
    EXPECT_EQ(capture.Text(), "Clippings = " + std::to_string(clippings) + " of 64 = " +
                                  [&] {
                                      char text[32];
                                      std::snprintf(text, sizeof text, "%8.4f", clippings / 64.0 * 100);
                                      return std::string(text);
                                  }() +
                                  "% took 0 trys\n");
}

TEST(NarrowbandSuppression, TinyLevelsCountAsATenthOfADecibel)
{
    Channels channels;
    auto spectra = NoisySpectra(channels, 64, 64 * 8, 0, 0);
    TraceCapture quiet;
    spectra->EstimateClipping(0.05);
    EXPECT_DOUBLE_EQ(spectra->m_notchThreshold, std::pow(10.0, 0.1 / 20));
}

TEST(NarrowbandSuppression, CarrierIsRemovedAndTheRecordingKept)
{
    constexpr int N = 256;
    constexpr int32_t COUNT = N * 64;
    Channels channels;
    auto spectra = NoisySpectra(channels, N, COUNT, 37, 3000);
    TraceCapture quiet;
    const int clippings = spectra->EstimateClipping(6.0);
    EXPECT_GE(clippings, 1);
    EXPECT_LE(clippings, 6) << "only the carrier's bins";

    std::array<std::unique_ptr<SampleChannel>, 2> out;
    const float* mask = nullptr;
    const size_t frames = spectra->m_storedCount / N;
    ASSERT_GE(frames, 100u);
    spectra->SuppressNarrowband(out, 2, 16383, &mask);
    ASSERT_TRUE(out[0] && out[1]);
    EXPECT_EQ(mask, spectra->m_notchMask.get());
    EXPECT_EQ(out[0]->m_count, static_cast<int32_t>((frames - 1) * N / 2 + N)) << "hop x (frames - 1) + n";
    EXPECT_EQ(spectra->m_storedCount, 0u);
    EXPECT_FALSE(spectra->m_frameChannels[0]);

    const double before = ToneLevel(*channels[0], *channels[1], 37, N, N, COUNT - N);
    const double after = ToneLevel(*out[0], *out[1], 37, N, N, COUNT - N);
    int16_t largest = 0;
    for (int32_t k = 0; k < out[0]->m_count; ++k)
        largest = std::max<int16_t>(largest, static_cast<int16_t>(std::abs(out[0]->m_samples[k])));
    EXPECT_GT(before, 2500);
    EXPECT_LT(after, before / 100) << "the carrier is gone";
    EXPECT_LE(largest, 16383);
    EXPECT_GT(largest, 1000) << "the noise is kept, scaled towards the peak";

    // The frames are used up: a second call changes nothing.
    std::array<std::unique_ptr<SampleChannel>, 2> again;
    spectra->SuppressNarrowband(again, 2, 16383, &mask);
    EXPECT_FALSE(again[0]);
    EXPECT_EQ(mask, nullptr);
}

TEST(NarrowbandSuppression, OneChannelSpectraAreNotEstimated)
{
    Channels channels = MakeChannels(1, 512, 48000, [](int, int32_t i) { return (i * 37 % 200) - 100.0; });
    TraceCapture capture;
    ChannelSpectra spectra(ChannelSpan(channels.data(), channels.size()), 1, 64, 0.0, true, nullptr, nullptr, nullptr);
    EXPECT_EQ(spectra.EstimateClipping(6.0), 0);
    EXPECT_FALSE(spectra.m_notchMask);
    EXPECT_NE(capture.Text().find("Clipping estimate needs an I/Q spectrum; nothing notched\n"), std::string::npos);
}
