// quorvane-cli as a script sees it: stdout, stderr and the exit code.
#include "support/TempFolder.h"
#include "support/WavBuilder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

struct CliRun {
    int code;
    std::string out;
    std::string err;
};

CliRun RunCli(const TempFolder& folder, const std::string& arguments)
{
    const std::string out = (folder / "stdout.txt").string();
    const std::string err = (folder / "stderr.txt").string();
    const std::string command = std::string(QUORVANE_CLI) + " " + arguments + " >" + out + " 2>" + err;
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadWholeFile(out), ReadWholeFile(err)};
}

std::vector<int16_t> Frames(int count)
{
    // Frame pairs of opposite sign: zero mean, so the DC removal of the analysis leaves
    // the samples as they are.
    std::vector<int16_t> samples;
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 2; ++c)
            samples.push_back(static_cast<int16_t>((i % 2 ? -1 : 1) * ((i / 2 * 13 + c * 100) % 3000)));
    return samples;
}

} // namespace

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
