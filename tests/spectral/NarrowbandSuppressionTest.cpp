#include "SpectralTestSupport.h"

#include "platform/Trace.h"
#include "samples/Allocation.h"
#include "spectral/ChannelSpectra.h"
#include "spectral/Fft.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <random>
#include <string>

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

namespace {

// The rebuild written out plainly, frame by frame in one buffer: each segment transformed
// as the spectrum took it, notched, inverse-transformed by conjugation and scaled by 1/n,
// overlap-added in place (a second half is written before the next frame's first half
// joins it, and both count towards the largest magnitude), then scaled to `peak` and
// rounded. Single precision throughout, as the analysis computes it.
std::array<std::vector<int16_t>, 2> ReferenceRebuild(const Channels& channels, int n, const float* mask, int16_t peak)
{
    const size_t length = static_cast<size_t>(n);
    const size_t hop = length / 2;
    const size_t count = static_cast<size_t>(channels[0]->m_count);
    const size_t frames = (count - length - 1) / hop + 1;
    const size_t outLength = (frames + 1) * hop;
    const std::unique_ptr<float[]> window = MakeFftWindow(n, 0, 0);
    std::vector<float> rebuilt(2 * outLength, 0.0f);
    std::vector<float> buffer(2 * length);
    float largest = 0.0f;
    for (size_t frame = 0; frame < frames; ++frame) {
        for (size_t i = 0; i < length; ++i) {
            buffer[2 * i] = channels[0]->m_samples[frame * hop + i];
            buffer[2 * i + 1] = channels[1]->m_samples[frame * hop + i];
        }
        Fft(buffer.data(), length, window.get());
        for (size_t k = 0; k < length; ++k) {
            buffer[2 * k] *= mask[k];
            buffer[2 * k + 1] *= mask[k];
            buffer[2 * k + 1] = -buffer[2 * k + 1];
        }
        Fft(buffer.data(), length, nullptr);
        const float inverse = 1.0f / static_cast<float>(n);
        for (size_t k = 0; k < length; ++k) {
            buffer[2 * k] = buffer[2 * k] * inverse;
            buffer[2 * k + 1] = buffer[2 * k + 1] * -inverse;
        }
        for (size_t j = 0; j < 2 * length; ++j) {
            float& sample = rebuilt[2 * frame * hop + j];
            sample = j < 2 * hop && frame > 0 ? sample + buffer[j] : buffer[j];
            largest = std::max(largest, std::fabs(sample));
        }
    }
    const float scale = static_cast<float>(peak) / largest;
    std::array<std::vector<int16_t>, 2> out;
    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < outLength; ++i)
            out[static_cast<size_t>(c)].push_back(
                static_cast<int16_t>(static_cast<int32_t>(std::floor(rebuilt[2 * i + static_cast<size_t>(c)] * scale + 0.5f))));
    return out;
}

} // namespace

// Odd-sized hops (down to one sample) and runs of blocks that end mid-way through the
// vectorised lanes: the rebuild equals the plain frame-by-frame arithmetic to the bit.
TEST(NarrowbandSuppression, RebuildEqualsThePlainOverlapAdd)
{
    for (const int n : {2, 4, 8, 16, 32, 256}) {
        SCOPED_TRACE("n = " + std::to_string(n));
        Channels channels;
        auto spectra = NoisySpectra(channels, n, n * 40 + 3, n / 4 + 1, 2000);
        TraceCapture quiet;
        spectra->EstimateClipping(3.0);
        std::vector<float> mask(static_cast<size_t>(n), 1.0f);
        if (spectra->m_notchMask)
            std::copy_n(spectra->m_notchMask.get(), n, mask.begin());
        mask[static_cast<size_t>(n / 4 + 1)] = 0.0f; // the tone's bin, notched whatever the estimate found
        if (spectra->m_notchMask)
            spectra->m_notchMask[static_cast<size_t>(n / 4 + 1)] = 0.0f;
        const auto expected = ReferenceRebuild(channels, n, mask.data(), 12000);
        std::array<std::unique_ptr<SampleChannel>, 2> out;
        spectra->SuppressNarrowband(out, 2, 12000, nullptr);
        ASSERT_TRUE(out[0] && out[1]);
        for (size_t c = 0; c < 2; ++c) {
            ASSERT_EQ(static_cast<size_t>(out[c]->m_count), expected[c].size());
            for (size_t i = 0; i < expected[c].size(); ++i)
                ASSERT_EQ(out[c]->m_samples[i], expected[c][i]) << "channel " << c << ", sample " << i;
        }
    }
}

// The rebuild's working memory, once freed, holds the four 16-bit copies of the rebuilt
// length that the symbol analysis makes next (two delayed, two rotated), so that these take
// no pages the kernel would have to clear first.
TEST(NarrowbandSuppression, TheRebuildLeavesRoomForFourCopiesOfItsLength)
{
    constexpr int N = 1024;
    constexpr int32_t COUNT = 2500000 + 17; // each copy over 4 MiB, not whole huge pages
    Channels channels;
    auto spectra = NoisySpectra(channels, N, COUNT, 100, 3000);
    TraceCapture quiet;
    spectra->EstimateClipping(6.0);
    TrimLargeBlocks();
    std::array<std::unique_ptr<SampleChannel>, 2> out;
    spectra->SuppressNarrowband(out, 2, 16383, nullptr);
    ASSERT_TRUE(out[0] && out[1]);
    const size_t bytes = static_cast<size_t>(out[0]->m_count) * sizeof(int16_t);
    std::array<std::unique_ptr<SampleChannel>, 4> copies;
    const int16_t* lowest = nullptr;
    const int16_t* highest = nullptr;
    for (auto& copy : copies) {
        copy = SampleChannel::Create(out[0]->m_count, 2000000, SampleFill::Uninitialised);
        ASSERT_TRUE(copy);
        const int16_t* at = copy->m_samples.get();
        lowest = lowest ? std::min(lowest, at) : at;
        highest = highest ? std::max(highest, at) : at;
    }
    EXPECT_LT(static_cast<size_t>(highest - lowest) * sizeof(int16_t), 4 * LargeBlockBytes(bytes))
        << "all four lie in the one freed block";
    copies = {};
    TrimLargeBlocks();
}
