#include "DocumentFixture.h"

#include "support/WavBuilder.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

std::vector<uint8_t> Stereo16(int frames = 64)
{
    WavBuilder wav;
    wav.Samples16(RampFrames(frames, 2));
    return wav.Bytes();
}

} // namespace

TEST_F(DocumentTest, Stereo16BitFileIsReadWithTheWholeHeaderAccount)
{
    ASSERT_EQ(Read(Stereo16()).status, OpenStatus::Accepted);
    EXPECT_EQ(m_console.substr(0, m_console.find("RAW[0]")),
              "ChunkID = 0x46464952 = RIFF\n"
              "ChunkSize = 0x124\n"
              "Format = 0x45564157\n"
              "Subchunk1ID = 0x20746d66 = fmt \n"
              "Subchunk1Size = 0x10\n"
              "AudioFormat = 0x1\n"
              "NumChannels = 0x2\n"
              "SampleRate = 2000000\n"
              "ByteRate = 0x7a1200\n"
              "BlockAlign = 0x4\n"
              "BitsPerSample = 0x10\n"
              "Subchunk2ID = 0x61746164 = data\n"
              "Subchunk2Size = 0x100\n"
              "OK, 16 bit integer format\n"
              "lines loaded= 0, lines skipped= 0\n\n"
              "Looking for .csv files in the same folder as the wav file\n"
              "No suitable calibration file found\n");
    ASSERT_EQ(m_doc->GetRecording().m_channelCount, 2);
    const std::vector<int16_t> frames = RampFrames(64, 2);
    for (int c = 0; c < 2; ++c) {
        const std::vector<int16_t> channel = Channel(c);
        ASSERT_EQ(channel.size(), 64u);
        for (size_t i = 0; i < channel.size(); ++i)
            ASSERT_EQ(channel[i], frames[i * 2 + c]) << "channel " << c << " sample " << i;
    }
    EXPECT_EQ(m_doc->GetRecording().m_channels[0]->m_sampleRate, 2000000.0);
    EXPECT_EQ(m_application.m_recordings.Documents().back(), m_doc.get());
    EXPECT_EQ(m_doc->GetRecording().m_untruncatedLength, 0);
}

TEST_F(DocumentTest, UnknownChunkIsDumpedAsSixteenBitValues)
{
    WavBuilder wav;
    std::vector<uint8_t> list;
    for (int16_t v = 1; v <= 10; ++v)
        PutU16(list, static_cast<uint16_t>(v == 2 ? -2 : v));
    wav.AddChunk("LIST", list).Samples16(RampFrames(16, 2));
    ASSERT_EQ(Read(wav.Bytes()).status, OpenStatus::Accepted);
    EXPECT_EQ(ConsoleFrom("Subchunk2ID = 0x5453494c"), "Subchunk2ID = 0x5453494c = LIST\n"
                                                       "Subchunk2Size = 0x14\n"
                                                       "Dump of unknown 20 byte block \"LIST\"\n"
                                                       "16 bit dump\n"
                                                       "1 -2 3 4 :5 6 7 8 :9 10 \n"
                                                       "Subchunk2ID = 0x61746164 = data\n"
                                                       "Subchunk2Size = 0x40\n"
                                                       "OK, 16 bit integer format\n" +
                                                           ConsoleFrom("lines loaded= 0"));
}

TEST_F(DocumentTest, RcvrChunkGivesTheCentreAndCorrectsTheRate)
{
    WavBuilder wav;
    wav.sampleRate = 1999000;
    std::vector<uint8_t> rcvr;
    PutU32(rcvr, 3500000);
    wav.AddChunk("rcvr", rcvr).Samples16(RampFrames(16, 2));
    ASSERT_EQ(Read(wav.Bytes()).status, OpenStatus::Accepted);
    EXPECT_NE(m_console.find("Freq = 3500000\n\nWARNING: Corrected the Samplerate. Added 1KHz\n16 bit dump\n"), std::string::npos) << m_console;
    EXPECT_EQ(m_doc->GetRecording().m_extraChunk, RCVR_ID);
    EXPECT_EQ(m_doc->GetRecording().m_rateCorrection, 1000);
    EXPECT_EQ(m_doc->GetRecording().m_channels[0]->m_sampleRate, 2000000.0);
    EXPECT_EQ(m_doc->GetRecording().m_channels[1]->m_sampleRate, 2000000.0);
    EXPECT_EQ(m_doc->ViewParams().m_spectrumWidth, 2000.0);
    EXPECT_EQ(m_doc->GetRecording().m_centreFrequency, 3500000.0);
    EXPECT_FALSE(m_doc->ViewParams().m_showIqRotate);
}

