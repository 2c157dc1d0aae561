// Recordings cut off while they were written: their data chunk (or RIFF size) claims more
// than the file holds. Refused as before unless the caller asks to recover them; then the
// complete frames that are there are read, no sample lost or shifted, and the file is left
// as it was.
#include "DocumentFixture.h"

#include "document/SaveLoss.h"
#include "support/WavBuilder.h"

namespace {

struct Cut {
    const char* name;
    int bits;          // of the samples
    size_t keptBytes;  // bytes of the whole file that are left
    int64_t present;   // complete frames left
    int64_t claimed;   // frames the data chunk claims
    bool riffToo;      // the RIFF size still claims the whole file
};

constexpr int FRAMES = 100;

WavBuilder Whole(int bits)
{
    WavBuilder wav;
    if (bits == 16)
        wav.Samples16(RampFrames(FRAMES, 2));
    else {
        std::vector<int32_t> values;
        for (int16_t v : RampFrames(FRAMES, 2))
            values.push_back(v * 256);
        wav.Samples24(values);
    }
    return wav;
}

} // namespace

TEST_F(DocumentTest, CutOffRecordingsAreRecoveredOnlyWhenAsked)
{
    // 44 header bytes, then 4 (16-bit) or 6 (24-bit) bytes a frame.
    const Cut cuts[] = {
        {"16-bit, mid-frame", 16, 44 + 4 * 37 + 3, 37, FRAMES, true},
        {"16-bit, on a frame boundary", 16, 44 + 4 * 50, 50, FRAMES, true},
        {"16-bit, one frame", 16, 44 + 4, 1, FRAMES, true},
        {"24-bit, mid-frame", 24, 44 + 6 * 61 + 5, 61, FRAMES, true},
        {"16-bit, RIFF size mended", 16, 44 + 4 * 20 + 1, 20, FRAMES, false},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.name);
        m_doc = std::make_unique<CQuorvaneDoc>();
        ASSERT_EQ(Read(Whole(c.bits).Bytes()).status, OpenStatus::Accepted);
        const std::vector<int16_t> whole = Channel(1);

        WavBuilder wav = Whole(c.bits);
        if (!c.riffToo)
            wav.riffSizeOverride = static_cast<int64_t>(c.keptBytes) - 8;
        std::vector<uint8_t> bytes = wav.Bytes();
        bytes.resize(c.keptBytes);
        const std::filesystem::path path = m_folder.Write("cut.wav", bytes);

        m_doc = std::make_unique<CQuorvaneDoc>();
        EXPECT_EQ(ReadFile(path).status, OpenStatus::Refused);
        EXPECT_NE(m_console.find(c.riffToo ? "File length does not match ChunkSize\n"
                                           : "ERROR. The remaining file size is smaller than the data subchunk size\n"),
                  std::string::npos)
            << m_console;
        EXPECT_EQ(m_console.find("Recovered"), std::string::npos);
        EXPECT_EQ(m_doc->GetRecording().m_channelCount, 0);

        std::vector<CutOff> asked;
        EXPECT_EQ(ReadRecovering(path, asked).status, OpenStatus::Accepted);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].framesPresent, c.present);
        EXPECT_EQ(asked[0].framesClaimed, c.claimed);
        EXPECT_NE(m_console.find("Recovered " + std::to_string(c.present) + " of " + std::to_string(c.claimed) +
                                 " frames of a cut-off recording\n"),
                  std::string::npos)
            << m_console;
        EXPECT_EQ(ReadWholeFile(path), std::string(bytes.begin(), bytes.end())) << "the file was written to";
        // Saving it back loses no frames (the ones the header promised were never there),
        // but it is asked about: the file would become a whole recording.
        const std::string cutOffEnd =
            "its cut-off end (it would be written as a whole recording of the " +
            (c.present == 1 ? std::string("one frame") : std::to_string(c.present) + " frames") + " read)";
        const std::vector<std::string> losses = WhatSavingWouldLose(m_doc->GetRecording());
        EXPECT_EQ(losses.back(), cutOffEnd);
        for (const std::string& loss : losses)
            EXPECT_EQ(loss.find("were read"), std::string::npos) << loss;
        EXPECT_EQ(WhatSavingWouldChange(m_doc->GetRecording()), losses);
        // Channel 1 holds the frames of the whole recording (DC removal aside, which
        // moves every sample of a channel alike), none lost or shifted.
        const std::vector<int16_t> recovered = Channel(1);
        ASSERT_EQ(recovered.size(), static_cast<size_t>(c.present));
        const int shift = recovered[0] - whole[0];
        for (size_t i = 0; i < recovered.size(); ++i)
            ASSERT_EQ(recovered[i] - shift, whole[i]) << "frame " << i;
    }
}

