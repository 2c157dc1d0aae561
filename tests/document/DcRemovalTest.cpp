/*
 * Checks the DC removal that RunAnalysis does on each channel: the offset taken off, the clamp to
 * ±32767, the statistics line it traces, and the shift it notes per channel across runs. Each case
 * builds a one-channel recording at 1000 Hz and hands it to a fresh document with default
 * parameters. It then runs the analysis under a trace capture and reads the samples back.
 */
#include "platform/Trace.h"
#include "document/QuorvaneDoc.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Returns the samples as the analysis left them. When `console` is given, it receives only the
// first traced line, newline included, which the statistics test compares.
std::vector<int16_t> AfterRun(const std::vector<int16_t>& samples, std::string* console = nullptr)
{
    Recording recording;
    recording.m_channels[0] = SampleChannel::Create(static_cast<int32_t>(samples.size()), 1000.0);
    std::copy(samples.begin(), samples.end(), recording.m_channels[0]->m_samples.get());
    recording.m_channelCount = 1;
    CQuorvaneDoc doc;
    doc.TakeRecording(std::move(recording), CanalysisParams());
    TraceCapture capture;
    doc.RunAnalysis(16383);
    if (console)
        *console = capture.Text().substr(0, capture.Text().find('\n') + 1);
    const auto out = doc.GetRecording().m_channels[0]->Samples();
    return std::vector<int16_t>(out.begin(), out.end());
}

} // namespace

TEST(DcRemoval, OffsetIsTheMeanRoundedHalfUp)
{
    // Mean 2.5 loses 3; mean -2.5 loses -2 (the floor of mean + 0.5).
    EXPECT_EQ(AfterRun({2, 3}), (std::vector<int16_t>{-1, 0}));
    EXPECT_EQ(AfterRun({-2, -3}), (std::vector<int16_t>{0, -1}));
}

TEST(DcRemoval, ResultsStayWithinPlusMinus32767)
{
    // Offset 1: -32768 - 1 is held at -32767.
    EXPECT_EQ(AfterRun({-32768, 32767, 1, 4}), (std::vector<int16_t>{-32767, 32766, 0, 3}));
    // Offset -1: 32767 + 1 is held at 32767.
    EXPECT_EQ(AfterRun({32767, -32768, -1, -2}), (std::vector<int16_t>{32767, -32767, 0, -1}));
    // Offset 0 still never keeps -32768.
    EXPECT_EQ(AfterRun({-32768, 32767, 1}), (std::vector<int16_t>{-32767, 32767, 1}));
}

TEST(DcRemoval, StatisticsLine)
{
    std::string line;
    // The rms is sqrt((9+1+16+4)/4) = sqrt(7.5) ≈ 2.738613 and the mean is 4/4 = 1, so both are of
    // the samples before the offset is taken off.
    AfterRun({3, -1, 4, -2}, &line);
    EXPECT_EQ(line, "RAW[0] rms = 2.738613, mean = 1.000000, max=4.000000, min=-2.000000\n");
    // With no samples, max and min keep their starting extremes of -32768 and 32767, and rms and
    // mean print as 0.
    AfterRun({}, &line);
    EXPECT_EQ(line, "RAW[0] rms = 0.000000, mean = 0.000000, max=-32768.000000, min=32767.000000\n");
}

TEST(DcRemoval, ADocumentWithoutChannelsStaysEmpty)
{
    CQuorvaneDoc doc;
    TraceCapture capture;
    doc.RunAnalysis(16383);
    EXPECT_EQ(capture.Text(), "");
    EXPECT_EQ(doc.Slots().m_slotCount, 0);
}

TEST(DcRemoval, EachChannelsShiftIsNotedAcrossRunsWithWhetherItCanBeUndone)
{
    struct Case {
        std::vector<int16_t> samples;
        int32_t offset; // taken off over both runs
        bool exact;     // adding it back gives the samples read
    };
    // For {-32768, -5, -6, -7} the mean is -8196.5 and floor(-8196.5 + 0.5) = -8196. The second
    // run then sees a mean of -0.5 and takes off floor(0) = 0.
    const Case cases[] = {
        {{2, 3}, 3, true},
        {{1, -1, 2, -2}, 0, true},
        // -32768 with an offset below zero moves inside the range: nothing clamped.
        {{-32768, -5, -6, -7}, -8196, true},
        // The clamp leaves a mean of 0.5, which the second run takes off: 1 + 1.
        {{-32768, 32767, 1, 4}, 2, false},
        {{32767, -32768, -1, -2}, -1, false},
        // Offset 0, but -32768 becomes -32767.
        {{-32768, 32767, 1}, 0, false},
    };
    for (const Case& c : cases) {
        Recording recording;
        recording.m_channels[0] = SampleChannel::Create(static_cast<int32_t>(c.samples.size()), 1000.0);
        std::copy(c.samples.begin(), c.samples.end(), recording.m_channels[0]->m_samples.get());
        recording.m_channelCount = 1;
        CQuorvaneDoc doc;
        doc.TakeRecording(std::move(recording), CanalysisParams());
        TraceCapture quiet;
        // Two runs in a row show that the noted offset is summed across runs, not replaced.
        // `exact` turns false once a clamp has changed a sample, because adding the offset back no
        // longer restores the samples read.
        doc.RunAnalysis(16383);
        doc.RunAnalysis(16383);
        const DcShift& shift = doc.GetRecording().m_dcShifts[0];
        EXPECT_EQ(shift.offset, c.offset) << c.samples[0];
        EXPECT_EQ(shift.exact, c.exact) << c.samples[0];
    }
}
