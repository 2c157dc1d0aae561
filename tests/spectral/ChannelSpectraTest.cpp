#include "SpectralTestSupport.h"
#include "calibration/CalibrationTable.h"
#include "platform/Trace.h"
#include "spectral/ChannelSpectra.h"
#include "spectral/Fft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Passes the arguments in the constructor's order: channels, channel count, wanted length, centre
// frequency, whether to keep every segment's transform, a null pointer, the notch mask and the
// response curve.
std::unique_ptr<ChannelSpectra> Build(const Channels& channels, int channelCount, int fftLength,
                                      bool storeFrames = false, const float* notchMask = nullptr,
                                      CalibrationTable* response = nullptr, double centre = 0.0)
{
    // The constructor writes its window line to the trace; catching it here keeps it out of the
    // test output.
    TraceCapture quiet;
    return std::make_unique<ChannelSpectra>(ChannelSpan(channels), channelCount, fftLength, centre, storeFrames,
                                            nullptr, notchMask, response);
}

// max_element returns the first of equal maxima, so an all-zero spectrum reports index 0.
size_t PeakIndex(const ChannelSpectra& spectra)
{
    const float* begin = spectra.m_spectrum.get();
    return static_cast<size_t>(std::max_element(begin, begin + spectra.m_binCount) - begin);
}

// Gaussian noise of standard deviation 3000 at 2 MS/s; the seed fixes it, so two calls with the
// same arguments give the same channels.
Channels Noise(int channelCount, int32_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> gauss(0.0, 3000.0);
    return MakeChannels(channelCount, count, 2000000.0, [&](int, int32_t) { return gauss(random); });
}

} // namespace

TEST(ChannelSpectra, ComplexTonesLandAboveAndBelowTheCentreInDisplayOrder)
{
    const int n = 64;
    // The display index is n/2 + bin: 5 goes to 37, -5 to 27, 0 to 32, and the edge bins 31 and
    // -32 to 63 and 0.
    for (int bin : {5, -5, 31, -32, 0}) {
        const auto spectra = Build(ComplexTone(4096, 64000.0, bin, n, 10000.0), 2, n);
        EXPECT_EQ(spectra->m_channelCount, 2);
        EXPECT_EQ(spectra->m_binCount, n);
        EXPECT_EQ(PeakIndex(*spectra), static_cast<size_t>(n / 2 + bin)) << "bin " << bin;
    }
}

TEST(ChannelSpectra, OneChannelKeepsThePositiveHalfFromTheCentre)
{
    const int n = 64;
    // A real cosine has equal peaks at +5 and -5; one channel keeps only the half from the centre
    // up, so index 5 is bin 5.
    const auto channels = MakeChannels(1, 4096, 64000.0, [&](int, int32_t i) {
        return 10000.0 * std::cos(2.0 * std::numbers::pi * 5 * i / n);
    });
    const auto spectra = Build(channels, 1, n);
    EXPECT_EQ(spectra->m_channelCount, 1);
    EXPECT_EQ(spectra->m_binCount, n / 2);
    EXPECT_EQ(PeakIndex(*spectra), 5u);
}

// An I/Q tone on a bin gives |X| = amplitude * (sum of the Hann window) in every segment,
// so the RMS amplitude is that times sqrt(2/N), however many segments there are.
TEST(ChannelSpectra, TheLevelIsTheRmsAmplitudeOfTheWindowedBin)
{
    const int n = 256;
    const double amplitude = 10000.0;
    const auto spectra = Build(ComplexTone(20000, 2000000.0, 12, n, amplitude), 2, n);
    TraceCapture quiet;
    // The same window the constructor builds for length 256, with no flat top and no shortening.
    const auto window = MakeFftWindow(n, 0, 0);
    double windowSum = 0.0;
    for (int k = 0; k < n; ++k)
        windowSum += window[k];
    // The tolerance is a thousandth of the amplitude.
    EXPECT_NEAR(spectra->m_spectrum[n / 2 + 12], amplitude * windowSum * std::sqrt(2.0 / n), amplitude * 1e-3);
}

TEST(ChannelSpectra, WritesTheWindowLineOfItsLength)
{
    const auto channels = Noise(2, 1000, 1);
    TraceCapture capture;
    ChannelSpectra spectra(ChannelSpan(channels), 2, 128, 0.0, false, nullptr, nullptr, nullptr);
    // The tapers figure is half the length, as MakeFftWindow reports it with no flat top.
    EXPECT_EQ(capture.Text(), "FFT Len = 128 shorten = 0 flatTop = 0 tapers = 64\n");
}

