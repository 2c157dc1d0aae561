// analyze, generate and compare end to end: generated recordings go through the whole
// analysis and leave images and a JSON summary.
#include "CliRun.h"

#include "support/WavBuilder.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>

namespace {

// The number after "key": in the JSON text, or NaN when it is null or absent.
double JsonNumber(const std::string& json, const std::string& key)
{
    const std::string label = "\"" + key + "\": ";
    const size_t at = json.find(label);
    if (at == std::string::npos || json.compare(at + label.size(), 4, "null") == 0)
        return std::nan("");
    return std::strtod(json.c_str() + at + label.size(), nullptr);
}

} // namespace

TEST(CliAnalyze, GeneratedRecordingGivesItsRateErrorShareImagesAndSummary)
{
    TempFolder folder;
    const std::string wav = (folder / "gen.wav").string();
    ASSERT_EQ(RunCli(folder, "generate " + wav + " --sample-rate-khz 1000 --time 4 --ppm 12").code, 0);
    const std::string out = (folder / "report").string();
    const std::string json = (folder / "summary.json").string();
    const CliRun run = RunCli(folder, "analyze " + wav + " --max-length 10 --out " + out + " --json " + json);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("xDSL noise is"), std::string::npos) << "the console account is printed";
    const std::string summary = ReadWholeFile(json);
    EXPECT_NEAR(JsonNumber(summary, "ppm"), 12, 0.5) << summary.substr(0, 800);
    EXPECT_NEAR(JsonNumber(summary, "xdsl_share_percent"), 50, 5) << "0 dB above the other noise";
    EXPECT_EQ(JsonNumber(summary, "fft_length"), 4096);
    EXPECT_EQ(summary.find("nan"), std::string::npos);
    for (int slot = 0; slot < 5; ++slot) {
        EXPECT_TRUE(std::filesystem::exists(folder / "report" / ("slot-" + std::to_string(slot) + ".png"))) << slot;
        EXPECT_TRUE(std::filesystem::exists(folder / "report" / ("slot-" + std::to_string(slot) + ".svg"))) << slot;
    }
    for (const char* role : {"\"spectrum\"", "\"suppressed_spectrum\"", "\"ppm_sweep\"", "\"cyclic_extension\"",
                             "\"iq_rotate\""})
        EXPECT_NE(summary.find(role), std::string::npos) << role;
}

TEST(CliAnalyze, RaisingTheXdslLevelRaisesTheShare)
{
    TempFolder folder;
    double shares[2] = {};
    const char* levels[2] = {"-6", "6"};
    for (int i = 0; i < 2; ++i) {
        const std::string wav = (folder / "gen.wav").string();
        ASSERT_EQ(RunCli(folder, "generate " + wav + " --sample-rate-khz 500 --vdsl-db " + levels[i]).code, 0);
        const std::string json = (folder / "s.json").string();
        ASSERT_EQ(RunCli(folder, "analyze " + wav + " --notch 0 --json " + json).code, 0);
        shares[i] = JsonNumber(ReadWholeFile(json), "xdsl_share_percent");
    }
    EXPECT_NEAR(shares[0], 100 / (1 + std::pow(10, 0.6)), 3);
    EXPECT_NEAR(shares[1], 100 / (1 + std::pow(10, -0.6)), 3);
}

TEST(CliAnalyze, TooShortRecordingReportsNullMeasurements)
{
    TempFolder folder;
    const auto wav = folder.Write("short.wav", WavBuilder().Samples16(Frames(40)).Bytes());
    const std::string json = (folder / "s.json").string();
    const CliRun run = RunCli(folder, "analyze " + wav.string() + " --json " + json);
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string summary = ReadWholeFile(json);
    EXPECT_NE(summary.find("\"xdsl_share_percent\": null"), std::string::npos) << summary.substr(0, 600);
    EXPECT_EQ(summary.find("nan"), std::string::npos);
    EXPECT_EQ(summary.find("inf"), std::string::npos);
}

TEST(CliAnalyze, BadInputAndOptions)
{
    TempFolder folder;
    const auto good = folder.Write("good.wav", WavBuilder().Samples16(Frames(4000)).Bytes());
    WavBuilder eightBit;
    eightBit.bitsPerSample = 8;
    eightBit.data.resize(20);
    const auto refused = folder.Write("eight.wav", eightBit.Bytes());
    struct Case {
        std::string arguments;
        int code;
        const char* stderrPart;
    };
    const Case cases[] = {
        {"analyze " + good.string() + " --ce 17", 1, "--ce: Enter an integer between 2 and 16."},
        {"analyze " + good.string() + " --width 0.01", 1, "--width: Enter a number between 0.03 and 30000."},
        {"analyze " + good.string() + " --notch", 1, "--notch needs a value"},
        {"analyze " + refused.string() + " --json " + (folder / "r.json").string(), 2, "refused"},
        {"analyze " + good.string() + " --json " + (folder / "no" / "s.json").string(), 1, "cannot write"},
        {"generate " + (folder / "g.wav").string() + " --peak 32768", 1, "--peak: Enter a number between 32 and 32767."},
        {"generate " + (folder / "g.wav").string() + " --ppm", 1, "--ppm needs a value"},
        {"compare " + refused.string(), 2, "was refused"},
    };
    for (const Case& c : cases) {
        const CliRun run = RunCli(folder, c.arguments);
        EXPECT_EQ(run.code, c.code) << c.arguments << "\n" << run.err;
        EXPECT_NE(run.err.find(c.stderrPart), std::string::npos) << c.arguments << "\n" << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "r.json")) << "a refused recording leaves no report";
}

TEST(CliCompare, TwoRecordingsShowHereAndThere)
{
    TempFolder folder;
    const std::string a = (folder / "a.wav").string();
    const std::string b = (folder / "b.wav").string();
    ASSERT_EQ(RunCli(folder, "generate " + a + " --sample-rate-khz 200").code, 0);
    ASSERT_EQ(RunCli(folder, "generate " + b + " --sample-rate-khz 200 --vdsl-db 10").code, 0);
    const std::string json = (folder / "c.json").string();
    const CliRun run = RunCli(folder, "compare " + a + " " + b + " --json " + json + " --out " +
                                          (folder / "cmp").string());
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string summary = ReadWholeFile(json);
    EXPECT_NE(summary.find("\"comparison\": true"), std::string::npos);
    EXPECT_NE(summary.find("\"Here(first)\""), std::string::npos);
    EXPECT_NE(summary.find("\"There(second)\""), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(folder / "cmp" / "slot-0.png"));
}