TEST_F(DocumentTest, AuxiChunkGivesTheCentreAndItsRecord)
{
    WavBuilder wav;
    wav.AddChunk("auxi", AuxiBody(7100000, 0x1234, 164)).Samples16(RampFrames(16, 2));
    ASSERT_EQ(Read(wav.Bytes()).status, OpenStatus::Accepted);
    EXPECT_EQ(m_doc->GetRecording().m_centreFrequency, 7100000.0);
    EXPECT_DOUBLE_EQ(m_doc->ViewParams().m_spectrumCentre, 7.1);
    EXPECT_FALSE(m_doc->ViewParams().m_showIqRotate);
    EXPECT_EQ(m_doc->GetRecording().m_auxiVersion, 0x1234u);
    EXPECT_EQ(m_doc->GetRecording().m_auxi.sec2, 0);
    EXPECT_EQ(m_doc->GetRecording().m_auxi.msec2, 500);
    EXPECT_EQ(m_doc->GetRecording().m_auxi.Freq2, 7100001u);
    EXPECT_EQ(ConsoleFrom("year = "), "year = 2024\nmonth = 5\nday = 15\nhr = 10\nmin = 20\nsec = 30\nmsec = 400\n\n"
                                      "year2 = 2024\nmonth2 = 5\nday2 = 15\nhr2 = 10\nmin2 = 21\nsec2 = 0\nmsec2 = 500\n\n"
                                      "Freq = 7100000\nFq[0] = 1\nFq[1] = 2\nFq[2] = 3\nFq[3] = 4\nVersion = 1234\n"
                                      "Fr = 7\nFs = 8\nFreq2 = 7100001\n\n16 bit dump\n" +
                                          ConsoleFrom("0 0 0 0 :"));
}

TEST_F(DocumentTest, WithoutExtraChunkTheCentreIsZeroAndIqRotateIsShown)
{
    ASSERT_EQ(Read(Stereo16()).status, OpenStatus::Accepted);
    EXPECT_EQ(m_doc->GetRecording().m_centreFrequency, 0.0);
    EXPECT_EQ(m_doc->GetRecording().m_extraChunk, 0u);
    EXPECT_TRUE(m_doc->ViewParams().m_showIqRotate);
    EXPECT_EQ(m_doc->ViewParams().m_spectrumWidth, 2000.0);
}

TEST_F(DocumentTest, MonoBecomesTwoIdenticalChannels)
{
    WavBuilder wav;
    wav.channels = 1;
    wav.Samples16(RampFrames(32, 1));
    ASSERT_EQ(Read(wav.Bytes()).status, OpenStatus::Accepted);
    ASSERT_EQ(m_doc->GetRecording().m_channelCount, 2);
    EXPECT_EQ(Channel(0), RampFrames(32, 1));
    EXPECT_EQ(Channel(1), Channel(0));
}

TEST_F(DocumentTest, TwentyFourBitSamplesAreScaledSoTheLargestMagnitudeIs16383)
{
    struct Case {
        int32_t largest;
        int16_t expected;
    };
    for (const Case& c : {Case{4000000, 16383}, Case{-4000000, -16383}, Case{1000, 16382}}) {
        WavBuilder wav;
        wav.Samples24({c.largest, -c.largest / 2, -c.largest, c.largest / 2});
        m_doc = std::make_unique<CQuorvaneDoc>();
        ASSERT_EQ(Read(wav.Bytes()).status, OpenStatus::Accepted);
        EXPECT_EQ(m_doc->GetRecording().m_channels[0]->m_samples[0], c.expected) << c.largest;
        EXPECT_EQ(m_doc->GetRecording().m_channels[0]->m_samples[1], -c.expected);
        EXPECT_NE(m_console.find("OK, 24 bit integer format\n"), std::string::npos);
    }
    EXPECT_NE(m_console.find("max=      1000, min=     -1000\n"), std::string::npos) << m_console;
}

TEST_F(DocumentTest, ThirtyTwoBitIntegerAndFloatSamplesAreScaledTheSameWay)
{
    WavBuilder integer;
    integer.Samples32({2147483647, -1073741824, -2147483647, 1073741824});
    ASSERT_EQ(Read(integer.Bytes()).status, OpenStatus::Accepted);
    EXPECT_NE(m_console.find("OK, 32 bit integer format\nmax=2147483648, min=-2147483648\n"), std::string::npos)
        << m_console;
    EXPECT_EQ(m_doc->GetRecording().m_channels[0]->m_samples[0], 16383);
    EXPECT_EQ(m_doc->GetRecording().m_channels[1]->m_samples[0], -8191);

    WavBuilder floats;
    floats.SamplesFloat({0.5f, -0.25f, -0.5f, 0.25f});
    m_doc = std::make_unique<CQuorvaneDoc>();
    ASSERT_EQ(Read(floats.Bytes()).status, OpenStatus::Accepted);
    EXPECT_NE(m_console.find("OK, 32 bit float format\nmax=  0.500000, min= -0.500000\n"), std::string::npos)
        << m_console;
    EXPECT_EQ(m_doc->GetRecording().m_channels[0]->m_samples[0], 16383);
    EXPECT_EQ(m_doc->GetRecording().m_channels[1]->m_samples[0], -8191);
}