TEST(ChannelSpectra, SegmentsStartEveryHalfLengthAndNeverEndOnTheLastSample)
{
    const int n = 32;
    struct Case {
        int32_t samples;
        size_t segments;
    };
    // With n = 32 and a hop of 16, a segment starting at s * 16 is taken only if it ends before
    // the last sample: 64 samples allow starts 0 and 16 (start 32 would end on sample 63, the
    // last), 65 allow 32 too, 80 stop at three because start 48 ends on sample 79, and 81 take
    // four.
    const Case cases[] = {{2 * n, 2}, {2 * n + 1, 3}, {2 * n + n / 2, 3}, {2 * n + n / 2 + 1, 4}};
    for (const Case& c : cases) {
        const auto channels = Noise(2, c.samples, 7);
        const auto spectra = Build(channels, 2, n, true);
        ASSERT_EQ(spectra->m_fftLength, n);
        EXPECT_EQ(spectra->m_hop, n / 2);
        // The stored count is in complex points, n for every segment.
        ASSERT_EQ(spectra->m_storedCount, c.segments * n) << c.samples << " samples";
        // Each kept frame is the windowed transform of the samples from its start on.
        TraceCapture quiet;
        const auto window = MakeFftWindow(n, 0, 0);
        for (size_t s = 0; s < c.segments; ++s) {
            std::vector<float> frame(2 * n);
            for (int i = 0; i < n; ++i) {
                // Channel 0 is the real part and channel 1 the imaginary part of each point.
                frame[2 * i] = channels[0]->m_samples[s * n / 2 + i];
                frame[2 * i + 1] = channels[1]->m_samples[s * n / 2 + i];
            }
            // The comparison is bit for bit, so each kept frame must come from the samples as they
            // are, through this same Fft and window.
            Fft(frame.data(), n, window.get());
            std::vector<float> kept(2 * n);
            spectra->SegmentTransform(s, kept.data());
            EXPECT_EQ(std::memcmp(frame.data(), kept.data(), frame.size() * sizeof(float)), 0)
                << "segment " << s << " of " << c.samples << " samples";
            // The buffer keeps the last segment's transform.
            if (s + 1 == c.segments) {
                EXPECT_EQ(std::memcmp(spectra->m_fftBuffer.get(), frame.data(), 2 * n * sizeof(float)), 0);
            }
        }
    }
}

TEST(ChannelSpectra, StoresNoFramesUnlessAsked)
{
    const auto spectra = Build(Noise(2, 1000, 2), 2, 64, false);
    // Without storeFrames no frame arrays exist and the stored count stays 0, though the working
    // buffer is still allocated.
    EXPECT_EQ(spectra->m_frameChannels[0], nullptr);
    EXPECT_EQ(spectra->m_storedCount, 0u);
    EXPECT_NE(spectra->m_fftBuffer, nullptr);
    EXPECT_EQ(spectra->m_notchMask, nullptr);
    EXPECT_EQ(spectra->m_noiseFloor, nullptr);
}

// Too short for the wanted length: halve until it fits (never below 2), and never divide
// by a segment count of 0.
TEST(ChannelSpectra, ShortRecordingsShortenTheLengthAndStayFinite)
{
    struct Case {
        int32_t samples;
        int requested;
        int length;
        bool anySegment;
    };
    // The length halves while twice the length exceeds the sample count: 16384 samples keep 8192,
    // but 16383 drop to 4096 and 10000 also take 4096. A request of 48 comes out as 32 and a
    // request of 0 as 2. Three samples at length 2 and hop 1 still give one segment (samples 0 and
    // 1, ending before sample 2), while two or fewer give none.
    const Case cases[] = {
        {10000, 8192, 4096, true}, {16384, 8192, 8192, true}, {16383, 8192, 4096, true}, {100, 48, 32, true},
        {5, 4, 2, true},           {3, 4, 2, true},           {2, 4, 2, false},          {1, 4, 2, false},
        {0, 8192, 2, false},       {100, 0, 2, true},
    };
    for (const Case& c : cases) {
        const auto spectra = Build(Noise(2, c.samples, 3), 2, c.requested, true);
        EXPECT_EQ(spectra->m_fftLength, c.length) << c.samples << " samples, " << c.requested << " wanted";
        EXPECT_EQ(spectra->m_hop, c.length / 2);
        // With two channels the bin count equals the length, whatever length was chosen.
        ASSERT_EQ(spectra->m_binCount, c.length);
        bool anyNonZero = false;
        for (int i = 0; i < spectra->m_binCount; ++i) {
            ASSERT_TRUE(std::isfinite(spectra->m_spectrum[i])) << c.samples << " samples, bin " << i;
            anyNonZero = anyNonZero || spectra->m_spectrum[i] != 0.0f;
        }
        // Frames are kept here, so a stored count above 0 means that at least one segment fitted.
        EXPECT_EQ(spectra->m_storedCount != 0, c.anySegment) << c.samples << " samples";
        if (!c.anySegment) {
            EXPECT_FALSE(anyNonZero);
        }
    }
}

