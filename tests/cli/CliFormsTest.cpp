// The same generated recording in every form the readers take beyond classic .wav: each must
// give the analysis of its 16-bit .wav twin, within what its coding loses (0.1 dB of xDSL
// share, 0.5 dB for 8-bit samples) and at the same rate error.
#include "CliRun.h"

#include "recording/Sdriq.h"
#include "support/WavBuilder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

// The interleaved I/Q samples of a 16-bit .wav file as the writer stores it.
std::vector<int16_t> DataOf(const std::string& bytes)
{
    // The search starts at offset 12, past the RIFF tag, the file size and the WAVE tag; the
    // chunk's byte size follows "data" at +4 and the samples start at +8.
    const size_t at = bytes.find("data", 12);
    EXPECT_NE(at, std::string::npos);
    uint32_t size = 0;
    std::memcpy(&size, bytes.data() + at + 4, 4);
    std::vector<int16_t> samples(size / 2);
    std::memcpy(samples.data(), bytes.data() + at + 8, samples.size() * 2);
    return samples;
}

// Converts each sample and appends the result's bytes as they lie in memory; the converted type
// sets the bytes per sample: 2 for int16, 4 for float, 1 for the 8-bit types.
template <class Convert>
std::vector<uint8_t> Coded(const std::vector<int16_t>& samples, Convert convert)
{
    std::vector<uint8_t> bytes;
    for (int16_t s : samples) {
        const auto value = convert(s);
        const auto* raw = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), raw, raw + sizeof value);
    }
    return bytes;
}

// Scales into -1 up to just under 1: 30000 becomes about 0.9155 and -32768 exactly -1.
float AsFloat(int16_t s) { return static_cast<float>(s) / 32768.0f; }
// Keeps the high byte: 30000 >> 8 is 117.
int8_t AsInt8(int16_t s) { return static_cast<int8_t>(s >> 8); }
// Offsets the high byte by 128 for unsigned samples: 30000 gives 117 + 128 = 245; -30000 >> 8 is
// -118, giving 10.
uint8_t AsUint8(int16_t s) { return static_cast<uint8_t>((s >> 8) + 128); }

// SigMF metadata at the 1 MHz rate the twin was generated at; only the datatype differs between
// forms.
std::string Meta(const std::string& datatype)
{
    return R"({"global": {"core:datatype": ")" + datatype +
           R"(", "core:sample_rate": 1000000, "core:version": "1.2.0"},
              "captures": [{"core:sample_start": 0}], "annotations": []})";
}

// A ustar archive of the given members, as a .sigmf archive holds them.
std::vector<uint8_t> Tar(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& members)
{
    // Each member is a 512-byte header, its body, then zero padding up to the next 512-byte
    // boundary.
    std::vector<uint8_t> tar;
    for (const auto& [name, body] : members) {
        std::vector<uint8_t> header(512, 0);
        // A name must fit the header's 100-byte name field.
        std::memcpy(header.data(), name.data(), name.size());
        std::snprintf(reinterpret_cast<char*>(header.data()) + 100, 8, "%07o", 0644);
        // Sizes are octal text in eleven digits: a 4,000,000-byte body is written as 00017204400.
        std::snprintf(reinterpret_cast<char*>(header.data()) + 124, 12, "%011o", static_cast<unsigned>(body.size()));
        // Type flag '0' marks a regular file; six bytes are copied so the magic "ustar" keeps its
        // closing NUL.
        header[156] = '0';
        std::memcpy(header.data() + 257, "ustar", 6);
        // The checksum is summed with its own eight bytes counted as spaces, then written as six
        // octal digits and a NUL, leaving the eighth byte a space.
        std::memset(header.data() + 148, ' ', 8);
        unsigned sum = 0;
        for (uint8_t b : header)
            sum += b;
        std::snprintf(reinterpret_cast<char*>(header.data()) + 148, 8, "%06o", sum);
        tar.insert(tar.end(), header.begin(), header.end());
        tar.insert(tar.end(), body.begin(), body.end());
        // Pads to a whole block: a 4,000,000-byte body spans 7812.5 blocks and is padded to 7813.
        tar.resize((tar.size() + 511) / 512 * 512, 0);
    }
    // Two zero blocks end the archive.
    tar.resize(tar.size() + 1024, 0);
    return tar;
}

