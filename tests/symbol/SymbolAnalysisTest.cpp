/*
 * Tests SymbolAnalysis construction and geometry. Construction clamps the channel count,
 * SetCyclicExtension sizes the extended symbol and its correlator, LoRotation gives the turn of
 * the oscillator grid per symbol, and Derotate builds fractionally delayed copies and a rotated
 * partner pair. Channels are tones, constants or random samples made by the FilterTestSupport
 * helpers. Every test that derotates calls SetCyclicExtension first, because Derotate reads the
 * geometry that call sets. Refused geometries print one line and leave the correlator null and the
 * bin count zero.
 */
#include "FilterTestSupport.h"

#include "platform/Trace.h"
#include "symbol/SymbolAnalysis.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The state of an analysis before SetCyclicExtension or Derotate: no correlator, a zero geometry,
// no delayed copy or partner for any of the MAX_ANALYSED_CHANNELS slots, and no applied rotation.
void ExpectNothingComputed(const SymbolAnalysis& analysis)
{
    EXPECT_EQ(analysis.Correlator(), nullptr);
    EXPECT_EQ(analysis.Geometry().m_ceWidth, 0.0);
    EXPECT_EQ(analysis.Geometry().m_symRepeat, 0.0);
    EXPECT_EQ(analysis.Geometry().m_ioffset, 0);
    EXPECT_EQ(analysis.Geometry().m_irepeat, 0u);
    for (int i = 0; i < SymbolAnalysis::MAX_ANALYSED_CHANNELS; ++i) {
        EXPECT_EQ(analysis.Delayed(i), nullptr);
        EXPECT_EQ(analysis.Partner(i).Channel(), nullptr);
    }
    EXPECT_EQ(analysis.AppliedRotation(), 0.0);
}

} // namespace

TEST(SymbolAnalysis, NewAnalysisKeepsWhatThePipelineGivesAndZeroesTheRest)
{
    std::array<std::unique_ptr<SampleChannel>, MAX_CHANNELS> channels;
    channels[0] = SampleChannel::Create(10, 2000000.0);
    channels[1] = SampleChannel::Create(10, 2000000.0);
    // 2000000 / 4312.5 gives a width of about 463.768 samples, which is stored unchanged.
    const SymbolAnalysis analysis(2, 2000000.0 / 4312.5, ChannelSpan(channels.data(), 2), 7.1e6);
    EXPECT_EQ(analysis.ChannelCount(), 2);
    EXPECT_DOUBLE_EQ(analysis.Geometry().m_symWidth, 2000000.0 / 4312.5);
    EXPECT_EQ(analysis.Source().data(), channels.data());
    EXPECT_EQ(analysis.Source().size(), 2u);
    EXPECT_EQ(analysis.CentreFrequency(), 7.1e6);
    ExpectNothingComputed(analysis);

    // The default constructor gives no channels and an empty source.
    const SymbolAnalysis blank;
    EXPECT_EQ(blank.ChannelCount(), 0);
    EXPECT_TRUE(blank.Source().empty());
    ExpectNothingComputed(blank);
}

// Only two channels have delayed and rotated copies, and only channels that exist count.
TEST(SymbolAnalysis, ChannelCountStaysWithinTheCopiesAndTheSource)
{
    std::array<std::unique_ptr<SampleChannel>, MAX_CHANNELS> channels;
    struct Case {
        int given;
        size_t sourceChannels;
        int expected;
    };
    // The count is the smallest of the given count, the source size and 2, with a negative count
    // giving 0. For example {3,3} gives 2, {2,1} gives 1 and {-1,2} gives 0. The channel slots are
    // all null here, so only the span size matters.
    for (const Case& c : {Case{1, 1, 1}, Case{2, 2, 2}, Case{3, 3, 2}, Case{2, 1, 1}, Case{-1, 2, 0}, Case{10, 10, 2}}) {
        const SymbolAnalysis analysis(c.given, 100.0, ChannelSpan(channels.data(), c.sourceChannels), 0.0);
        EXPECT_EQ(analysis.ChannelCount(), c.expected) << c.given << " of " << c.sourceChannels;
    }
}