TEST(ChannelSpectra, TheNotchMaskIsShownInDisplayOrderAndDroppedWhenTheLengthShrinks)
{
    const int n = 16;
    std::vector<float> mask(n, 1.0f);
    mask[1] = 0.0f;     // +1 bin
    mask[n - 1] = 0.0f; // -1 bin
    // 64 samples fit length 16, so the 16-entry mask matches the length and is used.
    const auto kept = Build(Noise(2, 4 * n, 4), 2, n, false, mask.data());
    ASSERT_NE(kept->m_displayMask, nullptr);
    // The mask is given in transform order; shown in display order, index 1 moves to n/2 + 1 and
    // index n - 1 to n/2 - 1.
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(kept->m_displayMask[i], i == n / 2 + 1 || i == n / 2 - 1 ? 0.0f : 1.0f) << i;
    EXPECT_EQ(mask[1], 0.0f) << "the caller's mask is left as it was";

    // 31 samples halve the length to 8, and a mask of 16 entries no longer matches it.
    const auto shortened = Build(Noise(2, 2 * n - 1, 4), 2, n, false, mask.data());
    EXPECT_EQ(shortened->m_fftLength, n / 2);
    EXPECT_EQ(shortened->m_displayMask, nullptr);
}

TEST(ChannelSpectra, SilenceGivesAnAllZeroSpectrum)
{
    // Every bin must be exactly 0, not merely small.
    const auto spectra = Build(MakeChannels(2, 5000, 2000000.0, [](int, int32_t) { return 0.0; }), 2, 256);
    for (int i = 0; i < spectra->m_binCount; ++i)
        ASSERT_EQ(spectra->m_spectrum[i], 0.0f) << i;
}

TEST(ChannelSpectra, MissingOrUnequalChannelsAreReadOnlyAsFarAsTheyGo)
{
    // The second channel is cut to 300 samples, so only the first 300 samples of the first channel
    // are read.
    Channels unequal = Noise(2, 1000, 5);
    unequal[1] = SampleChannel::Create(300, 2000000.0);
    const auto shorter = Build(unequal, 2, 64);
    EXPECT_EQ(shorter->m_sampleCount, 300);
    EXPECT_EQ(shorter->m_channelCount, 2);

    Channels none;
    // With no channels at all the count falls back to one channel and every bin is 0.
    const auto empty = Build(none, 2, 64);
    EXPECT_EQ(empty->m_sampleCount, 0);
    EXPECT_EQ(empty->m_channelCount, 1);
    for (int i = 0; i < empty->m_binCount; ++i)
        EXPECT_EQ(empty->m_spectrum[i], 0.0f);

    Channels nulls(2);
    // Two null entries give no samples and no sample rate to take.
    const auto absent = Build(nulls, 2, 64);
    EXPECT_EQ(absent->m_sampleCount, 0);
    EXPECT_EQ(absent->m_sampleRate, 0.0);
}

// The response curve multiplies bin k of every transform by 10^(c(f)/20), f being the bin's
// own frequency: positive offsets in the lower half of the transform, negative in the upper.
TEST(ChannelSpectra, ResponseGainsFollowEachBinsFrequency)
{
    const int n = 64;
    const double centre = 100e6;
    const double sampleRate = 2000000.0;
    CalibrationTable response;
    // The gain runs from -6 dB at 1 MHz below the centre to +6 dB at 1 MHz above.
    response.SetPoints({{centre - 1e6, -6.0}, {centre + 1e6, 6.0}}); // a straight line through 0 dB at the centre
    const Channels channels = Noise(2, 20000, 6);
    const auto plain = Build(channels, 2, n, false, nullptr, nullptr, centre);
    const auto weighted = Build(channels, 2, n, false, nullptr, &response, centre);
    for (int i = 0; i < n; ++i) {
        // Display index i lies (i - n/2) bins of 31.25 kHz from the centre: i = 0 is centre - 1
        // MHz, with gain 10^(-6/20), about 0.50, and i = 48 is centre + 0.5 MHz, at +3 dB.
        const double frequency = centre + (i - n / 2) * sampleRate / n;
        const double gain = std::pow(10.0, response.Interpolate(frequency) / 20.0);
        // Both spectra come from the same noise, so their ratio is the gain alone.
        EXPECT_NEAR(weighted->m_spectrum[i] / plain->m_spectrum[i], gain, gain * 1e-5) << "display index " << i;
    }
}