struct Analysis {
    double shareDb = 0.0;
    double ppm = 0.0;
};

Analysis Analyse(const TempFolder& folder, const std::string& file, const std::string& options = "")
{
    const std::string json = (folder / "summary.json").string();
    // Removing the previous summary first keeps a failed run from leaving an older file to be
    // read.
    std::filesystem::remove(json);
    const CliRun run = RunCli(folder, "analyze " + (folder / file).string() + options + " --json " + json);
    EXPECT_EQ(run.code, 0) << file << "\n" << run.err << run.out.substr(0, 3000);
    const nlohmann::json summary = ReadSummary(json);
    if (!summary.is_object())
        return {};
    const nlohmann::json& analysis = summary.at("analysis");
    EXPECT_TRUE(analysis.at("xdsl_share_percent").is_number()) << file;
    EXPECT_EQ(summary.at("recording").at("frames"), 1000000) << file;
    EXPECT_EQ(summary.at("recording").at("sample_rate"), 1e6) << file;
    // The share becomes dB; defaults of 1e-9 percent (-90 dB) and 1e9 ppm put a missing figure far
    // from the twin's, so the comparison fails.
    return {10 * std::log10(analysis.value("xdsl_share_percent", 1e-9)), analysis.value("ppm", 1e9)};
}

} // namespace

TEST(CliForms, EveryFormGivesTheAnalysisOfItsSixteenBitTwin)
{
    TempFolder folder;
    // 1000 kHz for 1 s gives 1,000,000 frames, and a peak of 30000 keeps the float and 8-bit
    // codings below within their ranges.
    ASSERT_EQ(RunCli(folder, "generate " + (folder / "twin.wav").string() +
                                 " --sample-rate-khz 1000 --time 1 --ppm 12 --peak 30000")
                  .code,
              0);
    const std::vector<int16_t> iq = DataOf(ReadWholeFile(folder / "twin.wav"));
    ASSERT_EQ(iq.size(), 2000000u);
    const Analysis twin = Analyse(folder, "twin.wav");

    // Builds a 1 MHz .wav of the same samples, then applies one form's change to the builder.
    const auto wav = [&](std::function<void(WavBuilder&)> make) {
        WavBuilder w;
        w.sampleRate = 1000000;
        w.Samples16(iq);
        make(w);
        return w.Bytes();
    };
    const std::vector<uint8_t> ci16 = Coded(iq, [](int16_t s) { return s; });
    struct Form {
        const char* file;
        std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
        double toleranceDb;
        std::string options;
    };
    const auto text = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    // The SDRIQ file is the header followed by the ci16 samples unchanged.
    const std::array<uint8_t, SDRIQ_HEADER_BYTES> header = SdriqHeader(1000000, 0, 0, 16);
    std::vector<uint8_t> sdriq(header.size() + ci16.size());
    std::memcpy(sdriq.data(), header.data(), header.size());
    std::memcpy(sdriq.data() + header.size(), ci16.data(), ci16.size());
    // Each form names the file to analyse, every file to write, its share tolerance in dB and any
    // options a raw file needs to be read.
    const Form forms[] = {
        {"extensible.wav", {{"extensible.wav", wav([](WavBuilder& w) { w.Extensible(1); })}}, 0.1, ""},
        {"rf64.wav", {{"rf64.wav", wav([](WavBuilder& w) { w.container = "RF64"; })}}, 0.1, ""},
        {"float.wav",
         {{"float.wav", wav([&](WavBuilder& w) {
               std::vector<float> values;
               for (int16_t s : iq)
                   values.push_back(AsFloat(s));
               w.SamplesFloat(values).Extensible(3);
           })}},
         0.1, ""},
        {"eight.wav", {{"eight.wav", wav([&](WavBuilder& w) { w.Samples8(Coded(iq, AsUint8)); })}}, 0.5, ""},
        {"f.sigmf-meta", {{"f.sigmf-meta", text(Meta("cf32_le"))}, {"f.sigmf-data", Coded(iq, AsFloat)}}, 0.1, ""},
        {"s.sigmf-meta", {{"s.sigmf-meta", text(Meta("ci16_le"))}, {"s.sigmf-data", ci16}}, 0.1, ""},
        {"b.sigmf-meta", {{"b.sigmf-meta", text(Meta("ci8"))}, {"b.sigmf-data", Coded(iq, AsInt8)}}, 0.5, ""},
        {"u.sigmf-meta", {{"u.sigmf-meta", text(Meta("cu8"))}, {"u.sigmf-data", Coded(iq, AsUint8)}}, 0.5, ""},
        {"t.sigmf", {{"t.sigmf", Tar({{"t/t.sigmf-meta", text(Meta("ci16_le"))}, {"t/t.sigmf-data", ci16}})}}, 0.1, ""},
        // The centre is 0 as in the twin: the analysis depends on where the band plan lies.
        {"gqrx_20240101_120000_0_1000000_fc.raw",
         {{"gqrx_20240101_120000_0_1000000_fc.raw", Coded(iq, AsFloat)}}, 0.1, ""},
        {"r.cs16", {{"r.cs16", ci16}}, 0.1, " --rate 1000000"},
        {"r.cs8", {{"r.cs8", Coded(iq, AsInt8)}}, 0.5, " --rate 1e6"},
        {"r.cu8", {{"r.cu8", Coded(iq, AsUint8)}}, 0.5, " --rate 1000000 --iq-centre 0"},
        {"r.raw", {{"r.raw", Coded(iq, AsFloat)}}, 0.1, " --format cf32_le --rate 1000000"},
        {"r.complex32s", {{"r.complex32s", ci16}}, 0.1, " --rate 1000000"},
        {"r.complex", {{"r.complex", Coded(iq, AsFloat)}}, 0.1, " --rate 1000000"},
        {"r.complex16u", {{"r.complex16u", Coded(iq, AsUint8)}}, 0.5, " --rate 1000000"},
        {"r.bin", {{"r.bin", Coded(iq, AsUint8)}}, 0.5, " --rate 1000000"},
        {"r.iq", {{"r.iq", ci16}}, 0.1, " --format ci16_le --rate 1000000"},
        {"r.sdriq", {{"r.sdriq", sdriq}}, 0.1, ""},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.file);
        for (const auto& [name, bytes] : form.files)
            folder.Write(name, bytes);
        const Analysis analysis = Analyse(folder, form.file, form.options);
        EXPECT_NEAR(analysis.shareDb, twin.shareDb, form.toleranceDb);
        // Every form must give the twin's sweep rate within 0.05 ppm.
        EXPECT_NEAR(analysis.ppm, twin.ppm, 0.05);
        // Each form's files are removed, so no later form finds them.
        for (const auto& [name, bytes] : form.files)
            std::filesystem::remove(folder / name);
    }
}

