// The .wav forms beyond classic PCM and float: WAVE_FORMAT_EXTENSIBLE, 8-bit unsigned PCM
// and the RF64 / BW64 containers. Each must give exactly the channels of its classic twin
// (the same samples in a classic header) and name itself in its "OK, ..." line.
#include "DocumentFixture.h"

#include "support/WavBuilder.h"

#include <functional>

namespace {

// Interleaved stereo values of every sign and size, the largest magnitude last so that a
// lost final frame changes the scale.
std::vector<int32_t> Values(int32_t peak)
{
    // 63 values alternate in sign, with magnitude peak × (i × 37 mod 101) / 101; for i = 1 that is
    // -peak × 37 / 101. Since 37 and 101 share no factor, i × 37 mod 101 never reaches 101 below i
    // = 101, so every earlier magnitude stays under the peak. The 64th value, the peak itself,
    // makes 32 stereo frames, and the int64 product keeps peak × 100 within range for the
    // 2,000,000,000 peak.
    std::vector<int32_t> values;
    for (int i = 0; i < 63; ++i)
        values.push_back((i % 2 ? -1 : 1) * static_cast<int32_t>((int64_t{peak} * (i * 37 % 101)) / 101));
    values.push_back(peak);
    return values;
}

WavBuilder Classic(int bits)
{
    WavBuilder wav;
    // 16 and 24 bits use their full-scale peaks. 32 bits and float (bits 33) use 2,000,000,000, so
    // the float samples carry those large values unchanged.
    const std::vector<int32_t> values = Values(bits == 16 ? 32767 : bits == 24 ? 8388607 : 2000000000);
    if (bits == 16)
        wav.Samples16(std::vector<int16_t>(values.begin(), values.end()));
    else if (bits == 24)
        wav.Samples24(values);
    else if (bits == 32)
        wav.Samples32(values);
    else
        wav.SamplesFloat(std::vector<float>(values.begin(), values.end()));
    return wav;
}

struct Form {
    const char* name;
    // Any value other than 16, 24 and 32 makes Classic write float samples.
    int bits; // 33: float
    std::function<void(WavBuilder&)> make;
    // The "OK, ..." line the new form must put on the console.
    const char* line;
};

} // namespace

TEST_F(DocumentTest, EveryNewWavFormReadsLikeItsClassicTwin)
{
    const Form forms[] = {
        {"extensible 16", 16, [](WavBuilder& w) { w.Extensible(1); }, "OK, extensible 16 bit integer format\n"},
        {"extensible 24", 24, [](WavBuilder& w) { w.Extensible(1); }, "OK, extensible 24 bit integer format\n"},
        {"extensible 32", 32, [](WavBuilder& w) { w.Extensible(1); }, "OK, extensible 32 bit integer format\n"},
        {"extensible float", 33, [](WavBuilder& w) { w.Extensible(3); }, "OK, extensible 32 bit float format\n"},
        {"RF64 16", 16, [](WavBuilder& w) { w.container = "RF64"; }, "OK, RF64 16 bit integer format\n"},
        {"BW64 24", 24, [](WavBuilder& w) { w.container = "BW64"; }, "OK, BW64 24 bit integer format\n"},
        {"RF64 float", 33, [](WavBuilder& w) { w.container = "RF64"; }, "OK, RF64 32 bit float format\n"},
        {"RF64 extensible 32", 32, [](WavBuilder& w) { w.container = "RF64"; w.Extensible(1); },
         "OK, RF64 extensible 32 bit integer format\n"},
        {"RF64 with a ds64 table", 16, [](WavBuilder& w) { w.container = "RF64"; w.ds64Size = 41; },
         "OK, RF64 16 bit integer format\n"},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        m_doc = std::make_unique<CQuorvaneDoc>();
        // The classic twin is read first, and its channels and console tail are kept for
        // comparison with the new form.
        ASSERT_EQ(Read(Classic(form.bits).Bytes()).status, OpenStatus::Accepted);
        const std::vector<int16_t> twin[2] = {Channel(0), Channel(1)};
        // The header lines before the marker differ between forms, so only the text from the
        // marker on is compared: from "lines loaded" for 16 bits and from "max=" for the other
        // sizes.
        const std::string twinRest = ConsoleFrom(form.bits == 16 ? "lines loaded" : "max=");

        WavBuilder wav = Classic(form.bits);
        form.make(wav);
        m_doc = std::make_unique<CQuorvaneDoc>();
        ASSERT_EQ(Read(wav.Bytes()).status, OpenStatus::Accepted) << m_console;
        EXPECT_NE(m_console.find(form.line), std::string::npos) << m_console;
        EXPECT_EQ(ConsoleFrom(form.bits == 16 ? "lines loaded" : "max="), twinRest);
        EXPECT_EQ(Channel(0), twin[0]);
        EXPECT_EQ(Channel(1), twin[1]);
        // Both the twin and the new form are built with WavBuilder's default rate, which is
        // expected to read as 2,000,000 Hz.
        EXPECT_EQ(m_doc->GetRecording().m_channels[0]->m_sampleRate, 2000000.0);
    }
}