TEST(ChannelSpectra, TheCompareCopyTakesTheSpectrumAndFiguresButNoWorkingBuffers)
{
    const int n = 64;
    auto source = Build(Noise(2, 5000, 8), 2, n, true);
    // These fields are set by hand after construction, so the checks below show that the copy
    // takes their values as they stand.
    source->m_notchMask = std::make_unique<float[]>(n);
    source->m_notchMask[3] = 1.0f;
    source->m_noiseFloor = std::make_unique<double[]>(n);
    source->m_noiseFloor[5] = 42.0;
    source->m_notchThreshold = 3.5;
    source->m_notchedPercent = 1.25;
    source->m_displayUnit = 1000.0;
    CalibrationTable here;
    CalibrationTable there;

    // The two calibration pointers are kept as given; the third argument, the second spectrum to
    // map, is null here.
    const ChannelSpectra copy(*source, &here, nullptr, &there);
    EXPECT_EQ(copy.m_hereCalibration, &here);
    EXPECT_EQ(copy.m_thereCalibration, &there);
    EXPECT_EQ(copy.m_sampleRate, source->m_sampleRate);
    EXPECT_EQ(copy.m_displayUnit, 1000.0);
    EXPECT_EQ(copy.m_fftLength, n);
    EXPECT_EQ(copy.m_binCount, n);
    EXPECT_EQ(copy.m_hop, n / 2);
    EXPECT_EQ(copy.m_sampleCount, 5000);
    // The stored count is copied, though the frames themselves are not.
    EXPECT_EQ(copy.m_storedCount, source->m_storedCount);
    EXPECT_EQ(copy.m_notchThreshold, 3.5);
    EXPECT_EQ(copy.m_notchedPercent, 1.25);
    ASSERT_NE(copy.m_notchMask, nullptr);
    EXPECT_EQ(copy.m_notchMask[3], 1.0f);
    ASSERT_NE(copy.m_noiseFloor, nullptr);
    EXPECT_EQ(copy.m_noiseFloor[5], 42.0);
    // The spectrum is a separate array holding equal values.
    EXPECT_NE(copy.m_spectrum.get(), source->m_spectrum.get());
    EXPECT_TRUE(std::equal(copy.m_spectrum.get(), copy.m_spectrum.get() + n, source->m_spectrum.get()));
    // Working buffers stay null, and with no second spectrum there is no mapped one.
    EXPECT_EQ(copy.m_fftBuffer, nullptr);
    EXPECT_EQ(copy.m_displayMask, nullptr);
    EXPECT_EQ(copy.m_frameChannels[0], nullptr);
    EXPECT_EQ(copy.m_thereSpectrum, nullptr);
}

