#include "DocumentFixture.h"

#include "support/WavBuilder.h"

namespace {

struct Spoiled {
    const char* name;
    std::function<void(WavBuilder&)> spoil;
    const char* line; // the console line that says why
    Refusal why;
};

WavBuilder Good()
{
    WavBuilder wav;
    wav.Samples16(RampFrames(16, 2));
    return wav;
}

} // namespace

TEST_F(DocumentTest, RefusedFilesLeaveTheDocumentEmptyAndUnlisted)
{
    const Spoiled refusals[] = {
        {"extensible", [](WavBuilder& w) { w.audioFormat = 0xFFFE; }, "Rejected as its a compressed format\n", Refusal::Compressed},
        {"48-bit", [](WavBuilder& w) { w.data.resize(96); w.bitsPerSample = 48; w.blockAlign = 12; },
         "Rejected as its a 48 bit integer format (not 16 / 24 bits)\n", Refusal::UnsupportedBits},
        {"three channels", [](WavBuilder& w) { w.channels = 3; w.data.resize(48); },
         "Rejected as there are more than 2 channels!\n", Refusal::TooManyChannels},
        {"no channels", [](WavBuilder& w) { w.channels = 0; w.blockAlign = 4; }, "Rejected as NumChannels is 0\n", Refusal::NoChannels},
        {"block align under the channel count", [](WavBuilder& w) { w.blockAlign = 1; },
         "Rejected as its a 16 bit integer format but storage size is 0 bytes\n", Refusal::StorageMismatch},
        {"block align 0", [](WavBuilder& w) { w.blockAlign = 0; w.bitsPerSample = 0; },
         "Rejected as its a 0 bit integer format (not 16 / 24 bits)\n", Refusal::UnsupportedBits},
        {"not RIFF", [](WavBuilder& w) { w.chunkId = "RIFX"; }, "Invalid ChunkID (NOT RIFF)\n", Refusal::NotRiff},
        {"not WAVE", [](WavBuilder& w) { w.format = "AVI "; }, "Invalid Format (Not WAVE)\n", Refusal::NotWave},
        {"RIFF size", [](WavBuilder& w) { w.riffSizeOverride = 1000; }, "File length does not match ChunkSize\n", Refusal::LengthMismatch},
        {"data beyond the file", [](WavBuilder& w) { w.dataSizeOverride = 68; },
         "ERROR. The remaining file size is smaller than the data subchunk size\nRemaining file = 64\nsubchunk size = 68\n", Refusal::DataShort},
        {"chunk over 2048 bytes", [](WavBuilder& w) { w.AddChunk("JUNK", std::vector<uint8_t>(2049)); },
         "Subchunk2ID = 0x4b4e554a = JUNK\nSubchunk2Size = 0x801\nERROR. No 'data' block ID found!\n", Refusal::NoDataChunk},
        {"64-bit float", [](WavBuilder& w) { w.audioFormat = 3; w.bitsPerSample = 64; w.data.resize(128); },
         "Rejected as its a float format but not 32 bits\n", Refusal::FloatNot32},
        {"sample rate 0", [](WavBuilder& w) { w.sampleRate = 0; }, "Rejected as the sample rate is 0\n", Refusal::ZeroSampleRate},
    };
    for (const Spoiled& r : refusals) {
        WavBuilder wav = Good();
        r.spoil(wav);
        m_doc = std::make_unique<CQuorvaneDoc>();
        const OpenResult result = Read(wav.Bytes());
        EXPECT_EQ(result.status, OpenStatus::Refused) << r.name;
        EXPECT_EQ(result.why, r.why) << r.name;
        EXPECT_NE(m_console.find(r.line), std::string::npos) << r.name << ":\n" << m_console;
        EXPECT_EQ(m_doc->GetRecording().m_channelCount, 0) << r.name;
        EXPECT_EQ(m_doc->Slots().m_slotCount, 0) << r.name;
        EXPECT_TRUE(m_application.m_recordings.Empty()) << r.name;
    }
}

