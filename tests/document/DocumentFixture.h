// Reads .wav bytes into a fresh document, with the application's shared state in place
// and the console captured.
#pragma once

#include "document/DocumentFile.h"
#include "document/QuorvaneDoc.h"
#include "document/Workspace.h"
#include "platform/Trace.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

class DocumentTest : public ::testing::Test {
protected:
    // Writes the bytes as `name` in a temporary folder and opens them.
    OpenResult Read(const std::vector<uint8_t>& bytes, const std::string& name = "rec.wav");
    OpenResult ReadFile(const std::filesystem::path& path);
    // Opens `path` into a fresh document agreeing to read a cut-off recording, noting each
    // cut-off the reader asked about in `asked`.
    OpenResult ReadRecovering(const std::filesystem::path& path, std::vector<CutOff>& asked);

    // The console text from the first occurrence of `from` on.
    std::string ConsoleFrom(const std::string& from) const;
    std::vector<int16_t> Channel(int index) const;

    Workspace m_application;
    TempFolder m_folder;
    std::unique_ptr<CQuorvaneDoc> m_doc = std::make_unique<CQuorvaneDoc>();
    std::string m_console;
};

// Interleaved 16-bit frames for `channels` channels, recognisable by channel and order,
// whose mean is exactly 0 for an even number of frames (so DC removal leaves them as
// they are).
std::vector<int16_t> RampFrames(int frames, int channels);

// A stereo 16-bit recording of 8192 frames at 48 kHz, `seed` changing its content; with an
// auxi chunk that says the centre frequency (Hz) when one is given.
std::vector<uint8_t> WavBuilderBytes(int seed, uint32_t centre = 0);