namespace {

// Channel 1 is the same tone shifted by -PI/2; the derotate test reads the pair as cosine and sine
// of one phase.
std::array<std::unique_ptr<SampleChannel>, MAX_CHANNELS> ToneChannels(int32_t samples, double amplitude, double omega,
                                                                     double rate = 2000000.0)
{
    std::array<std::unique_ptr<SampleChannel>, MAX_CHANNELS> channels;
    channels[0] = MakeChannel(Tone(static_cast<size_t>(samples), amplitude, omega), rate);
    channels[1] = MakeChannel(Tone(static_cast<size_t>(samples), amplitude, omega, -PI / 2), rate);
    return channels;
}

} // namespace

TEST(SymbolGeometry, CyclicExtensionSetsTheSymbolLengths)
{
    struct Case {
        double symWidth;
        int ce;
        double ceWidth;
        unsigned bins;
    };
    // The extension width is symWidth * ce / 64, and the bin count is the extended symbol rounded
    // to the nearest sample. 463.768 * 69/64 = 500 exactly, 640 + 160 = 800, and 1 + 5/64 = 1.078
    // gives 1.
    for (const Case& c : {Case{2000000.0 / 4312.5, 5, 2000000.0 / 4312.5 * 5 / 64, 500},
                          Case{640.0, 16, 160.0, 800}, Case{64.0, 6, 6.0, 70}, Case{64.0, 5, 5.0, 69},
                          Case{1.0, 5, 5.0 / 64, 1}}) {
        // Geometry needs only the width, so no count and no channels are given.
        SymbolAnalysis analysis(0, c.symWidth, ChannelSpan(), 0.0);
        ASSERT_TRUE(analysis.SetCyclicExtension(c.ce)) << c.symWidth;
        EXPECT_DOUBLE_EQ(analysis.Geometry().m_ceWidth, c.ceWidth);
        EXPECT_DOUBLE_EQ(analysis.Geometry().m_symRepeat, c.symWidth + c.ceWidth);
        EXPECT_EQ(analysis.Geometry().m_irepeat, c.bins);
        ASSERT_NE(analysis.Correlator(), nullptr);
        EXPECT_EQ(analysis.Correlator()->m_bins, c.bins);
    }
}

TEST(SymbolGeometry, SameBinCountKeepsTheCorrelator)
{
    SymbolAnalysis analysis(0, 20.0, ChannelSpan(), 0.0);
    // The correlator is kept when the rounded bin count is unchanged. The widths are still
    // updated.
    ASSERT_TRUE(analysis.SetCyclicExtension(5)); // 21.5625 -> 22 bins
    const CeCorrelator* first = analysis.Correlator();
    ASSERT_TRUE(analysis.SetCyclicExtension(6)); // 21.875 -> 22 bins
    EXPECT_EQ(analysis.Correlator(), first);
    EXPECT_DOUBLE_EQ(analysis.Geometry().m_ceWidth, 20.0 * 6 / 64);
    EXPECT_DOUBLE_EQ(analysis.Geometry().m_symRepeat, 21.875);
    ASSERT_TRUE(analysis.SetCyclicExtension(16)); // 25 bins
    // Going to 25 bins replaces the correlator with a new one of the new size.
    EXPECT_NE(analysis.Correlator(), first);
    EXPECT_EQ(analysis.Geometry().m_irepeat, 25u);
    EXPECT_EQ(analysis.Correlator()->m_bins, 25u);
}