TEST_F(DocumentTest, EightBitSamplesAreCentredOn128AndScaledLikeTheOtherFormats)
{
    // 128 is silence; 0 the most negative sample, so -128 sets the scale 16383 / 128.
    struct Sample {
        uint8_t stored;
        int16_t read;
    };
    // Stored values map by their distance from 128. For example, 200 lies 72 above silence and
    // reads as about 72 × 16383 / 128 ≈ 9215, and 50 lies 78 below and reads as about -9983.
    const Sample samples[] = {{128, 0}, {0, -16383}, {255, 16255}, {1, -16255}, {129, 127}, {127, -127}, {200, 9215}, {50, -9983}};
    std::vector<uint8_t> stored;
    for (const Sample& s : samples)
        stored.push_back(s.stored);
    WavBuilder wav;
    wav.channels = 1;
    wav.Samples8(stored);
    ASSERT_EQ(Read(wav.Bytes()).status, OpenStatus::Accepted) << m_console;
    // Eight mono 8-bit samples give a data size of 8 bytes. The max and min are the stored values
    // centred on 128 (255 and 0) before scaling.
    EXPECT_NE(m_console.find("BitsPerSample = 0x8\nSubchunk2ID = 0x61746164 = data\nSubchunk2Size = 0x8\n"
                             "OK, 8 bit unsigned integer format\nmax=       127, min=      -128\n"),
              std::string::npos)
        << m_console;
    // DC removal shifts the channels by their mean, so compare before the analysis: the
    // mean of these samples is what the reader gave minus the DC the pipeline removed.
    const std::vector<int16_t> channel = Channel(0);
    ASSERT_EQ(channel.size(), std::size(samples));
    std::vector<int> read(channel.begin(), channel.end());
    // The first stored value is 128, the silence value, so its read value minus 0 gives the DC
    // shift applied to every sample.
    const int shift = read[0] - samples[0].read; // the DC removal moves every sample alike
    for (size_t i = 0; i < std::size(samples); ++i)
        EXPECT_EQ(read[i] - shift, samples[i].read) << "sample " << i;
    // The mono file is read as two channels, and the second is expected to equal the first.
    EXPECT_EQ(Channel(1), channel);
}

