// quorvane-cli as a script sees it: stdout, stderr and the exit code.
#include "CliRun.h"

#include "support/WavBuilder.h"

#include <gtest/gtest.h>

TEST(CliRead, AcceptedRecordingPrintsTheAccountAndSavesACopy)
{
    TempFolder folder;
    const auto wav = folder.Write("in.wav", WavBuilder().Samples16(Frames(100)).Bytes());
    const CliRun run = RunCli(folder, "read " + wav.string() + " --save " + (folder / "out.wav").string());
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out.rfind("ChunkID = 0x46464952 = RIFF\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("OK, 16 bit integer format\n"), std::string::npos);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadWholeFile(folder / "out.wav"), ReadWholeFile(wav)) << "a plain 16-bit stereo file saves unchanged";
}

TEST(CliRead, ExitCodesTellRefusalFromError)
{
    TempFolder folder;
    WavBuilder eightBit;
    eightBit.bitsPerSample = 8;
    eightBit.data.resize(20);
    const auto refused = folder.Write("eight.wav", eightBit.Bytes());
    const auto good = folder.Write("good.wav", WavBuilder().Samples16(Frames(10)).Bytes());
    const auto shortFile = folder.Write("short.wav", WavBuilder().Samples16(Frames(10)).Bytes());
    std::filesystem::resize_file(shortFile, 40);

    struct Case {
        std::string arguments;
        int code;
        const char* stderrPart;
    };
    const Case cases[] = {
        {"read " + refused.string(), 2, "refused"},
        {"read " + shortFile.string(), 2, "refused"},
        {"read " + (folder / "missing.wav").string(), 1, "Cannot open the file"},
        {"read", 1, "read needs a recording"},
        {"read " + good.string() + " --bogus", 1, "unknown option '--bogus'"},
        {"read " + good.string() + " --max-length 0.05", 1, "--max-length: Enter a number between 0.1 and 400."},
        {"read " + good.string() + " --save " + (folder / "none" / "x.wav").string(), 1, "Nothing was written"},
        {"frobnicate", 1, "unknown command"},
    };
    for (const Case& c : cases) {
        const CliRun run = RunCli(folder, c.arguments);
        EXPECT_EQ(run.code, c.code) << c.arguments << "\n" << run.err;
        EXPECT_NE(run.err.find(c.stderrPart), std::string::npos) << c.arguments << "\n" << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one line on stderr: " << run.err;
    }
}
