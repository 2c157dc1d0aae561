/*
 * Each test builds a FilterChain with AddStage(filter, decimation, repeat), calls Apply on a
 * channel and compares the result with the same FirFilter run by hand or with an expected sample
 * count and rate. Apply returns a new channel, or nullptr when any stage's Filter refuses. Each
 * pass of a stage reads the previous pass's output.
 */
#include "FilterTestSupport.h"

#include "platform/Trace.h"
#include "symbol/FilterChain.h"

#include <gtest/gtest.h>

TEST(FilterChain, RepeatedHalvingDividesTheRateAndLeavesTheInputAlone)
{
    for (int32_t count : {0, 16, 17, 50, 1000, 100001}) {
        const std::vector<int16_t> samples = RandomSamples(static_cast<size_t>(count), 20000, 9);
        const auto input = MakeChannel(samples, 8000000.0);
        FilterChain chain;
        chain.AddStage(HalfBand(), 2, 3);
        const auto out = chain.Apply(*input);
        ASSERT_NE(out, nullptr);
        int32_t expected = count;
        for (int i = 0; i < 3; ++i)
            expected = std::max(0, (expected - 17) / 2);
        EXPECT_EQ(out->m_count, expected) << count;
        // Three halvings of 8 MHz give 1 MHz.
        EXPECT_DOUBLE_EQ(out->m_sampleRate, 1000000.0);
        // The input's samples are compared with the vector they were copied from, so Apply must
        // not have written to its input.
        EXPECT_EQ(Samples(*input), samples);
    }
}

// Stages run in order, each as many times as it says, each on the previous output.
TEST(FilterChain, EqualsTheStagesAppliedOneAfterAnother)
{
    const auto input = MakeChannel(RandomSamples(5000, 15000, 12));
    FilterChain chain;
    chain.AddStage(AllPass(0.3), 1, 1);
    chain.AddStage(HalfBand(), 2, 2);
    const auto out = chain.Apply(*input);
    ASSERT_NE(out, nullptr);

    std::unique_ptr<SampleChannel> step1, step2, step3;
    // Each stage's filter is run by hand, with no residual, start 0 and no length limit, so the
    // chain's result must be the same samples bit for bit.
    ASSERT_TRUE(chain.m_stages[0].m_filter.Filter(&step1, nullptr, *input, 1, 0, 0));
    ASSERT_TRUE(chain.m_stages[1].m_filter.Filter(&step2, nullptr, *step1, 2, 0, 0));
    ASSERT_TRUE(chain.m_stages[1].m_filter.Filter(&step3, nullptr, *step2, 2, 0, 0));
    EXPECT_EQ(Samples(*out), Samples(*step3));
    EXPECT_DOUBLE_EQ(out->m_sampleRate, input->m_sampleRate / 4);
}

// With nothing to run the caller still gets a channel of its own.
TEST(FilterChain, WithoutStagesReturnsACopy)
{
    const auto input = MakeChannel(RandomSamples(40, 100, 13));
    for (int repeat : {-1, 0, 1}) {
        FilterChain chain;
        // A repeat of -1 or 0 adds a stage that runs no times, and the repeat == 1 case adds no
        // stage at all; all three must return a distinct copy.
        if (repeat != 1)
            chain.AddStage(HalfBand(), 2, repeat);
        const auto out = chain.Apply(*input);
        ASSERT_NE(out, nullptr);
        EXPECT_NE(out.get(), input.get());
        EXPECT_EQ(Samples(*out), Samples(*input));
    }
}

TEST(FilterChain, StageThatRefusesGivesNoResult)
{
    const auto input = MakeChannel(RandomSamples(400, 100, 14));
    FilterChain chain;
    chain.AddStage(HalfBand(), 2, 1);
    // FirFilter::Filter refuses a decimation of 0, so the second stage fails after the first has
    // run and Apply returns nullptr; the capture holds the refusal's trace.
    chain.AddStage(HalfBand(), 0, 1);
    TraceCapture capture;
    EXPECT_EQ(chain.Apply(*input), nullptr);
}