TEST_F(DocumentTest, NonFiniteFloatSamplesReadAsZero)
{
    WavBuilder wav;
    const float inf = std::numeric_limits<float>::infinity();
    wav.SamplesFloat({std::nanf(""), inf, 0.25f, 0.5f, -0.25f, -0.5f, -inf, 0.0f});
    ASSERT_EQ(Read(wav.Bytes()).status, OpenStatus::Accepted);
    EXPECT_NE(m_console.find("max=  0.500000, min= -0.500000\n"
                             "Warning. 3 samples were not finite numbers and were read as 0\n"),
              std::string::npos)
        << m_console;
    EXPECT_EQ(Channel(0), (std::vector<int16_t>{0, 8191, -8191, 0}));
    EXPECT_EQ(Channel(1), (std::vector<int16_t>{0, 16383, -16383, 0}));
}

TEST_F(DocumentTest, AllZeroScaledRecordingStaysZero)
{
    WavBuilder wav;
    wav.SamplesFloat(std::vector<float>(8, 0.0f));
    ASSERT_EQ(Read(wav.Bytes()).status, OpenStatus::Accepted);
    EXPECT_EQ(Channel(0), std::vector<int16_t>(4, 0));
}

TEST_F(DocumentTest, LongRecordingIsTruncatedToTheMaximumLength)
{
    m_application.m_analysisDefaults.m_maxFileLength = 0.5;
    WavBuilder wav;
    wav.Samples16(RampFrames(1000000, 2));
    ASSERT_EQ(Read(wav.Bytes()).status, OpenStatus::Accepted);
    EXPECT_NE(m_console.find("OK, 16 bit integer format\nWarning. Length truncated from 1000000 to 500000 samples\n"),
              std::string::npos);
    EXPECT_EQ(m_doc->GetRecording().m_untruncatedLength, 1000000);
    EXPECT_EQ(m_doc->GetRecording().m_channels[0]->m_count, 500000);
    EXPECT_EQ(m_doc->AnalysisParams().m_maxFileLength, 0.5) << "the defaults are copied in";
    const std::vector<int16_t> frames = RampFrames(500000, 2);
    EXPECT_EQ(Channel(1)[499999], frames[499999 * 2 + 1]);
}

TEST_F(DocumentTest, ScrambledSamplesAreUnmaskedPerChannel)
{
    const std::vector<int16_t> plain = RampFrames(8, 2);
    std::vector<int16_t> stored;
    for (size_t i = 0; i < plain.size(); ++i)
        stored.push_back(static_cast<int16_t>(plain[i] ^ (i % 2 ? SCRAMBLE_MASK_OTHER : SCRAMBLE_MASK_FIRST)));
    WavBuilder wav;
    wav.AddChunk("auxi", AuxiBody(1000000, SCRAMBLED_VERSION)).Samples16(stored);
    ASSERT_EQ(Read(wav.Bytes()).status, OpenStatus::Accepted);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(m_doc->GetRecording().m_channels[0]->m_samples[i], plain[i * 2]);
        EXPECT_EQ(m_doc->GetRecording().m_channels[1]->m_samples[i], plain[i * 2 + 1]);
    }
}

TEST_F(DocumentTest, OddSizedChunkSkipsItsPadByte)
{
    WavBuilder wav;
    wav.AddChunk("JUNK", std::vector<uint8_t>(5, 0x01)).Samples16(RampFrames(8, 2));
    ASSERT_EQ(Read(wav.Bytes()).status, OpenStatus::Accepted);
    EXPECT_NE(m_console.find("16 bit dump\n257 257 \nIgnore remaining 1 bytes\nSubchunk2ID = 0x61746164 = data\n"
                             "Subchunk2Size = 0x20\nOK, 16 bit integer format\n"),
              std::string::npos)
        << m_console;
    EXPECT_EQ(m_console.find("Warning. The remaining file size"), std::string::npos);
    EXPECT_EQ(Channel(0)[1], RampFrames(8, 2)[2]);
}

TEST_F(DocumentTest, ReadingAgainReplacesTheRecording)
{
    ASSERT_EQ(Read(Stereo16(64)).status, OpenStatus::Accepted);
    ASSERT_EQ(Read(Stereo16(32)).status, OpenStatus::Accepted);
    EXPECT_EQ(m_doc->GetRecording().m_channels[0]->m_count, 32);
    EXPECT_EQ(m_doc->GetRecording().m_channelCount, 2);
}

TEST_F(DocumentTest, DenormalFloatPeakIsScaledWithoutOverflow)
{
    // 16383 divided by a denormal peak overflows a float; the samples must still scale.
    const float tiny = 3.5e-43f;
    WavBuilder wav;
    wav.SamplesFloat({tiny, -tiny / 2, -tiny, tiny / 2});
    ASSERT_EQ(Read(wav.Bytes()).status, OpenStatus::Accepted);
    EXPECT_EQ(Channel(0), (std::vector<int16_t>{16383, -16383}));
    EXPECT_EQ(Channel(1)[0], -Channel(1)[1]);
    EXPECT_NEAR(Channel(1)[0], -8191, 1);
}
