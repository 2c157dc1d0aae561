// Every committed fuzz input (seeds and former findings) through its fuzz case: what once
// crashed, hung or showed a value that is not finite must stay fixed in every build.
#include "FuzzCases.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Case = std::string (*)(const uint8_t*, size_t);

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs every file of the corpus folder; returns how many there were.
int Replay(const char* folder, Case run)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(QUORVANE_FUZZ_CORPUS_DIR) / folder)) {
        if (!entry.is_regular_file())
            continue;
        const std::vector<uint8_t> bytes = ReadBytes(entry.path());
        EXPECT_EQ(run(bytes.data(), bytes.size()), "") << entry.path();
        ++count;
    }
    return count;
}

} // namespace

TEST(CorpusReplay, EveryCommittedInputOfEveryTargetIsHandledSoundly)
{
    struct Target {
        const char* folder;
        Case run;
        int atLeast; // seeds committed with the target
    };
    // The readers' inputs also go through the whole document, as their targets once did.
    for (const Target& t : {Target{"wav", RunWavCase, 6}, Target{"csv", RunCsvCase, 5},
                            Target{"pipeline", RunPipelineCase, 8}, Target{"sigmf", RunSigmfCase, 6},
                            Target{"raw", RunRawCase, 4}, Target{"sdriq", RunSdriqCase, 3},
                            Target{"wav", AnalyseWavCase, 6}, Target{"sigmf", AnalyseSigmfCase, 6},
                            Target{"raw", AnalyseRawCase, 4}, Target{"sdriq", AnalyseSdriqCase, 3}})
        EXPECT_GE(Replay(t.folder, t.run), t.atLeast) << t.folder;
}