TEST_F(DocumentTest, ThreeChannelsAreRefusedAfterTheDataSizeChecks)
{
    WavBuilder wav = Good();
    wav.channels = 3;
    wav.data.resize(48);
    wav.dataSizeOverride = 40;
    ASSERT_EQ(Read(wav.Bytes()).status, OpenStatus::Refused);
    EXPECT_NE(m_console.find("Warning. The remaining file size is greater than the data subchunk size\n"
                             "Remaining file = 48\nsubchunk size = 40\n"
                             "Rejected as there are more than 2 channels!\n"),
              std::string::npos)
        << m_console;
}

TEST_F(DocumentTest, NameAndLengthChecksReadNothing)
{
    const std::vector<uint8_t> good = Good().Bytes();
    struct Case {
        std::string name;
        size_t length;
        const char* console; // all the console shows
        Refusal why;
    };
    // A name of no form is told every form that is read.
    const auto noForm = [](const std::string& name) {
        return "Invalid file extension. " + name +
               " is of no form read (WAV, RF64 and BW64 .wav; SigMF .sigmf-meta, .sigmf, .sigmf-data; SDRangel .sdriq; "
               "Raw I/Q .cf32, .cs16, .cs8, .cu8, .raw, .bin, .complex, .complex16s, .complex16u, .complex32s, "
               ".complex32u); raw I/Q samples under another name are read with their sample type given (--format)\n";
    };
    const std::string bak = noForm("rec.wav.bak"), bare = noForm("wav");
    for (const Case& c : {Case{"rec.wav.bak", good.size(), bak.c_str(), Refusal::NotWavName},
                          Case{"wav", good.size(), bare.c_str(), Refusal::NotWavName},
                          Case{"rec.wav", 43, "Rejected as the file holds 43 bytes, fewer than the 44 of a .wav header\n",
                               Refusal::TooShortForWav}}) {
        m_doc = std::make_unique<CQuorvaneDoc>();
        const OpenResult result = Read(std::vector<uint8_t>(good.begin(), good.begin() + c.length), c.name);
        EXPECT_EQ(result.status, OpenStatus::Refused) << c.name;
        EXPECT_EQ(result.why, c.why) << c.name;
        EXPECT_EQ(m_console, c.console) << c.name;
    }
    // The extension is matched in any case.
    for (const char* name : {"rec.WAV", "rec.Wav"}) {
        m_doc = std::make_unique<CQuorvaneDoc>();
        m_console.clear();
        EXPECT_EQ(Read(good, name).status, OpenStatus::Accepted) << name;
        EXPECT_NE(m_console.find("OK, 16 bit integer format\n"), std::string::npos) << name;
        EXPECT_EQ(m_doc->GetRecording().m_channelCount, 2) << name;
    }
}

TEST_F(DocumentTest, AFileEndingInsideTheHeaderIsAReadFailure)
{
    WavBuilder wav = Good();
    wav.fmtExtra = std::vector<uint8_t>(4, 0xAB);
    std::vector<uint8_t> bytes = wav.Bytes();
    // The fmt chunk claims 200 extra bytes that the file does not have.
    bytes[16] = 16 + 200;
    const OpenResult result = Read(bytes);
    EXPECT_EQ(result.status, OpenStatus::ReadFailed);
    EXPECT_EQ(result.message, "Unexpected file format.");
    EXPECT_EQ(m_doc->GetRecording().m_channelCount, 0);
    EXPECT_TRUE(m_application.m_recordings.Empty());
}

TEST_F(DocumentTest, ADataChunkShorterThanItsSizeIsAReadFailureAndNoHalfDocument)
{
    // The extra fmt bytes count as remaining file, so a data chunk 4 bytes short passes
    // the size check and the file ends inside the samples.
    WavBuilder wav = Good();
    wav.fmtExtra = std::vector<uint8_t>(4, 0);
    wav.dataSizeOverride = static_cast<int64_t>(wav.data.size()) + 4;
    const OpenResult result = Read(wav.Bytes());
    EXPECT_NE(m_console.find("Warning: Subchunk1Size is 20 not 16. Ignoring extra bytes\n00 00 00 00 \n"),
              std::string::npos);
    EXPECT_EQ(result.status, OpenStatus::ReadFailed);
    EXPECT_EQ(m_doc->GetRecording().m_channelCount, 0);
    EXPECT_FALSE(m_doc->GetRecording().m_channels[0]);
    EXPECT_TRUE(m_application.m_recordings.Empty());
}