TEST(CliForms, ARawFileOfAnyNameOpensWithTheOptionsItNeedsAndIsToldWhichOnes)
{
    TempFolder folder;
    // Two 4000-byte files, each byte 127; only the options passed decide how they are read.
    folder.Write("modes1.bin", std::vector<uint8_t>(4000, 127));
    folder.Write("notes.dat", std::vector<uint8_t>(4000, 127));
    struct Case {
        const char* arguments;
        int code;
        const char* out; // on stdout
        const char* err; // on stderr
    };
    const Case cases[] = {
        {"modes1.bin --rate 2000000 --iq-centre 1090000000", 0, "Sample type = cu8 (from the extension)\n", ""},
        {"modes1.bin --format ci16_le --rate 2e6", 0, "OK, raw ci16_le I/Q samples\n", ""},
        {"modes1.bin", 2, "Rejected as the sample rate of modes1.bin is not known\n", "give its sample rate with --rate HZ"},
        {"notes.dat --format cu8 --rate 2000000", 0, "OK, raw cu8 I/Q samples\n", ""},
        {"notes.dat --rate 2000000", 2, ".complex32s", "open with --format TYPE --rate HZ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // folder / "" ends in a separator, so each case's arguments begin with the file name.
        const CliRun run = RunCli(folder, "read " + (folder / "").string() + c.arguments);
        EXPECT_EQ(run.code, c.code) << run.err;
        EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
        // An empty expected piece is found in any output, so those cases check nothing on that
        // stream.
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
}
