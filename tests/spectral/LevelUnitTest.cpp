#include "SpectralTestSupport.h"

#include "platform/Trace.h"
#include "spectral/ChannelSpectra.h"
#include "spectral/LevelUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

namespace {

constexpr double FULL_SCALE_16 = 32767.0;
constexpr double SAMPLE_RATE = 2000000.0;

std::unique_ptr<ChannelSpectra> Spectra(const Channels& channels, int channelCount, int fftLength,
                                        bool storeFrames = false)
{
    TraceCapture quiet;
    auto spectra = std::make_unique<ChannelSpectra>(ChannelSpan(channels.data(), channels.size()), channelCount,
                                                    fftLength, 0.0, storeFrames, nullptr, nullptr, nullptr);
    spectra->m_level.fullScale = FULL_SCALE_16;
    return spectra;
}

double LevelDb(const ChannelSpectra& spectra, int bin, LevelUnit unit)
{
    return 20.0 * std::log10(spectra.m_spectrum[bin] * AbsoluteLevelFactor(spectra.m_level, unit).value());
}

// The highest bin's level: a tone at a bin's centre.
double PeakDb(const ChannelSpectra& spectra, LevelUnit unit)
{
    const float* begin = spectra.m_spectrum.get();
    const int peak = static_cast<int>(std::max_element(begin, begin + spectra.m_binCount) - begin);
    return LevelDb(spectra, peak, unit);
}

// The mean power of the bins from `first` to `last`, in dB: what noise of a flat density reads.
double MeanDb(const ChannelSpectra& spectra, int first, int last, LevelUnit unit)
{
    double power = 0.0;
    for (int i = first; i < last; ++i)
        power += std::pow(10.0, LevelDb(spectra, i, unit) / 10.0);
    return 10.0 * std::log10(power / (last - first));
}

// Gaussian noise of `sigma` in each channel.
Channels Noise(int channelCount, int32_t count, double sigma)
{
    std::mt19937 random(11);
    std::normal_distribution<double> gauss(0.0, sigma);
    return MakeChannels(channelCount, count, SAMPLE_RATE, [&](int, int32_t) { return gauss(random); });
}

} // namespace

// 0 dBFS is a full-scale tone: a complex exponential of magnitude FS in an I/Q recording, a
// real sine of amplitude FS in a one-channel one; a real sine in I alone is two tones.
TEST(LevelUnit, FullScaleTonesReadZeroDbfsWhateverTheFftLength)
{
    struct Case {
        int channels;
        double amplitude;
        bool realInIq; // a real sine in I, Q silent
        double expected;
    };
    const Case cases[] = {
        {2, FULL_SCALE_16, false, 0.0},
        {2, FULL_SCALE_16 / 2, false, -6.0206},
        {1, FULL_SCALE_16, false, 0.0},
        {1, FULL_SCALE_16 / 10, false, -20.0},
        {2, FULL_SCALE_16, true, -6.0206},
    };
    for (const Case& c : cases) {
        for (int n : {256, 4096}) {
            const double bin = 20.0 * n / 256;
            const auto channels = MakeChannels(c.channels, 1 << 16, SAMPLE_RATE, [&](int channel, int32_t i) {
                const double phase = 2.0 * std::numbers::pi * bin * i / n;
                if (channel == 1)
                    return c.realInIq ? 0.0 : c.amplitude * std::sin(phase);
                return c.amplitude * std::cos(phase);
            });
            const auto spectra = Spectra(channels, c.channels, n);
            EXPECT_NEAR(PeakDb(*spectra, LevelUnit::Dbfs), c.expected, 0.1)
                << c.channels << " channels, amplitude " << c.amplitude << ", n " << n;
        }
    }
}

