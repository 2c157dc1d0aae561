// SigMF recordings and raw I/Q files built byte by byte: the samples each datatype holds,
// where the rate and centre come from, and every refusal with its reason.
#include "DocumentFixture.h"

#include "recording/IqRecording.h"
#include "recording/RawIq.h"
#include "support/WavBuilder.h"

#include <cstring>
#include <fstream>
#include <functional>

namespace {

// Builds SigMF metadata text by splicing the global members verbatim into the "global" object and
// adding the captures and annotations as whole JSON arrays. By default there is one capture
// starting at sample 0 and no annotations.
std::string Meta(const std::string& global, const std::string& captures = R"([{"core:sample_start": 0}])",
                 const std::string& annotations = "[]")
{
    return R"({"global": {)" + global + R"(}, "captures": )" + captures + R"(, "annotations": )" + annotations + "}";
}

// The global members of a valid recording: 16-bit little-endian complex samples at 2 MHz. Cases
// extend it after a comma, as in CI16 plus "core:num_channels": 2.
const std::string CI16 = R"("core:datatype": "ci16_le", "core:sample_rate": 2000000, "core:version": "1.2.0")";

// Eight I/Q frames of 16-bit samples, largest magnitude 16383 so that scaling keeps them.
const std::vector<int16_t> FRAMES16 = {16383, -1, 2, -3, -16383, 5, 100, -100, 7, 8, -9, 10, 11, -12, 0, 0};

// Lays each value out in two bytes in the chosen order. For example, -3 is 0xFFFD, giving FD FF
// little-endian and FF FD big-endian. FRAMES16 gives 32 bytes, or eight 4-byte frames, which is
// the "8 (32 bytes)" in the refusals below.
std::vector<uint8_t> Bytes16(const std::vector<int16_t>& values, bool bigEndian = false)
{
    std::vector<uint8_t> bytes;
    for (int16_t v : values) {
        // The cast to uint16_t keeps the two's-complement bit pattern, so the right shift below
        // brings in zeros rather than copies of the sign bit.
        const auto u = static_cast<uint16_t>(v);
        bytes.push_back(static_cast<uint8_t>(bigEndian ? u >> 8 : u));
        bytes.push_back(static_cast<uint8_t>(bigEndian ? u : u >> 8));
    }
    return bytes;
}

// The text's characters as bytes, with no terminator, ready to be written as a metadata file.
std::vector<uint8_t> Text(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

} // namespace

TEST_F(DocumentTest, SigmfSamplesOfEveryCodingLandOnTheSixteenBitScaleAndSixteenBitSamplesStayAsTheyAre)
{
    struct Case {
        const char* datatype;
        std::vector<uint8_t> data;
        std::vector<int16_t> channel0; // I of each frame, before the DC removal
    };
    // Four floats, written big-endian from their bit patterns with the highest byte first, make
    // two frames: (1.0, 0.0) and (-0.5, 0.25). memcpy takes the bits without reading a float
    // through an integer pointer.
    std::vector<uint8_t> floatsBe;
    for (float f : {1.0f, 0.0f, -0.5f, 0.25f}) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        for (int shift = 24; shift >= 0; shift -= 8)
            floatsBe.push_back(static_cast<uint8_t>(bits >> shift));
    }
    // ci16_be uses the same values as ci16_le, only byte-swapped, so both expect the same channel.
    // The ci8 bytes are the cu8 bytes less 128 (0, 127, -128, 1 against 128, 255, 0, 129), so both
    // expect the same values too.
    const Case cases[] = {
        {"ci16_le", Bytes16(FRAMES16), {16383, 2, -16383, 100, 7, -9, 11, 0}},
        {"ci16_be", Bytes16(FRAMES16, true), {16383, 2, -16383, 100, 7, -9, 11, 0}},
        {"cu8", {128, 0, 255, 128, 0, 1, 129, 127}, {0, 16255, -16383, 127}},
        {"ci8", {0, 1, 127, 0, 0x80, 3, 1, 2}, {0, 16255, -16383, 127}},
        {"cf32_be", floatsBe, {16383, -8191}},
        // 16-bit samples are taken as they are, as from a .wav, not scaled up.
        {"ri16_le", Bytes16({1000, -5, 0, 9}), {1000, -5, 0, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.datatype);
        m_folder.Write("rec.sigmf-data", c.data);
        // A new document for each case, so no recording carries over from the previous one.
        m_doc = std::make_unique<CQuorvaneDoc>();
        const std::string global = std::string(R"("core:datatype": ")") + c.datatype + R"(", "core:sample_rate": 2000000)";
        ASSERT_EQ(Read(Text(Meta(global, R"([{"core:sample_start": 0, "core:frequency": 7100000}])")), "rec.sigmf-meta").status,
                  OpenStatus::Accepted)
            << m_console;
        // The metadata fields are echoed one per line, followed by the dataset size. That size is
        // c.data.size(), for example 32 bytes for the ci16 cases and 8 for cu8.
        EXPECT_NE(m_console.find(std::string("core:datatype = ") + c.datatype + "\ncore:sample_rate = 2000000\n"
                                 "core:num_channels = 1\ncore:frequency = 7100000\nSigMF dataset of " +
                                 std::to_string(c.data.size()) + " bytes\nOK, SigMF " + c.datatype),
                  std::string::npos)
            << m_console;
        const std::vector<int16_t> channel = Channel(0);
        ASSERT_EQ(channel.size(), c.channel0.size());
        // DC removal moves every sample by one constant. The test takes that constant from frame 0
        // and compares the rest after taking it off, so only the steps between frames must match.
        const int shift = channel[0] - c.channel0[0];
        for (size_t i = 0; i < channel.size(); ++i)
            EXPECT_EQ(channel[i] - shift, c.channel0[i]) << "frame " << i;
        EXPECT_EQ(m_doc->GetRecording().m_centreFrequency, 7100000.0);
        EXPECT_EQ(m_doc->GetRecording().m_channels[0]->m_sampleRate, 2000000.0);
        // The view centre is in MHz, so 7100000 Hz shows as 7.1.
        EXPECT_EQ(m_doc->ViewParams().m_spectrumCentre, 7.1);
    }
}

// Every malformed recording must be refused. Its reason must appear in the console and at the
// start of the refusal text, with no channels loaded and nothing added to the application's
// recordings.
TEST_F(DocumentTest, BadSigmfRecordingsAreRefusedWithTheirNumbers)
{
    struct Case {
        const char* name;
        std::string meta;
        std::vector<uint8_t> data;
        const char* line;
    };
    // 32 bytes: eight 4-byte ci16 frames.
    const std::vector<uint8_t> data = Bytes16(FRAMES16);
    // Worked figures: dropping 2 bytes leaves 30, which is not a multiple of 4. An annotation at 6
    // with count 3 reaches sample 9, past 8. A capture starting at 20 describes 20 samples. A
    // 30-byte header leaves 2 bytes. A 30-byte header plus 20 trailing bytes needs 50, more than
    // 32. Lines without a final newline are matched as prefixes only.
    const Case cases[] = {
        {"not JSON", "{\"global\": ", data, "Rejected as the SigMF metadata is not a JSON object\n"},
        {"no global", R"({"captures": []})", data, "Rejected as the SigMF metadata has no global object\n"},
        {"no datatype", Meta(R"("core:sample_rate": 1)"), data, "Rejected as core:datatype is missing\n"},
        {"unknown datatype", Meta(R"("core:datatype": "cf64_le", "core:sample_rate": 1)"), data,
         "Rejected as SigMF datatype cf64_le is not read"},
        {"16 bits without order", Meta(R"("core:datatype": "ci16", "core:sample_rate": 1)"), data,
         "Rejected as SigMF datatype ci16 is not read"},
        {"two complex channels", Meta(CI16 + R"(, "core:num_channels": 2)"), data,
         "Rejected as the SigMF recording has 2 channels (one, or two real ones, is read)\n"},
        {"no rate", Meta(R"("core:datatype": "ci16_le")"), data, "Rejected as core:sample_rate is missing\n"},
        {"negative rate", Meta(R"("core:datatype": "ci16_le", "core:sample_rate": -5)"), data,
         "Rejected as core:sample_rate is missing or not a positive number\n"},
        {"negative start", Meta(CI16, R"([{"core:sample_start": -1}])"), data,
         "Rejected as core:sample_start is not a whole number from 0 up\n"},
        {"a partial sample", Meta(CI16), std::vector<uint8_t>(data.begin(), data.end() - 2),
         "Rejected as the dataset's 30 bytes of samples are not a whole number of 4-byte samples\n"},
        {"annotation past the end", Meta(CI16, "[]", R"([{"core:sample_start": 6, "core:sample_count": 3}])"), data,
         "Rejected as the metadata describes 9 samples but the dataset holds 8 (32 bytes)\n"},
        {"capture past the end", Meta(CI16, R"([{"core:sample_start": 0}, {"core:sample_start": 20}])"), data,
         "Rejected as the metadata describes 20 samples but the dataset holds 8 (32 bytes)\n"},
        {"header past the end", Meta(CI16, R"([{"core:sample_start": 0, "core:header_bytes": 30}])"), data,
         "Rejected as the dataset's 2 bytes of samples are not a whole number of 4-byte samples\n"},
        {"header and trailer past the end", Meta(CI16 + R"(, "core:trailing_bytes": 20)", R"([{"core:sample_start": 0, "core:header_bytes": 30}])"), data,
         "Rejected as the dataset holds 32 bytes, fewer than its 30 header and 20 trailing bytes\n"},
        {"an empty dataset", Meta(CI16), {}, "Rejected as there is not one whole sample\n"},
        {"metadata only", Meta(CI16 + R"(, "core:metadata_only": true)"), data,
         "Rejected as the SigMF recording holds no samples (core:metadata_only)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_folder.Write("bad.sigmf-data", c.data);
        // A new document, so a refusal is judged on an empty document and not on one left by an
        // earlier case.
        m_doc = std::make_unique<CQuorvaneDoc>();
        const OpenResult result = Read(Text(c.meta), "bad.sigmf-meta");
        EXPECT_EQ(result.status, OpenStatus::Refused);
        EXPECT_NE(m_console.find(c.line), std::string::npos) << m_console;
        // The refusal line also reaches the message the desktop program shows.
        const std::string line = std::string(c.line).substr(0, std::string(c.line).find('\n'));
        EXPECT_EQ(result.refusal.rfind(line, 0), 0u) << result.refusal;
        EXPECT_EQ(m_doc->GetRecording().m_channelCount, 0);
        EXPECT_TRUE(m_application.m_recordings.Empty());
    }
    // Valid metadata whose dataset file was never written beside it.
    m_doc = std::make_unique<CQuorvaneDoc>();
    EXPECT_EQ(Read(Text(Meta(CI16)), "alone.sigmf-meta").status, OpenStatus::Refused);
    EXPECT_NE(m_console.find("Rejected as its dataset alone.sigmf-data cannot be opened"), std::string::npos) << m_console;
}

// This test is skipped when the shared SigMF test data is not present. Two real channels are read
// as left and right, as a stereo .wav is.
TEST_F(DocumentTest, TwoRealSigmfChannelsAreReadAsAStereoPair)
{
    const std::filesystem::path logo = std::filesystem::path(QUORVANE_TESTDATA_DIR) / "sigmf" / "sigmf_logo.sigmf-meta";
    if (!std::filesystem::exists(logo))
        GTEST_SKIP() << "shared/testdata/sigmf is not beside the checkout";
    EXPECT_EQ(ReadFile(logo).status, OpenStatus::Accepted);
    EXPECT_NE(m_console.find("core:datatype = ri16_le\ncore:sample_rate = 48000\ncore:num_channels = 2\n"
                             "The two real channels are read as a stereo pair, as those of a stereo .wav are\n"),
              std::string::npos)
        << m_console;
    EXPECT_NE(m_console.find("OK, SigMF ri16_le real stereo samples\n"), std::string::npos) << m_console;
    // Left, right, left, right in the dataset: the first two values go to the two channels.
    std::ifstream data(logo.parent_path() / "sigmf_logo.sigmf-data", std::ios::binary);
    // The first four stored values, read in the host's byte order: indices 0 and 2 are the left
    // channel's first two frames, and 1 and 3 the right's.
    int16_t stored[4] = {};
    data.read(reinterpret_cast<char*>(stored), sizeof stored);
    ASSERT_EQ(m_doc->GetRecording().m_channelCount, 2);
    const std::vector<int16_t> left = Channel(0), right = Channel(1);
    // DC removal shifts each channel by its own constant; the steps between frames stay.
    EXPECT_EQ(left[1] - left[0], stored[2] - stored[0]);
    EXPECT_EQ(right[1] - right[0], stored[3] - stored[1]);
}

// A capture starting at sample 20 claims at least 20 samples, but the dataset holds only 8. A
// plain read refuses it. A recovering read reports one CutOff with both counts and accepts the 8
// frames present.
TEST_F(DocumentTest, ASigmfDatasetShorterThanItsMetadataIsReadOnlyWhenTheCallerAgrees)
{
    m_folder.Write("short.sigmf-data", Bytes16(FRAMES16));
    const std::string meta = Meta(CI16, R"([{"core:sample_start": 20, "core:frequency": 0}])");
    const std::filesystem::path path = m_folder.Write("short.sigmf-meta", Text(meta));
    EXPECT_EQ(ReadFile(path).status, OpenStatus::Refused);
    EXPECT_NE(m_console.find("Rejected as the metadata describes 20 samples but the dataset holds 8 (32 bytes)\n"),
              std::string::npos)
        << m_console;

    std::vector<CutOff> asked;
    EXPECT_EQ(ReadRecovering(path, asked).status, OpenStatus::Accepted);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].framesPresent, 8);
    EXPECT_EQ(asked[0].framesClaimed, 20);
    EXPECT_NE(m_console.find("Recovered 8 of the 20 samples the metadata describes\n"), std::string::npos) << m_console;
    EXPECT_EQ(m_doc->GetRecording().m_channels[0]->m_count, 8);
}

// Each non-matching name differs from a matching one in one way: no "_fc" tag, a 7-digit date, a
// signed or exponent centre, another prefix, or a 16-digit centre. The ".raw" extension may be
// left off. Every match is read as cf32_le.
TEST(RawIq, GqrxNamesGiveCentreRateAndType)
{
    struct Case {
        const char* name;
        bool matches;
        double centre;
        double rate;
    };
    const Case cases[] = {
        {"gqrx_20240101_120000_145500000_2000000_fc.raw", true, 145500000, 2000000},
        {"gqrx_20231231_235959_7100000_48000_fc.raw", true, 7100000, 48000},
        {"gqrx_20240101_120000_145500000_2000000_fc", true, 145500000, 2000000},
        {"gqrx_20240101_120000_145500000_2000000.raw", false, 0, 0},
        {"gqrx_2024011_120000_145500000_2000000_fc.raw", false, 0, 0},
        {"gqrx_20240101_120000_-145500000_2000000_fc.raw", false, 0, 0},
        {"gqrx_20240101_120000_1455e5_2000000_fc.raw", false, 0, 0},
        {"sdr_20240101_120000_145500000_2000000_fc.raw", false, 0, 0},
        {"gqrx_20240101_120000_1234567890123456_2000000_fc.raw", false, 0, 0},
    };
    for (const Case& c : cases) {
        const std::optional<GqrxName> parsed = ParseGqrxName(c.name);
        ASSERT_EQ(parsed.has_value(), c.matches) << c.name;
        if (parsed) {
            EXPECT_EQ(parsed->centre, c.centre) << c.name;
            EXPECT_EQ(parsed->sampleRate, c.rate) << c.name;
            EXPECT_EQ(parsed->datatype, "cf32_le") << c.name;
        }
    }
}

// The settings given are the sample type, rate and optional centre. The caller's type wins over
// what the name says, as in the gqrx case given ci16_le. A zero rate or a missing centre falls
// back to the file name, and the log line says where each value came from.
TEST_F(DocumentTest, RawFilesTakeWhatTheNameOrTheCallerSays)
{
    struct Case {
        const char* name;
        RawIqSettings given;
        OpenStatus status;
        const char* lines;
    };
    const std::vector<uint8_t> data = Bytes16(FRAMES16);
    const Case cases[] = {
        {"r.cs16", {"", 1e6, 5e6}, OpenStatus::Accepted,
         "Sample type = ci16_le (from the extension)\nSample rate = 1000000 (from the caller)\n"
         "Centre frequency = 5000000 (from the caller)\nOK, raw ci16_le I/Q samples\n"},
        {"gqrx_20240101_120000_145500000_4_fc.raw", {"ci16_le", 0, std::nullopt}, OpenStatus::Accepted,
         "Sample type = ci16_le (from the caller)\nSample rate = 4 (from the file name)\n"
         "Centre frequency = 145500000 (from the file name)\n"},
        // Any name opens with its sample type given; .bin is rtl_sdr's cu8, its rate asked.
        {"capture.dat", {"ci16_le", 1e6, std::nullopt}, OpenStatus::Accepted, "Sample type = ci16_le (from the caller)\n"},
        {"capture.dat", {"", 1e6, std::nullopt}, OpenStatus::Refused, "Invalid file extension. capture.dat is of no form"},
        {"modes1.bin", {}, OpenStatus::Refused,
         "Sample type = cu8 (from the extension)\nRejected as the sample rate of modes1.bin is not known\n"},
        {"g001_433.92M_250k.cu8", {}, OpenStatus::Accepted,
         "Sample rate = 250000 (from the file name)\nCentre frequency = 433920000 (from the file name)\n"},
        {"gqrx_20240101_120000_145500000_4_fc.raw", {}, OpenStatus::Accepted,
         "Start time 2024-01-01 12:00:00 (recorder's clock, zone not given), from the file name (gqrx)\n"},
        {"r.cs16", {}, OpenStatus::Refused, "Rejected as the sample rate of r.cs16 is not known\n"},
        {"r.raw", {"", 1e6, std::nullopt}, OpenStatus::Refused, "Rejected as the sample type of r.raw is not known\n"},
        {"r.raw", {"cq16_le", 1e6, std::nullopt}, OpenStatus::Refused, "Rejected as sample type cq16_le is not read"},
        {"r.cu8", {"", 1e6, std::nullopt}, OpenStatus::Accepted,
         "Warning. 1 bytes after the last whole sample are ignored\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = data;
        // One stray byte makes 33 bytes. cu8 frames are 2 bytes, so 1 byte is left over, which
        // gives the warning.
        if (std::string(c.name) == "r.cu8")
            bytes.push_back(7);
        ReadOptions options;
        options.raw = c.given;
        m_doc = std::make_unique<CQuorvaneDoc>();
        TraceCapture capture;
        // The settings reach the reader through ReadOptions.raw. A zero rate and an empty type
        // count as not given.
        EXPECT_EQ(OpenRecording(*m_doc, m_folder.Write(c.name, bytes), options, m_application).status, c.status);
        EXPECT_NE(capture.Text().find(c.lines), std::string::npos) << capture.Text();
    }
}

// What a file name alone says, by extension or by gqrx or rate-in-name patterns. In these cases
// the number after "complex" counts the bits of a whole I/Q pair: complex16s is ci8 and complex32s
// is ci16_le. The upper-case ".BIN" still gives cu8.
TEST_F(DocumentTest, ARawFileNameSaysWhatItCanAndEveryOfferedTypeIsRead)
{
    struct Case {
        const char* name;
        RawIqSettings says;
    };
    const Case cases[] = {
        {"r.cf32", {"cf32_le", 0.0, std::nullopt}},
        {"r.cs8", {"ci8", 0.0, std::nullopt}},
        {"r.raw", {"", 0.0, std::nullopt}},
        {"gqrx_20240101_120000_145500000_2000000_fc.raw", {"cf32_le", 2e6, 145.5e6}},
        {"gqrx_20240101_120000_145500000_2000000_fc.cs16", {"ci16_le", 2e6, 145.5e6}},
        {"gqrx_2024_120000_145500000_2000000_fc.raw", {"", 0.0, std::nullopt}},
        {"modes1.BIN", {"cu8", 0.0, std::nullopt}},
        {"fsk.complex", {"cf32_le", 0.0, std::nullopt}},
        {"esaver.complex16s", {"ci8", 0.0, std::nullopt}},
        {"e.complex16u", {"cu8", 0.0, std::nullopt}},
        {"homematic.complex32s", {"ci16_le", 0.0, std::nullopt}},
        {"h.complex32u", {"cu16_le", 0.0, std::nullopt}},
        {"g001_433.92M_250k.cu8", {"cu8", 250e3, 433.92e6}},
        {"g002_868M_1024k.cs8", {"ci8", 1024e3, 868e6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RawIqSettings says = RawIqNameSays(c.name);
        EXPECT_EQ(says.format, c.says.format);
        EXPECT_EQ(says.sampleRate, c.says.sampleRate);
        EXPECT_EQ(says.centre, c.says.centre);
    }
    for (const std::string& type : RawIqDatatypes()) {
        SampleCoding coding;
        int channels = 0;
        EXPECT_TRUE(ParseIqDatatype(type, coding, channels)) << type;
        EXPECT_EQ(channels, 2) << type;
    }
}

// After a cf32 file is saved as .wav, the recording's stored-samples description must match the
// new file. It becomes ci16_le, 300 frames of 4 bytes, running to the file's end.
TEST_F(DocumentTest, ASavedRecordingDescribesTheSamplesOfTheFileWritten)
{
    ReadOptions options;
    options.raw = {"cf32_le", 1e6, std::nullopt};
    std::vector<uint8_t> floats(8 * 300);
    // Frames are 8 bytes (two floats), so 300 frames take 2400 bytes. The index steps by 4 bytes
    // per float, and i % 97 keeps the values small and varied.
    for (size_t i = 0; i < floats.size(); i += 4) {
        const float value = 0.001f * static_cast<float>(i % 97);
        std::memcpy(&floats[i], &value, 4);
    }
    ASSERT_EQ(OpenRecording(*m_doc, m_folder.Write("r.cf32", floats), options, m_application).status, OpenStatus::Accepted);
    EXPECT_EQ(m_doc->GetRecording().m_stored.sigmfDatatype, "cf32_le");

    const std::filesystem::path saved = m_folder.Path() / "r.wav";
    ASSERT_TRUE(SaveRecording(*m_doc, saved).written);
    const StoredSamples& stored = m_doc->GetRecording().m_stored;
    EXPECT_EQ(stored.sigmfDatatype, "ci16_le");
    EXPECT_EQ(stored.bytes, 300u * 4u);
    // The samples must end exactly at the end of the file, so no bytes follow them.
    EXPECT_EQ(stored.offset + stored.bytes, std::filesystem::file_size(saved));
}