// The symbol width is sample rate / subcarrier spacing; neither is range-checked where it
// is entered, so widths of 0, negative, infinite, NaN or below one sample arrive here.
TEST(SymbolGeometry, WidthsThatCannotBeAnalysedAreRefused)
{
    struct Case {
        double symWidth;
        int ce;
        const char* line;
    };
    const double nan = std::nan("");
    // Refused cases are: zero, negative, infinite, NaN and sub-sample widths; a negative
    // extension; and 2e6 * 69/64 = 2156250 samples, beyond the 1048576 the correlator holds.
    for (const Case& c : {
             Case{0.0, 5, "Symbol analysis skipped: a DMT symbol of 0 samples cannot be analysed\n"},
             Case{-463.8, 5, "Symbol analysis skipped: a DMT symbol of -463.8 samples cannot be analysed\n"},
             Case{2000000.0 / 0.0, 5, "Symbol analysis skipped: a DMT symbol of inf samples cannot be analysed\n"},
             Case{nan, 5, "Symbol analysis skipped: a DMT symbol of nan samples cannot be analysed\n"},
             Case{0.99, 5, "Symbol analysis skipped: a DMT symbol of 0.99 samples cannot be analysed\n"},
             Case{463.8, -3, "Symbol analysis skipped: a cyclic extension of -3/64 cannot be analysed\n"},
             Case{2e6, 5,
                  "Symbol analysis skipped: an extended symbol of 2156250 samples exceeds the 1048576 the "
                  "correlator holds\n"},
         }) {
        SymbolAnalysis analysis(0, c.symWidth, ChannelSpan(), 0.0);
        TraceCapture console;
        // A refusal prints exactly its line and leaves no correlator and no bins behind.
        EXPECT_FALSE(analysis.SetCyclicExtension(c.ce));
        EXPECT_EQ(console.Text(), c.line);
        EXPECT_EQ(analysis.Correlator(), nullptr);
        EXPECT_EQ(analysis.Geometry().m_irepeat, 0u);
    }
}

TEST(SymbolGeometry, LoRotationIsTheTurnOfTheGridPerSymbol)
{
    std::array<std::unique_ptr<SampleChannel>, MAX_CHANNELS> channels;
    channels[0] = SampleChannel::Create(10, 2000000.0);
    const double symWidth = 2000000.0 / 4312.5;
    struct Case {
        double centre;
        double ppm;
        double rotate;
        const char* line;
    };
    // loCycles is the centre over the grid spacing of channel rate / symWidth = 4312.5, divided by
    // 1 + ppm/1e6. loOffset is loCycles less its nearest integer, and rotate is -2π * loOffset. So
    // 1000.25 gives 0.25 and -PI/2, while 100.75 gives -0.25 and +PI/2.
    for (const Case& c : {
             Case{4312.5 * 1000.25, 0.0, -PI / 2,
                  "loCycles = 1000.250000, loOffset=0.250000, rotate = -1.570796, deg = -90.000000\n"},
             Case{4312.5 * 100.75, 0.0, PI / 2,
                  "loCycles = 100.750000, loOffset=-0.250000, rotate = 1.570796, deg = 90.000000\n"},
             // 1000.5 / (1 + 1e-4) = 1000.39996: the rate error moves the grid.
             Case{4312.5 * 1000.5, 100.0, -0.39996000399960004 * 2 * PI,
                  "loCycles = 1000.399960, loOffset=0.399960, rotate = -2.513023, deg = -143.985601\n"},
         }) {
        SymbolAnalysis analysis(1, symWidth, ChannelSpan(channels.data(), 1), c.centre);
        TraceCapture console;
        EXPECT_NEAR(analysis.LoRotation(c.ppm), c.rotate, 1e-9);
        EXPECT_EQ(console.Text(), c.line);
    }
    // Nothing to work with: no rotation and no line.
    channels[0]->m_sampleRate = 0.0;
    SymbolAnalysis noRate(1, symWidth, ChannelSpan(channels.data(), 1), 7.1e6);
    TraceCapture console;
    EXPECT_EQ(noRate.LoRotation(0.0), 0.0);
    EXPECT_EQ(SymbolAnalysis().LoRotation(0.0), 0.0);
    EXPECT_EQ(console.Text(), "");
}

