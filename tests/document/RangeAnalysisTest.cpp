// A recording whose first second holds no xDSL and whose second does: the range analysed
// decides what is found, the range stays with the document when it is read again, and the
// share over time shows where the xDSL begins.
#include "DocumentFixture.h"
#include "ScriptedHost.h"

#include "document/DocumentFile.h"
#include "support/WavBuilder.h"

#include <cmath>

namespace {

class RangeAnalysisTest : public DocumentTest {
protected:
    // One second at 200 kHz with the xDSL `vdslDb` above the other noise, interleaved I/Q.
    std::vector<int16_t> Generated(double vdslDb)
    {
        ScriptedHost host;
        host.m_gen.edit = [&](CgenParams& gen) {
            gen.m_sampleRateKHz = 200;
            gen.m_recordingTime = 1;
            gen.m_vdslDbAbove = vdslDb;
        };
        CQuorvaneDoc doc;
        TraceCapture quiet;
        EXPECT_TRUE(doc.OnNewDocument(host, m_application));
        const Recording& r = doc.GetRecording();
        std::vector<int16_t> samples;
        for (int32_t n = 0; n < r.m_channels[0]->m_count; ++n)
            for (int c = 0; c < 2; ++c)
                samples.push_back(r.m_channels[static_cast<size_t>(c)]->m_samples[n]);
        return samples;
    }

    std::filesystem::path NoiseThenXdsl()
    {
        std::vector<int16_t> samples = Generated(-60);
        const std::vector<int16_t> xdsl = Generated(10);
        samples.insert(samples.end(), xdsl.begin(), xdsl.end());
        WavBuilder wav;
        wav.sampleRate = 200000;
        return m_folder.Write("halves.wav", wav.Samples16(samples).Bytes());
    }

    AnalysisResults Open(const std::filesystem::path& path, AnalysedRange range)
    {
        ReadOptions options;
        options.range = range;
        m_doc = std::make_unique<CQuorvaneDoc>();
        TraceCapture console;
        EXPECT_EQ(OpenRecording(*m_doc, path, options, m_application).status, OpenStatus::Accepted) << console.Text();
        m_console = console.Text();
        return m_doc->Results();
    }
};

} // namespace

TEST_F(RangeAnalysisTest, TheXdslIsFoundOnlyInTheRangeThatHoldsIt)
{
    const std::filesystem::path path = NoiseThenXdsl();
    struct Case {
        double start;
        std::optional<double> length;
        bool detected;
        int64_t startFrame;
        int64_t frames;
        bool cutShort;
    };
    const Case cases[] = {
        {0.0, 1.0, false, 0, 200000, false},
        {1.0, 1.0, true, 200000, 200000, false},
        {1.0, std::nullopt, true, 200000, 200000, false},
        {1.25, 5.0, true, 250000, 150000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        const AnalysisResults r = Open(path, {c.start, c.length});
        EXPECT_EQ(r.m_symbols.m_xdslDetected, c.detected) << m_console;
        EXPECT_TRUE(r.m_range.given);
        EXPECT_EQ(r.m_range.startFrame, c.startFrame);
        EXPECT_EQ(r.m_range.frames, c.frames);
        EXPECT_EQ(r.m_range.cutShort, c.cutShort);
        EXPECT_EQ(r.m_frames, c.frames);
    }
    // Read again (as after a change of parameters), the document keeps its range.
    Open(path, {1.0, 0.5});
    TraceCapture quiet;
    ASSERT_EQ(ReadAgain(*m_doc, path, m_application).status, OpenStatus::Accepted);
    EXPECT_EQ(m_doc->Results().m_range.startFrame, 200000);
    EXPECT_EQ(m_doc->Results().m_range.frames, 100000);
}

TEST_F(RangeAnalysisTest, TheShareOverTimeShowsWhereTheXdslBegins)
{
    const AnalysisResults r = Open(NoiseThenXdsl(), {});
    EXPECT_FALSE(r.m_range.given);
    EXPECT_EQ(r.m_range.frames, 400000);
    const std::vector<StretchFigures>& stretches = r.m_symbols.m_overTime;
    ASSERT_EQ(stretches.size(), 32u) << m_console;
    double end = 0.0;
    for (const StretchFigures& s : stretches) {
        SCOPED_TRACE(s.startSeconds);
        // In order, one after another, no gap or overlap of more than a symbol.
        EXPECT_NEAR(s.startSeconds, end, 0.0003);
        end = s.startSeconds + s.lengthSeconds;
        ASSERT_TRUE(s.sharePercent && s.shareUncertaintyPercent && s.significance);
        // Clear of the seam by a stretch, each half reads as what it holds.
        if (end < 0.95) {
            EXPECT_FALSE(s.detected);
            EXPECT_LT(std::fabs(*s.sharePercent), 4 * *s.shareUncertaintyPercent + 1);
        } else if (s.startSeconds > 1.05) {
            EXPECT_TRUE(s.detected);
            EXPECT_GT(*s.sharePercent, 50.0);
        }
    }
    EXPECT_NEAR(end, 2.0, 0.01);
}
