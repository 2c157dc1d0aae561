#include "DocumentFixture.h"

#include "support/WavBuilder.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

uint32_t U32At(const std::string& bytes, size_t at)
{
    return static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8) |
           (static_cast<uint8_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24);
}

} // namespace

TEST_F(DocumentTest, SaveAndReadBackKeepsEverySampleAndTheAuxiRecord)
{
    WavBuilder wav;
    wav.AddChunk("auxi", AuxiBody(7100000, 0x77)).Samples16(RampFrames(1001 * 2, 2));
    ASSERT_EQ(Read(wav.Bytes()).status, OpenStatus::Accepted);
    const std::vector<int16_t> first[2] = {Channel(0), Channel(1)};
    const AuxiRecord auxi = m_doc->GetRecording().m_auxi;

    const auto saved = m_folder / "saved.wav";
    ASSERT_TRUE(SaveRecording(*m_doc, saved).written);
    const std::string bytes = ReadWholeFile(saved);
    const uint32_t dataBytes = 2002 * 2 * 2;
    ASSERT_EQ(bytes.size(), 44u + 8 + 164 + dataBytes);
    EXPECT_EQ(U32At(bytes, 4), dataBytes + 208);
    EXPECT_EQ(bytes.substr(36, 4), "auxi");
    EXPECT_EQ(U32At(bytes, 40), 164u);
    EXPECT_EQ(bytes.substr(44, 64), std::string(reinterpret_cast<const char*>(AuxiBody(7100000, 0x77).data()), 64));
    EXPECT_EQ(bytes.substr(108, 100), std::string(100, '\0'));
    EXPECT_EQ(bytes.substr(208, 4), "data");

    m_doc = std::make_unique<CQuorvaneDoc>();
    ASSERT_EQ(ReadFile(saved).status, OpenStatus::Accepted);
    EXPECT_EQ(Channel(0), first[0]);
    EXPECT_EQ(Channel(1), first[1]);
    EXPECT_EQ(std::memcmp(&m_doc->GetRecording().m_auxi, &auxi, sizeof auxi), 0);
    EXPECT_EQ(m_doc->GetRecording().m_centreFrequency, 7100000.0);
    EXPECT_EQ(m_console.find("Warning. The remaining"), std::string::npos) << "the saved sizes are consistent";
}

TEST_F(DocumentTest, MonoIsSavedAsStereoWithoutAnExtraChunk)
{
    WavBuilder wav;
    wav.channels = 1;
    std::vector<uint8_t> rcvr;
    PutU32(rcvr, 1000);
    wav.AddChunk("rcvr", rcvr).Samples16(RampFrames(10, 1));
    ASSERT_EQ(Read(wav.Bytes()).status, OpenStatus::Accepted);
    const auto saved = m_folder / "stereo.wav";
    ASSERT_TRUE(SaveRecording(*m_doc, saved).written);
    const std::string bytes = ReadWholeFile(saved);
    ASSERT_EQ(bytes.size(), 44u + 10 * 4);
    EXPECT_EQ(U32At(bytes, 4), 10u * 4 + 36);
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(static_cast<uint8_t>(bytes[22]), 2) << "NumChannels";
    EXPECT_EQ(U32At(bytes, 28), 2000000u * 4) << "ByteRate";
}

TEST_F(DocumentTest, ScrambledRecordingIsSavedPlainAndReadsBackTheSame)
{
    std::vector<int16_t> stored;
    const std::vector<int16_t> plain = RampFrames(8, 2);
    for (size_t i = 0; i < plain.size(); ++i)
        stored.push_back(static_cast<int16_t>(plain[i] ^ (i % 2 ? SCRAMBLE_MASK_OTHER : SCRAMBLE_MASK_FIRST)));
    WavBuilder wav;
    wav.AddChunk("auxi", AuxiBody(1000000, SCRAMBLED_VERSION)).Samples16(stored);
    ASSERT_EQ(Read(wav.Bytes()).status, OpenStatus::Accepted);
    const auto saved = m_folder / "plain.wav";
    ASSERT_TRUE(SaveRecording(*m_doc, saved).written);

    m_doc = std::make_unique<CQuorvaneDoc>();
    ASSERT_EQ(ReadFile(saved).status, OpenStatus::Accepted);
    EXPECT_EQ(m_doc->GetRecording().m_auxiVersion, DESCRAMBLED_VERSION);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(m_doc->GetRecording().m_channels[0]->m_samples[i], plain[i * 2]);
}

TEST_F(DocumentTest, ASaveThatWritesNothingKeepsTheOldFile)
{
    const auto target = m_folder.Write("keep.wav", std::string("old contents"));
    const SaveResult empty = SaveRecording(*m_doc, target);
    EXPECT_FALSE(empty.written);
    EXPECT_EQ(empty.message, "Nothing was written: the document holds no recording.");

    ASSERT_EQ(Read(WavBuilder().Samples16(RampFrames(4, 2)).Bytes()).status, OpenStatus::Accepted);
    const auto wrongName = m_folder.Write("keep.txt", std::string("old contents"));
    const SaveResult badName = SaveRecording(*m_doc, wrongName);
    EXPECT_FALSE(badName.written);
    EXPECT_EQ(badName.message, "Nothing was written: the file name must end in .wav.");
    EXPECT_EQ(ReadWholeFile(wrongName), "old contents");
    EXPECT_EQ(ReadWholeFile(target), "old contents");
    // The extension is matched in any case, as the reader matches it.
    EXPECT_TRUE(SaveRecording(*m_doc, m_folder / "copy.WAV").written);

    const SaveResult noFolder = SaveRecording(*m_doc, m_folder / "missing" / "x.wav");
    EXPECT_FALSE(noFolder.written);
    EXPECT_NE(noFolder.message.find("Nothing was written: cannot write in the folder of"), std::string::npos)
        << noFolder.message;
}

// A SigMF or raw recording may claim a rate no .wav header can say (the rate and the bytes
// per second are 32-bit whole numbers there): nothing is written, rather than a wrapped rate.
TEST_F(DocumentTest, ARateNoWavHeaderCanSayIsNotSaved)
{
    const auto target = m_folder.Write("keep.wav", std::string("old contents"));
    for (const double rate : {2.00026e10, 1.1e9, 0.5}) {
        Recording recording;
        for (int c = 0; c < 2; ++c)
            recording.m_channels[static_cast<size_t>(c)] = SampleChannel::Create(16, rate);
        recording.m_channelCount = 2;
        m_doc->TakeRecording(std::move(recording), CanalysisParams());
        const SaveResult saved = SaveRecording(*m_doc, target);
        EXPECT_FALSE(saved.written) << rate;
        EXPECT_EQ(saved.message, "Nothing was written: its sample rate cannot be written in a .wav header.") << rate;
        EXPECT_EQ(ReadWholeFile(target), "old contents") << rate;
    }
}

TEST_F(DocumentTest, ASaveIntoAReadOnlyFolderKeepsTheOldFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    ASSERT_EQ(Read(WavBuilder().Samples16(RampFrames(4, 2)).Bytes()).status, OpenStatus::Accepted);
    const auto target = m_folder.Write("ro/keep.wav", std::string("old"));
    ::chmod((m_folder / "ro").c_str(), 0555);
    EXPECT_FALSE(SaveRecording(*m_doc, target).written);
    ::chmod((m_folder / "ro").c_str(), 0755);
    EXPECT_EQ(ReadWholeFile(target), "old");
}