// The delayed copy stands for the source one fractional symbol later, less the integer part
// carried by m_ioffset; the partners are that pair turned by -rotation.
TEST(SymbolGeometry, DerotateDelaysByTheFractionAndRotatesThePair)
{
    const double omega = 0.05;
    const double amplitude = 10000.0;
    auto channels = ToneChannels(2000, amplitude, omega); // amplitude * e^(j omega n)
    const double symWidth = 463.768116;
    SymbolAnalysis analysis(2, symWidth, ChannelSpan(channels.data(), 2), 0.0);
    ASSERT_TRUE(analysis.SetCyclicExtension(5));
    TraceCapture console;
    ASSERT_TRUE(analysis.Derotate(0.7));
    // The width 463.768116 rounds to 464, leaving a fractional offset of -0.231884 that the
    // delayed copy carries.
    EXPECT_EQ(console.Text(), "symWidth = 463.768116, m_ioffset = 464, offset = -0.231884\n");
    EXPECT_EQ(analysis.Geometry().m_ioffset, 464 - 31);
    EXPECT_EQ(analysis.AppliedRotation(), 0.7);
    ASSERT_NE(analysis.Delayed(1), nullptr);
    ASSERT_TRUE(analysis.Partner(1).IsRotated());
    // The copies are 63 samples shorter than the 2000-sample source.
    EXPECT_EQ(analysis.Delayed(0)->m_count, 2000 - 63);
    EXPECT_EQ(analysis.Partner(0).Count(), 2000 - 63);
    const double fraction = symWidth - 464;
    // Sample k of a delayed copy matches the source at k + 31 + fraction. The partners match it
    // turned by -0.7 rad, within 3 counts of 10000. Checks run from 100 to 1800, clear of both
    // ends.
    for (int32_t k = 100; k < 1800; k += 37) {
        const double phase = omega * (k + 31 + fraction);
        EXPECT_NEAR(analysis.Delayed(0)->m_samples[k], amplitude * std::cos(phase), 3.0) << k;
        EXPECT_NEAR(analysis.Delayed(1)->m_samples[k], amplitude * std::sin(phase), 3.0) << k;
        EXPECT_NEAR(analysis.Partner(0).At(k), amplitude * std::cos(phase - 0.7), 3.0) << k;
        EXPECT_NEAR(analysis.Partner(1).At(k), amplitude * std::sin(phase - 0.7), 3.0) << k;
    }
}

TEST(SymbolGeometry, DerotateRemakesOnlyWhatTheRotationChanged)
{
    auto channels = ToneChannels(1000, 5000.0, 0.1);
    SymbolAnalysis analysis(2, 100.3, ChannelSpan(channels.data(), 2), 0.0);
    ASSERT_TRUE(analysis.SetCyclicExtension(5));
    ASSERT_TRUE(analysis.Derotate(0.5));
    const SampleChannel* delayed = analysis.Delayed(0);
    ASSERT_TRUE(analysis.Partner(0).IsRotated());
    // Copies Partner(0) sample by sample so that whole contents can be compared before and after.
    const auto samples = [&] {
        std::vector<int16_t> all(static_cast<size_t>(analysis.Partner(0).Count()));
        for (size_t k = 0; k < all.size(); ++k)
            all[k] = analysis.Partner(0).At(static_cast<int64_t>(k));
        return all;
    };
    const std::vector<int16_t> before = samples();

    TraceCapture console;
    ASSERT_TRUE(analysis.Derotate(0.5));
    EXPECT_EQ(samples(), before);

    // A new rotation keeps the same delayed copy but remakes the partner samples. Only the first
    // Derotate prints the width line.
    ASSERT_TRUE(analysis.Derotate(1.0));
    EXPECT_EQ(analysis.Delayed(0), delayed);
    ASSERT_TRUE(analysis.Partner(0).IsRotated());
    EXPECT_NE(samples(), before);
    EXPECT_EQ(analysis.AppliedRotation(), 1.0);
    EXPECT_EQ(console.Text(), ""); // the delayed copies are made once
}