// The second recording is placed on the first's frequency axis: each bin takes the
// second's bin nearest to the same absolute frequency, whatever either's centre, rate,
// length or channel count; bins outside the second's band stay 0 and are not counted.
TEST(ChannelSpectra, TheCompareCopyPlacesTheSecondRecordingOnTheFirstsFrequencyAxis)
{
    // Tracing the real second case: the first's bins are 31.25 kHz wide with index 32 at 0 Hz, and
    // the second's eight bins of 125 kHz start at 0 Hz. Index 31 (-31.25 kHz) rounds to second bin
    // 0 and index 61 (906.25 kHz) to bin 7, so indices 31 to 61 are covered, 31 bins. With centres
    // at 9.2 and 8.8 MHz, j = round(i - 19.2) + 32 = i + 13, so only i < 51 lands inside the
    // second's 64 bins.
    struct Case {
        int firstChannels, firstLength, secondChannels, secondLength;
        double firstCentre, secondCentre; // Hz
        int firstCovered, coveredBins;    // expected run of bins the second covers
    };
    // 2 MS/s throughout: an I/Q spectrum of n bins spans -1 .. +1 MHz about its centre in
    // bins of 2 MHz / n; a real one of n/2 bins runs from its centre up.
    const Case cases[] = {
        {2, 64, 2, 64, 0, 0, 0, 64},                 // the same axis: a copy
        {2, 64, 2, 128, 0, 0, 0, 64},                // finer bins: every second one
        {2, 64, 1, 16, 0, 0, 31, 31},                // a real second: 0 .. 1 MHz in 125 kHz bins
        {2, 64, 2, 64, 9.2e6, 8.8e6, 0, 51},         // tuned 0.4 MHz lower: 12.8 bins fewer
        {2, 64, 2, 64, 8.8e6, 9.2e6, 13, 51},
        {2, 64, 2, 64, 9.2e6, 20e6, 0, 0},           // no overlap at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.firstChannels << "x" << c.firstLength << " at " << c.firstCentre
                                          << " vs " << c.secondChannels << "x" << c.secondLength << " at "
                                          << c.secondCentre);
        const auto first = Build(Noise(c.firstChannels, 5000, 9), c.firstChannels, c.firstLength, false, nullptr,
                                 nullptr, c.firstCentre);
        const auto second = Build(Noise(c.secondChannels, 5000, 10), c.secondChannels, c.secondLength, false,
                                  nullptr, nullptr, c.secondCentre);
        // With no calibrations, only the second spectrum is mapped.
        const ChannelSpectra copy(*first, nullptr, second.get(), nullptr);
        ASSERT_NE(copy.m_thereSpectrum, nullptr);
        EXPECT_EQ(copy.m_thereFirstBin, c.firstCovered);
        EXPECT_EQ(copy.m_thereBins, c.coveredBins);
        const double firstWidth = 2e6 / c.firstLength;
        const double secondWidth = 2e6 / c.secondLength;
        // The loop runs to the larger of bin count and length, so for a one-channel first spectrum
        // the entries past its n/2 bins would also have to be 0.
        for (int i = 0; i < std::max(copy.m_binCount, copy.m_fftLength); ++i) {
            // The first's frequency at index i; an I/Q spectrum counts from n/2 bins below its
            // centre.
            const double f = c.firstCentre + (i - (c.firstChannels == 2 ? c.firstLength / 2 : 0)) * firstWidth;
            // The second's nearest bin to that frequency, offset in the same way; std::round sends
            // halves away from zero.
            const double j = std::round((f - c.secondCentre) / secondWidth) + (c.secondChannels == 2 ? c.secondLength / 2 : 0);
            const bool covered = i < copy.m_binCount && j >= 0 && j < second->m_binCount;
            ASSERT_EQ(copy.m_thereSpectrum[i], covered ? second->m_spectrum[static_cast<size_t>(j)] : 0.0f) << "bin " << i;
            // The covered indices must form one unbroken run.
            EXPECT_EQ(covered, i >= c.firstCovered && i < c.firstCovered + c.coveredBins) << "bin " << i;
        }
    }
}

// Recordings tuned 0.4 MHz apart hear one carrier at 9.0 MHz: in the comparison both
// spectra peak in the same bin.
TEST(ChannelSpectra, ACarrierOfTwoDifferentlyTunedRecordingsLandsInOneBin)
{
    const int n = 64;
    const double rate = 1.6e6; // 25 kHz bins: the 0.4 MHz between the centres is 16 bins
    const auto tuned = [&](double centre) {
        // At 9.2 MHz the tone sits at bin -8 and at 8.8 MHz at bin +8, hence the peaks at 24 and
        // 40.
        const double bin = (9.0e6 - centre) / (rate / n);
        Channels tone = ComplexTone(4096, rate, bin, n, 8000.0);
        TraceCapture quiet;
        return std::make_unique<ChannelSpectra>(ChannelSpan(tone), 2, n, centre, false, nullptr, nullptr, nullptr);
    };
    const auto first = tuned(9.2e6);
    const auto second = tuned(8.8e6);
    ASSERT_EQ(PeakIndex(*first), 32u - 8u);
    ASSERT_EQ(PeakIndex(*second), 32u + 8u);
    // The second spectrum, once mapped, must peak where the first does.
    const ChannelSpectra copy(*first, nullptr, second.get(), nullptr);
    const float* there = copy.m_thereSpectrum.get();
    EXPECT_EQ(std::max_element(there, there + n) - there, 32 - 8);
    // 9.2 MHz - 8 * 25 kHz is exactly 9.0 MHz, so the value is compared exactly.
    EXPECT_EQ(copy.FrequencyOfBin(32 - 8), 9.0e6);
}
