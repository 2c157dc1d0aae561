// The survey's band filter: a nearly noise-free DMT passes with its waveform, white noise
// keeps the share of the band its tones span, carriers on tones in use stay, and a recording
// whose band holds none of the tones is left alone.
#include "DmtBandFilter.h"
#include "RadiatedDmt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The share of a band of `sampleRate` Hz that lies within half a spacing of a tone in use,
// counted from the tone groups' edges as they stand, widened or narrowed by `margin` tones
// at each of the four.
double ShareOfTonesInUse(double sampleRate, int margin)
{
    int tones = 0;
    for (int k = -1000; k <= 1000; ++k)
        tones += ToneInUse(k) && std::fabs(k * DMT_TONE_SPACING) < sampleRate / 2;
    return (tones + 4 * margin) * DMT_TONE_SPACING / sampleRate;
}

// Normalised correlation of the complex recordings before and after: 1 for the same waveform
// at any scale.
double Likeness(const RadiatedChannels& a, const RadiatedChannels& b)
{
    double cross = 0.0;
    double powerA = 0.0;
    double powerB = 0.0;
    for (int32_t n = 0; n < a[0]->m_count; ++n)
        for (int c = 0; c < 2; ++c) {
            const double x = a[c]->m_samples[n];
            const double y = b[c]->m_samples[n];
            cross += x * y;
            powerA += x * x;
            powerB += y * y;
        }
    return cross / std::sqrt(powerA * powerB);
}

struct BandCase {
    const char* name;
    RadiatedSpec spec;
    int margin; // tones
    bool filtered;
    double keptPower;   // expected share of the power
    double tolerance;   // on keptPower
    double minLikeness; // of the waveform after to the one before
};

TEST(DmtBandFilter, KeepsTheTonesInUseAndNothingElse)
{
    using K = RecordingKind;
    const RadiatedSpec noise{K::NoiseOnly, 2000000.0, 0.3, 0.0, 0.0, {}, 4};
    const BandCase cases[] = {
        // The DMT's own tones, 40 dB over the noise: untouched but for the sidelobes of its
        // symbol edges beyond the outermost tones.
        {"DMT +40 dB", {K::Dmt, 2000000.0, 0.3, 12.0, 40.0, {}, 3}, 0, true, 1.0, 0.01, 0.995},
        {"noise 2 MS/s", noise, 0, true, ShareOfTonesInUse(2000000.0, 0), 0.01, 0.0},
        {"noise 2 MS/s, 13 tones wider", noise, 13, true, ShareOfTonesInUse(2000000.0, 13), 0.01, 0.0},
        {"noise 2 MS/s, 13 tones narrower", noise, -13, true, ShareOfTonesInUse(2000000.0, -13), 0.01, 0.0},
        {"noise 1.92 MS/s, odd length", {K::NoiseOnly, 1920000.0, 0.2001, 0.0, 0.0, {}, 5}, 0, true,
         ShareOfTonesInUse(1920000.0, 0), 0.01, 0.0},
        // Four carriers and no noise: 300 and 100 kHz on tones in use, -100 kHz between the
        // groups, 700 kHz above the upper one (its mirror image lies in the lower one).
        {"carriers", {K::NoiseOnly, 2000000.0, 0.3, 0.0, 0.0, {300000.0, 100000.0, -100000.0, 700000.0}, 6}, 0, true,
         0.5, 0.01, 0.0},
        {"audio 44.1 kHz", {K::AudioLike, 44100.0, 0.5, 0.0, 0.0, {}, 7}, 0, false, 1.0, 0.0, 1.0},
    };
    for (const BandCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RadiatedChannels before = MakeRadiatedRecording(c.spec);
        RadiatedChannels after = MakeRadiatedRecording(c.spec);
        const BandFilterOutcome outcome = KeepTonesInUse(after, c.margin);
        EXPECT_EQ(outcome.filtered, c.filtered);
        EXPECT_NEAR(outcome.keptPower, c.keptPower, c.tolerance);
        EXPECT_EQ(outcome.clipped, 0);
        if (c.minLikeness > 0) {
            EXPECT_GE(Likeness(before, after), c.minLikeness);
        }
    }
}

// The rescaling restores the rms the recording had, whatever share the mask removed.
TEST(DmtBandFilter, KeepsTheRms)
{
    const RadiatedSpec spec{RecordingKind::NoiseOnly, 2000000.0, 0.3, 0.0, 0.0, {}, 8};
    const RadiatedChannels before = MakeRadiatedRecording(spec);
    RadiatedChannels after = MakeRadiatedRecording(spec);
    KeepTonesInUse(after);
    auto power = [](const RadiatedChannels& r) {
        double sum = 0.0;
        for (int c = 0; c < 2; ++c)
            for (const int16_t v : r[c]->Samples())
                sum += static_cast<double>(v) * v;
        return sum;
    };
    EXPECT_NEAR(power(after) / power(before), 1.0, 1e-3);
}

} // namespace
