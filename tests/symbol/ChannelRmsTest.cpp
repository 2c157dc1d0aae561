/*
 * Tests for ChannelRms: an empty or default-constructed channel gives zero, a few small inputs
 * give hand-computed values, and random channels of odd and even lengths match a direct root mean
 * square of every sample.
 */
#include "FilterTestSupport.h"

#include "symbol/ChannelRms.h"

#include <gtest/gtest.h>

TEST(ChannelRms, EmptyChannelGivesZero)
{
    const auto empty = SampleChannel::Create(0, 48000.0);
    EXPECT_EQ(ChannelRms(*empty), 0.0);
    EXPECT_EQ(ChannelRms(SampleChannel()), 0.0);
}

TEST(ChannelRms, KnownValues)
{
    struct Case {
        std::vector<int16_t> samples;
        double expected;
    };
    // Each case's rms worked by hand: {3, -4} gives sqrt((9 + 16) / 2) = sqrt(12.5); 1001 copies
    // of -32768 give 32768, one above the largest positive int16.
    const Case cases[] = {
        {{5}, 5.0},
        {{-5}, 5.0},
        {{3, -4}, std::sqrt(12.5)},
        {std::vector<int16_t>(1001, -32768), 32768.0},
        {std::vector<int16_t>(13, 0), 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ChannelRms(*MakeChannel(c.samples)), c.expected) << c.samples.size() << " samples";
}

// Every sample counts, the last ones of odd lengths included.
TEST(ChannelRms, MatchesAPlainSumForOddLengths)
{
    for (size_t count : {1u, 2u, 3u, 11u, 13u, 15u, 1000u, 65537u}) {
        const std::vector<int16_t> samples = RandomSamples(count, 32767, static_cast<unsigned>(count));
        double sum = 0.0;
        for (int16_t sample : samples)
            sum += static_cast<double>(sample) * sample;
        EXPECT_DOUBLE_EQ(ChannelRms(*MakeChannel(samples)), std::sqrt(sum / static_cast<double>(count))) << count;
    }
}