TEST_F(DocumentTest, ACutOffRecordingTheCallerDeclinesIsRefused)
{
    std::vector<uint8_t> bytes = Whole(16).Bytes();
    bytes.resize(44 + 4 * 10);
    ReadOptions decline;
    decline.recoverCutOff = [](const CutOff&) { return false; };
    TraceCapture capture;
    EXPECT_EQ(OpenRecording(*m_doc, m_folder.Write("cut.wav", bytes), decline, m_application).status, OpenStatus::Refused);
    EXPECT_NE(capture.Text().find("Refused: the cut-off recording was not read\n"), std::string::npos) << capture.Text();
    EXPECT_EQ(m_doc->GetRecording().m_channelCount, 0);
    EXPECT_TRUE(m_application.m_recordings.Empty());
}

TEST_F(DocumentTest, RecoveringLeavesWholeAndOtherwiseBrokenFilesAsTheyWere)
{
    ReadOptions recover;
    int asked = 0;
    recover.recoverCutOff = [&asked](const CutOff&) { return ++asked > 0; };
    struct Case {
        const char* name;
        std::function<void(WavBuilder&)> make;
        OpenStatus status;
        const char* line;
    };
    const Case cases[] = {
        {"whole", [](WavBuilder&) {}, OpenStatus::Accepted, "OK, 16 bit integer format\n"},
        {"RIFF size below the file", [](WavBuilder& w) { w.riffSizeOverride = 40; }, OpenStatus::Refused,
         "File length does not match ChunkSize\n"},
        {"no data chunk", [](WavBuilder& w) { w.dataId = "date"; w.dataSizeOverride = 1000; }, OpenStatus::Refused,
         "ERROR. No 'data' block ID found!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WavBuilder wav = Whole(16);
        c.make(wav);
        m_doc = std::make_unique<CQuorvaneDoc>();
        TraceCapture capture;
        EXPECT_EQ(OpenRecording(*m_doc, m_folder.Write("rec.wav", wav.Bytes()), recover, m_application).status, c.status);
        EXPECT_NE(capture.Text().find(c.line), std::string::npos) << capture.Text();
    }
    EXPECT_EQ(asked, 0);
}

TEST_F(DocumentTest, ARecoveredOrRawRecordingIsReadAgainAlikeAfterAChangeOfLength)
{
    std::vector<uint8_t> cut = Whole(16).Bytes();
    cut.resize(44 + 4 * 60 + 1);
    ReadOptions recover;
    recover.recoverCutOff = [](const CutOff&) { return true; };
    ReadOptions raw;
    raw.raw = {"", 1.5e6, 7.1e6};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        ReadOptions options;
        int64_t frames; // read at first; then 20 after the change of length
    };
    const Case cases[] = {
        {"cut.wav", cut, recover, 60},
        {"rec.cs16", std::vector<uint8_t>(4 * 50, 1), raw, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_application.m_analysisDefaults.m_maxFileLength = 3.0;
        m_doc = std::make_unique<CQuorvaneDoc>();
        const std::filesystem::path path = m_folder.Write(c.name, c.bytes);
        ASSERT_EQ(OpenRecording(*m_doc, path, c.options, m_application).status, OpenStatus::Accepted);
        ASSERT_EQ(m_doc->GetRecording().m_channels[0]->m_count, c.frames);
        const double rate = m_doc->Results().m_sampleRate;

        m_application.m_analysisDefaults.m_maxFileLength = 20e-6;
        ASSERT_EQ(ReadAgain(*m_doc, path, m_application).status, OpenStatus::Accepted);
        EXPECT_EQ(m_doc->GetRecording().m_channels[0]->m_count, 20);
        EXPECT_EQ(m_doc->Results().m_sampleRate, rate);
        EXPECT_EQ(ReadWholeFile(path), std::string(c.bytes.begin(), c.bytes.end())) << "the file was written to";
    }
}
