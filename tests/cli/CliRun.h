// Runs quorvane-cli as a script would: stdout, stderr and the exit code.
#pragma once

#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <cstdint>
#include <vector>

struct CliRun {
    int code;
    std::string out;
    std::string err;
};

inline CliRun RunCli(const TempFolder& folder, const std::string& arguments)
{
    const std::string out = (folder / "stdout.txt").string();
    const std::string err = (folder / "stderr.txt").string();
    const std::string command = std::string(QUORVANE_CLI) + " " + arguments + " >" + out + " 2>" + err;
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadWholeFile(out), ReadWholeFile(err)};
}

// Stereo frames for test recordings.
inline std::vector<int16_t> Frames(int count)
{
    // Frame pairs of opposite sign: zero mean, so the DC removal of the analysis leaves
    // the samples as they are.
    std::vector<int16_t> samples;
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 2; ++c)
            samples.push_back(static_cast<int16_t>((i % 2 ? -1 : 1) * ((i / 2 * 13 + c * 100) % 3000)));
    return samples;
}


// A JSON summary as a script reads it; a text that is not JSON (NaN or inf included)
// fails the test and gives null.
inline nlohmann::json ReadSummary(const std::filesystem::path& path)
{
    const std::string text = ReadWholeFile(path);
    nlohmann::json summary = nlohmann::json::parse(text, nullptr, false);
    if (summary.is_discarded()) {
        ADD_FAILURE() << path << " is not JSON:\n" << text.substr(0, 600);
        return nullptr;
    }
    return summary;
}