// White noise of variance s^2 per channel: I/Q noise has the power 2 s^2 over the sample rate
// (two-sided), real noise s^2 over half of it (one-sided) on the real sine's reference of
// FS^2 / 2. The density reads the same at every FFT length; the level of a bin does not.
TEST(LevelUnit, WhiteNoiseReadsItsDensityInDbfsPerHz)
{
    const double sigma = 3000.0;
    const double iqDensity = 10.0 * std::log10(2.0 * sigma * sigma / (SAMPLE_RATE * FULL_SCALE_16 * FULL_SCALE_16));
    const double realDensity = 10.0 * std::log10(4.0 * sigma * sigma / (SAMPLE_RATE * FULL_SCALE_16 * FULL_SCALE_16));
    for (const auto& [channelCount, expected] : {std::pair{2, iqDensity}, std::pair{1, realDensity}}) {
        const Channels channels = Noise(channelCount, 1 << 18, sigma);
        double binLevel[2] = {};
        int k = 0;
        for (int n : {256, 4096}) {
            const auto spectra = Spectra(channels, channelCount, n);
            // The real spectrum's DC bin holds twice the density of the others: it is left out.
            const int first = channelCount == 1 ? 1 : 0;
            EXPECT_NEAR(MeanDb(*spectra, first, spectra->m_binCount, LevelUnit::DbfsPerHz), expected, 0.1)
                << channelCount << " channels, n " << n;
            binLevel[k++] = MeanDb(*spectra, first, spectra->m_binCount, LevelUnit::Dbfs);
        }
        // Sixteen times the bins share the same power: 12 dB less in each.
        EXPECT_NEAR(binLevel[0] - binLevel[1], 12.04, 0.1);
    }
}

TEST(LevelUnit, NoAbsoluteLevelWithoutAFullScaleOrForTheRelativeUnit)
{
    const auto spectra = Spectra(Noise(2, 4096, 100.0), 2, 256);
    EXPECT_FALSE(AbsoluteLevelFactor(spectra->m_level, LevelUnit::Relative));
    LevelBasis unknown = spectra->m_level;
    unknown.fullScale = 0.0;
    EXPECT_FALSE(AbsoluteLevelFactor(unknown, LevelUnit::Dbfs));
    unknown.fullScale = NAN;
    EXPECT_FALSE(AbsoluteLevelFactor(unknown, LevelUnit::DbfsPerHz));
    EXPECT_TRUE(AbsoluteLevelFactor(spectra->m_level, LevelUnit::Calibrated));
}

TEST(LevelUnit, OptionNamesGoBothWays)
{
    for (LevelUnit unit : {LevelUnit::Relative, LevelUnit::Dbfs, LevelUnit::DbfsPerHz, LevelUnit::Calibrated})
        EXPECT_EQ(LevelUnitOfOption(LevelUnitOption(unit)), unit);
    EXPECT_EQ(std::string(LevelUnitSymbol(LevelUnit::DbfsPerHz)), "dBFS/Hz");
    EXPECT_FALSE(LevelUnitOfOption("dBFS"));
    EXPECT_FALSE(LevelUnitOfOption(""));
}

// The rebuild of narrowband suppression is scaled to a peak of its own; the gain it returns
// carries the full scale over, so that the noise left reads the density it had.
TEST(LevelUnit, SuppressedSpectrumKeepsTheNoiseDensity)
{
    const int n = 1024;
    Channels channels = Noise(2, 1 << 18, 300.0);
    for (int32_t i = 0; i < channels[0]->m_count; ++i) {
        const double phase = 2.0 * std::numbers::pi * 100.5 * i / n;
        channels[0]->m_samples[i] = static_cast<int16_t>(channels[0]->m_samples[i] + std::lround(8000 * std::cos(phase)));
        channels[1]->m_samples[i] = static_cast<int16_t>(channels[1]->m_samples[i] + std::lround(8000 * std::sin(phase)));
    }
    const auto spectra = Spectra(channels, 2, n, true);
    TraceCapture quiet;
    spectra->EstimateClipping(6.0);
    std::vector<std::unique_ptr<SampleChannel>> out(2);
    const float* mask = nullptr;
    const double gain = spectra->SuppressNarrowband(out, 2, 16383, &mask);
    ASSERT_TRUE(out[0] && out[1]);
    EXPECT_GT(gain, 1.0); // the carrier gone, the rest is raised to the peak asked for
    const auto suppressed = Spectra(out, 2, n);
    suppressed->m_level.fullScale = FULL_SCALE_16 * gain;
    // Well away from the carrier (display bin n/2 + 100) on both sides.
    const double before = MeanDb(*spectra, 0, n / 2, LevelUnit::DbfsPerHz);
    const double after = MeanDb(*suppressed, 0, n / 2, LevelUnit::DbfsPerHz);
    EXPECT_NEAR(after, before, 0.1);
}
