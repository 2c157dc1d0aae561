// The readers alone, without a document: the table of forms, the refusals they give back
// and the limits they are handed.
#include "platform/Archive.h"
#include "platform/Trace.h"
#include "recording/Readers.h"
#include "recording/Recording.h"
#include "recording/RefusalText.h"
#include "support/WavBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A 16-bit recording of `frames` frames of `channels` channels.
std::vector<uint8_t> Wav(int frames, uint16_t channels)
{
    WavBuilder wav;
    wav.channels = channels;
    std::vector<int16_t> samples;
    for (int i = 0; i < frames * channels; ++i)
        samples.push_back(static_cast<int16_t>(100 * i - 700));
    return wav.Samples16(samples).Bytes();
}

ReadResult Read(const std::vector<uint8_t>& bytes, const std::string& name, Recording& recording,
                const ReadLimits& limits = ReadLimits())
{
    std::unique_ptr<Archive> archive = Archive::FromMemory(name, bytes);
    return ReadRecording(*archive, name, recording, limits);
}

} // namespace

TEST(Readers, AWavNameOpensInAnyCaseAndAMonoRecordingBecomesTwoChannels)
{
    for (const char* name : {"rec.wav", "REC.WAV", "rec.Wav"}) {
        for (const uint16_t channels : {uint16_t{1}, uint16_t{2}}) {
            TraceCapture console;
            Recording recording;
            const ReadResult result = Read(Wav(10, channels), name, recording);
            EXPECT_TRUE(result.Accepted()) << name << ": " << result.line;
            EXPECT_EQ(result.line, "") << name;
            ASSERT_EQ(recording.m_channelCount, 2) << name;
            EXPECT_EQ(recording.m_channels[0]->m_count, 10) << name;
            EXPECT_EQ(recording.m_channels[1]->m_samples[3], channels == 1 ? -400 : 0) << name;
            EXPECT_TRUE(console.Contains("OK, 16 bit integer format\n")) << name;
        }
    }
}

TEST(Readers, EachRefusalComesWithItsLineAndLeavesNoChannels)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        Refusal refusal;
        const char* line;
        const char* plain; // the start of its explanation for the user
    };
    const std::vector<uint8_t> twoChannels = Wav(10, 2);
    WavBuilder notRiff;
    notRiff.chunkId = "RIFX";
    const std::vector<Case> cases = {
        // A file too short for a .wav header is not refused for its name.
        {"notes.wav", std::vector<uint8_t>(27, 'x'), Refusal::TooShortForWav,
         "Rejected as the file holds 27 bytes, fewer than the 44 of a .wav header", "The file is too short"},
        {"NOTES.WAV", std::vector<uint8_t>(twoChannels.begin(), twoChannels.begin() + 43), Refusal::TooShortForWav,
         "Rejected as the file holds 43 bytes, fewer than the 44 of a .wav header", "The file is too short"},
        {"notes.txt", std::vector<uint8_t>(27, 'x'), Refusal::NotWavName, "Invalid file extension. Not .wav",
         "Only recordings are read: .wav files"},
        {"notes.wav", notRiff.Samples16(std::vector<int16_t>(20, 5)).Bytes(), Refusal::NotRiff, "Invalid ChunkID (NOT RIFF)",
         "The file does not begin as a RIFF file"},
        {"r.cs16", std::vector<uint8_t>(64, 0), Refusal::RawRateUnknown, "Rejected as the sample rate of r.cs16 is not known",
         "Rejected as the sample rate of r.cs16 is not known"},
    };
    for (const Case& c : cases) {
        TraceCapture console;
        Recording recording;
        const ReadResult result = Read(c.bytes, c.name, recording);
        EXPECT_EQ(result.refusal, c.refusal) << c.name;
        EXPECT_EQ(static_cast<int>(result.refusal), static_cast<int>(c.refusal)) << c.name;
        EXPECT_EQ(result.line, c.line) << c.name;
        EXPECT_TRUE(console.Contains(std::string(c.line) + "\n")) << c.name;
        EXPECT_EQ(recording.m_channelCount, 0) << c.name;
        EXPECT_EQ(PlainRefusal(result.refusal, result.line).rfind(c.plain, 0), 0u)
            << c.name << ": " << PlainRefusal(result.refusal, result.line);
    }
    // The numbers are for good: logs and messages name them.
    EXPECT_EQ(static_cast<int>(Refusal::NotWavName), 2);
    EXPECT_EQ(static_cast<int>(Refusal::TooShortForWav), 3);
    EXPECT_EQ(static_cast<int>(Refusal::SigmfDatasetCannotOpen), 38);
}

TEST(Readers, TheLimitsComeAsArguments)
{
    TraceCapture console;
    Recording recording;
    ReadLimits limits;
    limits.maxFrames = 4;
    ASSERT_TRUE(Read(Wav(10, 2), "rec.wav", recording, limits).Accepted());
    EXPECT_EQ(recording.m_channels[0]->m_count, 4);
    EXPECT_EQ(recording.m_untruncatedLength, 10);
    EXPECT_TRUE(console.Contains("Warning. Length truncated from 10 to 4 samples\n"));
    EXPECT_EQ(FramesWithin(3.0), 3000000);
    EXPECT_EQ(FramesWithin(1e9), MAX_RECORDING_FRAMES);
    EXPECT_EQ(FramesWithin(-1.0), 0);
}

TEST(Readers, OneTableNamesEveryFormEverywhere)
{
    EXPECT_EQ(OpenDialogFilter(), "Recordings (*.wav *.sigmf-meta *.sigmf *.sigmf-data *.cf32 *.cs16 *.cs8 *.cu8 *.raw);;"
                                  "WAV, RF64 and BW64 (*.wav);;SigMF (*.sigmf-meta *.sigmf *.sigmf-data);;"
                                  "Raw I/Q (*.cf32 *.cs16 *.cs8 *.cu8 *.raw);;All files (*)");
    EXPECT_EQ(ReadableExtensionsText(), ".wav, .sigmf-meta, .sigmf, .cf32, .cs16, .cs8, .cu8, .raw");
    struct Case {
        const char* path;
        const RecordingForm* form; // null: no form
    };
    static const RecordingForm WAV = RecordingForm::Wav, SIGMF = RecordingForm::Sigmf, RAW = RecordingForm::RawIq;
    for (const Case& c : {Case{"a/b.WAV", &WAV}, Case{"x.Sigmf-Meta", &SIGMF}, Case{"x.sigmf", &SIGMF},
                          Case{"x.SIGMF-DATA", &SIGMF}, Case{"x.CS16", &RAW}, Case{"gqrx_1.raw", &RAW},
                          Case{"notes.txt", nullptr}, Case{"wav", nullptr}}) {
        const RecordingReader* reader = ReaderFor(c.path);
        ASSERT_EQ(reader != nullptr, c.form != nullptr) << c.path;
        if (reader) {
            EXPECT_EQ(reader->form, *c.form) << c.path;
        }
    }
}
