#include "symbol/SymbolAnalysis.h"

#include "graphs/Graph.h"

#include <gtest/gtest.h>

namespace {

void ExpectNothingComputed(const SymbolAnalysis& analysis)
{
    EXPECT_EQ(analysis.m_correlator, nullptr);
    EXPECT_EQ(analysis.m_ceWidth, 0.0);
    EXPECT_EQ(analysis.m_symRepeat, 0.0);
    EXPECT_EQ(analysis.m_ioffset, 0);
    EXPECT_EQ(analysis.m_irepeat, 0u);
    for (int i = 0; i < SymbolAnalysis::MAX_ANALYSED_CHANNELS; ++i) {
        EXPECT_EQ(analysis.m_delayed[i], nullptr);
        EXPECT_EQ(analysis.m_rotated[i], nullptr);
    }
    EXPECT_EQ(analysis.m_realign, 0.0);
    EXPECT_EQ(analysis.m_ppm, 0.0);
    EXPECT_EQ(analysis.m_fftPoints, 0);
    EXPECT_EQ(analysis.m_historyCount, 0);
    for (const auto& history : analysis.m_history)
        EXPECT_EQ(history, nullptr);
    EXPECT_EQ(analysis.m_rotate, 0.0);
    EXPECT_EQ(analysis.m_appliedRotate, 0.0);
}

} // namespace

TEST(SymbolAnalysis, NewAnalysisKeepsWhatThePipelineGivesAndZeroesTheRest)
{
    std::array<std::unique_ptr<SampleChannel>, MAX_CHANNELS> channels;
    channels[0] = SampleChannel::Create(10, 2000000.0);
    channels[1] = SampleChannel::Create(10, 2000000.0);
    Graph sweep, ce;
    const SymbolAnalysis analysis(&sweep, &ce, 2, 2000000.0 / 4312.5, ChannelSpan(channels.data(), 2), 7.1e6);
    EXPECT_EQ(analysis.m_sweepGraph, &sweep);
    EXPECT_EQ(analysis.m_ceGraph, &ce);
    EXPECT_EQ(analysis.m_channelCount, 2);
    EXPECT_DOUBLE_EQ(analysis.m_symWidth, 2000000.0 / 4312.5);
    EXPECT_EQ(analysis.m_source.data(), channels.data());
    EXPECT_EQ(analysis.m_source.size(), 2u);
    EXPECT_EQ(analysis.m_centreFrequency, 7.1e6);
    ExpectNothingComputed(analysis);

    const SymbolAnalysis blank;
    EXPECT_EQ(blank.m_sweepGraph, nullptr);
    EXPECT_EQ(blank.m_ceGraph, nullptr);
    EXPECT_EQ(blank.m_channelCount, 0);
    EXPECT_TRUE(blank.m_source.empty());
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
    for (const Case& c : {Case{1, 1, 1}, Case{2, 2, 2}, Case{3, 3, 2}, Case{2, 1, 1}, Case{-1, 2, 0}, Case{10, 10, 2}}) {
        const SymbolAnalysis analysis(nullptr, nullptr, c.given, 100.0, ChannelSpan(channels.data(), c.sourceChannels), 0.0);
        EXPECT_EQ(analysis.m_channelCount, c.expected) << c.given << " of " << c.sourceChannels;
    }
}