TEST_F(DocumentTest, BrokenNewHeadersAreRefusedWithTheirReason)
{
    struct Broken {
        const char* name;
        std::function<void(WavBuilder&)> spoil;
        OpenStatus status;
        const char* line;
    };
    // Both extensible faults, another sub-format and an extension cut to 20 bytes, are refused as
    // compressed. A ds64 of 20 bytes is under the 24 it needs. The data-size cases check that 2^40
    // and the largest signed 64-bit size are reported and refused against the 128 bytes that
    // remain. An RF64 id written without a ds64 chunk is reported as not RIFF.
    const Broken cases[] = {
        {"extensible with another sub-format", [](WavBuilder& w) { w.Extensible(2); }, OpenStatus::Refused,
         "Rejected as its a compressed format\n"},
        {"extensible with a short extension",
         [](WavBuilder& w) { w.Extensible(1); w.fmtExtra.resize(20); }, OpenStatus::Refused,
         "Rejected as its a compressed format\n"},
        {"ds64 too short", [](WavBuilder& w) { w.container = "RF64"; w.ds64Size = 20; }, OpenStatus::Refused,
         "Rejected as the ds64 chunk is shorter than 24 bytes\n"},
        {"ds64 RIFF size", [](WavBuilder& w) { w.container = "RF64"; w.riffSizeOverride = 1 << 20; },
         OpenStatus::Refused, "File length does not match the ds64 RIFF size\n"},
        {"ds64 data size beyond the file",
         [](WavBuilder& w) { w.container = "RF64"; w.dataSizeOverride = int64_t{1} << 40; }, OpenStatus::Refused,
         "Data size from ds64 = 1099511627776\nERROR. The remaining file size is smaller than the data subchunk size\n"
         "Remaining file = 128\nsubchunk size = 1099511627776\n"},
        {"ds64 data size of 2^63 - 1",
         [](WavBuilder& w) { w.container = "BW64"; w.dataSizeOverride = INT64_MAX; }, OpenStatus::Refused,
         "subchunk size = 9223372036854775807\n"},
        {"RF64 without ds64", [](WavBuilder& w) { w.chunkId = "RF64"; }, OpenStatus::Refused,
         "Invalid ChunkID (NOT RIFF)\n"},
        {"8 bits stored in 2 bytes", [](WavBuilder& w) { w.Samples8(std::vector<uint8_t>(64, 1)); w.blockAlign = 4; },
         OpenStatus::Refused, "Rejected as its a 8 bit integer format but storage size is 2 bytes\n"},
        {"40-bit", [](WavBuilder& w) { w.bitsPerSample = 40; w.blockAlign = 10; }, OpenStatus::Refused,
         "Rejected as its a 40 bit integer format (not 16 / 24 bits)\n"},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case spoils an otherwise valid classic 16-bit file, so the single fault it adds is
        // what causes the refusal.
        WavBuilder wav = Classic(16);
        c.spoil(wav);
        m_doc = std::make_unique<CQuorvaneDoc>();
        EXPECT_EQ(Read(wav.Bytes()).status, c.status);
        EXPECT_NE(m_console.find(c.line), std::string::npos) << m_console;
        // A refusal must leave no channels loaded and nothing registered with the application.
        EXPECT_EQ(m_doc->GetRecording().m_channelCount, 0);
        EXPECT_TRUE(m_application.m_recordings.Empty());
    }
}

// 0 dBFS follows the stored format: its full scale (32767 for 16 bits, 8388607 for 24, 1.0
// for floats, 127 for 8) in the 16-bit units the reader scales everything else to, the
// largest magnitude becoming 16383.
TEST_F(DocumentTest, TheFullScaleFollowsTheStoredFormat)
{
    struct Case {
        const char* name;
        std::function<void(WavBuilder&)> make;
        double fullScale;
    };
    // 16-bit samples keep their stored units, so full scale stays 32767. The other formats are
    // scaled so that their largest magnitude reads 16383, which makes full scale the stored full
    // scale × 16383 / peak. For 24 bits the peak 4194304 is half of full scale, giving 8388607 ×
    // 16383 / 4194304 ≈ 32766. For 8 bits the value 192 is 64 above 128, giving 127 × 16383 / 64.
    const Case cases[] = {
        {"16 bit", [](WavBuilder& w) { w.Samples16({16384, -100, 50, 0}); }, 32767.0},
        {"24 bit", [](WavBuilder& w) { w.Samples24({4194304, -100, 50, 0}); }, 8388607.0 * 16383 / 4194304},
        {"32 bit", [](WavBuilder& w) { w.Samples32({1073741824, -100, 50, 0}); }, 2147483647.0 * 16383 / 1073741824},
        {"float", [](WavBuilder& w) { w.SamplesFloat({0.5f, -0.001f, 0.002f, 0.0f}); }, 16383 / 0.5},
        {"8 bit", [](WavBuilder& w) { w.Samples8({192, 127, 129, 128}); }, 127.0 * 16383 / 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc = std::make_unique<CQuorvaneDoc>();
        WavBuilder wav;
        c.make(wav);
        ASSERT_EQ(Read(wav.Bytes()).status, OpenStatus::Accepted) << m_console;
        // The tolerance is relative, one part in a billion of the expected value.
        EXPECT_NEAR(m_doc->GetRecording().m_fullScale, c.fullScale, c.fullScale * 1e-9);
    }
}
