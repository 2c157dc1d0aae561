// quorvane-cli as a script sees it: stdout, stderr and the exit code.
#include "CliRun.h"

#include "support/WavBuilder.h"

#include <gtest/gtest.h>

// read prints the header account on stdout, starting with the RIFF chunk, and --save writes a copy
// that equals the input byte for byte.
TEST(CliRead, AcceptedRecordingPrintsTheAccountAndSavesACopy)
{
    TempFolder folder;
    const auto wav = folder.Write("in.wav", WavBuilder().Samples16(Frames(100)).Bytes());
    const CliRun run = RunCli(folder, "read " + wav.string() + " --save " + (folder / "out.wav").string());
    EXPECT_EQ(run.code, 0) << run.err;
    // rfind at position 0 is a starts-with test: the account opens with the chunk ID line.
    EXPECT_EQ(run.out.rfind("ChunkID = 0x46464952 = RIFF\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("OK, 16 bit integer format\n"), std::string::npos);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadWholeFile(folder / "out.wav"), ReadWholeFile(wav)) << "a plain 16-bit stereo file saves unchanged";
}

TEST(CliRead, ExitCodesTellRefusalFromError)
{
    TempFolder folder;
    // 8-bit PCM is read now; a compressed format (ADPCM) is still refused.
    WavBuilder compressed;
    // Format code 2 is not PCM, so the reader refuses the file.
    compressed.audioFormat = 2;
    compressed.data.resize(20);
    const auto refused = folder.Write("adpcm.wav", compressed.Bytes());
    const auto good = folder.Write("good.wav", WavBuilder().Samples16(Frames(10)).Bytes());
    const auto shortFile = folder.Write("short.wav", WavBuilder().Samples16(Frames(10)).Bytes());
    // Cut to 40 bytes, the file ends inside its header.
    std::filesystem::resize_file(shortFile, 40);

    struct Case {
        std::string arguments;
        int code;
        const char* stderrPart;
    };
    // Exit code 2 means the reader looked at the recording and refused it; code 1 means the
    // command failed before that, from bad arguments, a missing file or a copy that could not be
    // written.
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
        // Whatever the failure, stderr holds exactly one line.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one line on stderr: " << run.err;
    }
}

TEST(CliRead, CutOffRecordingIsReadOnlyWithRecoverAndNeverWritten)
{
    TempFolder folder;
    std::vector<uint8_t> bytes = WavBuilder().Samples16(Frames(1000)).Bytes();
    // Keeps the 44-byte header, 600 whole stereo 16-bit frames of 4 bytes and two stray bytes,
    // while the header still declares 1000 frames.
    bytes.resize(44 + 4 * 600 + 2);
    const auto cut = folder.Write("cut.wav", bytes);
    struct Case {
        std::string command;
        std::string options;
        int code;
        const char* account; // in stdout
    };
    // Without --recover the length mismatch is a refusal with code 2; with it both commands read
    // the 600 whole frames and succeed.
    const Case cases[] = {
        {"read", "", 2, "File length does not match ChunkSize\n"},
        {"analyze", "", 2, "File length does not match ChunkSize\n"},
        {"read", " --recover", 0, "Recovered 600 of 1000 frames of a cut-off recording\n"},
        {"analyze", " --recover", 0, "Recovered 600 of 1000 frames of a cut-off recording\n"},
    };
    for (const Case& c : cases) {
        // Each case gets its own report folder, named by its index in the array, so one case's
        // images cannot pass another.
        const std::filesystem::path report = folder / ("report" + std::to_string(&c - cases));
        const std::string out = c.command == "analyze" ? " --out " + report.string() : "";
        const CliRun run = RunCli(folder, c.command + " " + cut.string() + c.options + out);
        SCOPED_TRACE(c.command + c.options);
        EXPECT_EQ(run.code, c.code) << run.err;
        EXPECT_NE(run.out.find(c.account), std::string::npos) << run.out;
        if (c.command == "analyze") {
            // The report image exists only when analyze succeeded.
            EXPECT_EQ(std::filesystem::exists(report / "slot-0.png"), c.code == 0);
        }
        // Neither reading nor recovering changes the cut file on disk.
        EXPECT_EQ(ReadWholeFile(cut), std::string(bytes.begin(), bytes.end()));
    }
}

TEST(CliRead, SaveWritesTheSamplesAsStoredOrNothingWithoutAllowChanges)
{
    TempFolder folder;
    // A DC offset the analysis takes off (and the save puts back), and one whose removal
    // clamps: mean 200, and -32768 less 200 is held at -32767.
    std::vector<int16_t> offset = Frames(1000);
    // Samples interleave channels, so even indices get +300 on channel 0 and odd ones -41 on
    // channel 1; Frames gives each channel zero mean, so these become the channels' DC offsets.
    for (size_t i = 0; i < offset.size(); ++i)
        offset[i] = static_cast<int16_t>(offset[i] + (i % 2 ? -41 : 300));
    std::vector<int16_t> clamped = Frames(1000);
    // Only channel 0 is shifted, by 200; the two extremes set below sit at full scale, where
    // taking the offset off must clamp.
    for (size_t i = 0; i < clamped.size(); i += 2)
        clamped[i] = static_cast<int16_t>(clamped[i] + 200);
    clamped[0] = -32768;
    clamped[2] = 32767;
    const auto withOffset = folder.Write("offset.wav", WavBuilder().Samples16(offset).Bytes());
    const auto clamping = folder.Write("clamped.wav", WavBuilder().Samples16(clamped).Bytes());
    // The same offset samples, cut to 600 frames plus two bytes, as in the cut-off read test.
    std::vector<uint8_t> cutBytes = WavBuilder().Samples16(offset).Bytes();
    cutBytes.resize(44 + 4 * 600 + 2);
    const auto cut = folder.Write("cut.wav", cutBytes);

    struct Case {
        std::string arguments;
        int code;
        const char* stderrPart; // empty: nothing on stderr
        std::filesystem::path sameAs; // the file the copy equals byte for byte; empty: no copy
    };
    // The offset file saves unchanged; the clamping file is refused unless --allow-changes is
    // given; a recovered cut-off file is refused because its cut-off end would be lost.
    const Case cases[] = {
        {"read " + withOffset.string(), 0, "", withOffset},
        {"read " + clamping.string(), 2,
         "the exact samples of channel 1 (taking off its DC offset of 200 clamped some at full scale)", {}},
        {"read " + clamping.string() + " --allow-changes", 0, "", {}},
        {"read " + cut.string() + " --recover", 2, "its cut-off end", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const auto copy = folder / ("copy" + std::to_string(&c - cases) + ".wav");
        const CliRun run = RunCli(folder, c.arguments + " --save " + copy.string());
        EXPECT_EQ(run.code, c.code) << run.err;
        // Every refusal must name what would change and the --allow-changes switch, on one line.
        if (*c.stderrPart) {
            EXPECT_NE(run.err.find(c.stderrPart), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("--allow-changes"), std::string::npos) << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one line on stderr: " << run.err;
        } else {
            EXPECT_EQ(run.err, "");
        }
        // A copy exists exactly when the run succeeded; a refused save writes nothing.
        EXPECT_EQ(std::filesystem::exists(copy), c.code == 0);
        if (!c.sameAs.empty()) {
            EXPECT_EQ(ReadWholeFile(copy), ReadWholeFile(c.sameAs)) << "changed in saving";
        }
    }
}