// A rotation of 0 (no centre frequency) would copy every delayed sample unchanged: the
// delayed pair is the partner, and a later real rotation still gets its copies.
TEST(SymbolGeometry, NoRotationUsesTheDelayedPair)
{
    auto channels = ToneChannels(1000, 5000.0, 0.1);
    SymbolAnalysis analysis(2, 100.3, ChannelSpan(channels.data(), 2), 0.0);
    ASSERT_TRUE(analysis.SetCyclicExtension(5));
    // -0.0 compares equal to 0.0, so it also uses the delayed pair. The final 0.0 after 0.4
    // returns to the delayed pair from rotated copies.
    for (const double rotate : {0.0, -0.0, 0.4, 0.0}) {
        ASSERT_TRUE(analysis.Derotate(rotate)) << rotate;
        for (int i = 0; i < 2; ++i) {
            const PartnerChannel& partner = analysis.Partner(i);
            if (rotate == 0.0) {
                EXPECT_FALSE(partner.IsRotated()) << rotate;
                EXPECT_EQ(partner.Channel(), analysis.Delayed(i)) << rotate;
            } else {
                ASSERT_TRUE(partner.IsRotated());
                EXPECT_NE(partner.At(200), analysis.Delayed(i)->m_samples[200]);
            }
        }
    }
}

// Both channels near full scale rotated by 45 degrees reach 46340: kept at 32767.
TEST(SymbolGeometry, RotatedValuesBeyondSixteenBitsAreClamped)
{
    std::array<std::unique_ptr<SampleChannel>, MAX_CHANNELS> channels;
    channels[0] = MakeChannel(std::vector<int16_t>(300, 32767));
    channels[1] = MakeChannel(std::vector<int16_t>(300, 32767));
    SymbolAnalysis analysis(2, 100.0, ChannelSpan(channels.data(), 2), 0.0);
    ASSERT_TRUE(analysis.SetCyclicExtension(5));
    struct Case {
        double rotate;
        int16_t i, q;
    };
    // Turning (32767, 32767) by -PI/4 gives (46340, 0), which is clamped to 32767. Turning it by
    // +PI/4 gives (0, 46340), also clamped.
    for (const Case& c : {Case{PI / 4, 32767, 0}, Case{-PI / 4, 0, 32767}}) {
        ASSERT_TRUE(analysis.Derotate(c.rotate));
        EXPECT_NEAR(analysis.Partner(0).At(100), c.i, 1) << c.rotate;
        EXPECT_NEAR(analysis.Partner(1).At(100), c.q, 1) << c.rotate;
    }
}

// One channel has no I/Q pair: its delayed copy is its partner, unrotated.
TEST(SymbolGeometry, OneChannelIsNotRotated)
{
    std::array<std::unique_ptr<SampleChannel>, MAX_CHANNELS> channels;
    channels[0] = MakeChannel(RandomSamples(500, 1000, 1));
    SymbolAnalysis analysis(1, 100.0, ChannelSpan(channels.data(), 1), 0.0);
    ASSERT_TRUE(analysis.SetCyclicExtension(5));
    // With one channel there is no second delayed copy and the partner stays unrotated, yet the
    // requested 0.5 is still recorded as the applied rotation.
    ASSERT_TRUE(analysis.Derotate(0.5));
    EXPECT_NE(analysis.Delayed(0), nullptr);
    EXPECT_EQ(analysis.Delayed(1), nullptr);
    EXPECT_FALSE(analysis.Partner(0).IsRotated());
    EXPECT_EQ(analysis.Partner(0).Channel(), analysis.Delayed(0));
    EXPECT_EQ(analysis.AppliedRotation(), 0.5);
}
