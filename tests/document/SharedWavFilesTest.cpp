// The real .wav files of other projects' test suites: every one must be read or refused
// cleanly, and the well-formed ones must give the expected channels.
#include "DocumentFixture.h"

#include <map>

TEST_F(DocumentTest, SharedWavFilesAreReadOrRefusedCleanly)
{
    const std::filesystem::path folder = SharedWavFolder();
    // An empty path means the shared folder is absent, and the test is skipped rather than failed.
    if (folder.empty())
        GTEST_SKIP() << "shared/testdata/wav is not beside the checkout";

    // Expected outcome of some files; the others only have to be handled without harm.
    const std::map<std::string, std::pair<OpenStatus, const char*>> expected = {
        {"cpython/pluck-pcm16.wav", {OpenStatus::Accepted, "OK, 16 bit integer format\n"}},
        {"cpython/pluck-pcm24.wav", {OpenStatus::Accepted, "OK, 24 bit integer format\n"}},
        {"cpython/pluck-pcm32.wav", {OpenStatus::Accepted, "OK, 32 bit integer format\n"}},
        {"cpython/pluck-pcm8.wav", {OpenStatus::Accepted, "OK, 8 bit unsigned integer format\n"}},
        {"cpython/pluck-pcm24-ext.wav", {OpenStatus::Accepted, "OK, extensible 24 bit integer format\n"}},
        // Extensions match in any case.
        {"derived/pluck-pcm16.WAV", {OpenStatus::Accepted, "OK, 16 bit integer format\n"}},
        {"derived/pluck-pcm16-junk2047.wav", {OpenStatus::Accepted, "Ignore remaining 1 bytes\n"}},
        {"derived/pluck-pcm16-junk2048.wav", {OpenStatus::Accepted, "OK, 16 bit integer format\n"}},
        {"derived/pluck-pcm16-junk2049.wav", {OpenStatus::Refused, "ERROR. No 'data' block ID found!\n"}},
        {"scipy/test-8000Hz-le-3ch-5S-24bit.wav", {OpenStatus::Refused, "Rejected as there are more than 2 channels!\n"}},
        {"scipy/test-44100Hz-2ch-32bit-float-le.wav", {OpenStatus::Accepted, "OK, 32 bit float format\n"}},
        // Big-endian: its fmt size reads as 0x12000000 and runs past the end of the file.
        {"scipy/test-44100Hz-2ch-32bit-float-be.wav",
         {OpenStatus::ReadFailed, "Warning: Subchunk1Size is 301989888 not 16. Ignoring extra bytes\n"}},
        {"hound/waveformatex-16bit-44100Hz-stereo.wav", {OpenStatus::Accepted, "Ignoring extra bytes\n00 00 \n"}},
        {"hound/waveformatextensible-32bit-48kHz-stereo.wav", {OpenStatus::Accepted, "OK, extensible 32 bit integer format\n"}},
        {"hound/waveformatextensible-ieeefloat-44100Hz-mono.wav", {OpenStatus::Accepted, "OK, extensible 32 bit float format\n"}},
        {"scipy/test-8000Hz-le-2ch-1byteu.wav", {OpenStatus::Accepted, "OK, 8 bit unsigned integer format\n"}},
        {"scipy/test-44100Hz-le-1ch-4bytes-rf64.wav",
         {OpenStatus::Accepted, "ds64 data size = 17640\n"}},
        {"scipy/test-48000Hz-2ch-64bit-float-le-wavex.wav", {OpenStatus::Refused, "Rejected as its a float format but not 32 bits\n"}},
        {"scipy/test-44100Hz-le-1ch-4bytes-early-eof.wav", {OpenStatus::Refused, "File length does not match ChunkSize\n"}},
    };
    // Counts the .wav files read; the final check needs more of them than the map names, so the
    // folder must hold files beyond those with an expected outcome.
    size_t seen = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string ext = entry.path().extension().string();
        // Only the exact extensions ".wav" and ".WAV" are taken; other mixes of case are skipped
        // here.
        if (!entry.is_regular_file() || (ext != ".wav" && ext != ".WAV"))
            continue;
        // The path relative to the folder, in the same form as the map's keys.
        const std::string name = std::filesystem::relative(entry.path(), folder).string();
        m_doc = std::make_unique<CQuorvaneDoc>();
        // Cleared for each file, so a recording registered by an earlier accepted file cannot make
        // a later refusal look as if it had registered something.
        m_application.m_recordings.Clear();
        const OpenResult result = ReadFile(entry.path());
        ++seen;
        if (result.status == OpenStatus::Accepted) {
            // Every accepted file is expected to give two channels of equal, non-zero length, mono
            // files included.
            ASSERT_EQ(m_doc->GetRecording().m_channelCount, 2) << name;
            EXPECT_EQ(m_doc->GetRecording().m_channels[0]->m_count, m_doc->GetRecording().m_channels[1]->m_count) << name;
            EXPECT_GT(m_doc->GetRecording().m_channels[0]->m_count, 0) << name;
        } else {
            // A refused or failed read must leave no channels loaded and nothing in the
            // application's recordings.
            EXPECT_EQ(m_doc->GetRecording().m_channelCount, 0) << name;
            EXPECT_TRUE(m_application.m_recordings.Empty()) << name;
        }
        if (auto it = expected.find(name); it != expected.end()) {
            EXPECT_EQ(result.status, it->second.first) << name << ":\n" << m_console;
            // The expected text only has to appear somewhere in the console, not make up all of
            // it.
            EXPECT_NE(m_console.find(it->second.second), std::string::npos) << name << ":\n" << m_console;
        }
    }
    EXPECT_GT(seen, expected.size());
}

// Its 64-bit data size is the one in the ds64 chunk: 17640 bytes of 4-byte mono frames.
TEST_F(DocumentTest, SharedRf64FileReadsTheFramesItsDs64ChunkCounts)
{
    const std::filesystem::path folder = SharedWavFolder();
    if (folder.empty())
        GTEST_SKIP() << "shared/testdata/wav is not beside the checkout";
    ASSERT_EQ(ReadFile(folder / "scipy/test-44100Hz-le-1ch-4bytes-rf64.wav").status, OpenStatus::Accepted);
    EXPECT_NE(m_console.find("OK, RF64 extensible 32 bit integer format\n"), std::string::npos) << m_console;
    // 17640 data bytes over 4-byte mono frames give 4410 frames, a tenth of a second at 44100 Hz.
    EXPECT_EQ(m_doc->GetRecording().m_channels[0]->m_count, 4410);
    EXPECT_EQ(m_doc->GetRecording().m_channels[0]->m_sampleRate, 44100.0);
}

TEST_F(DocumentTest, PluckSixteenBitHasItsKnownFirstFrames)
{
    const std::filesystem::path folder = SharedWavFolder();
    if (folder.empty())
        GTEST_SKIP() << "shared/testdata/wav is not beside the checkout";
    ASSERT_EQ(ReadFile(folder / "cpython/pluck-pcm16.wav").status, OpenStatus::Accepted);
    // 3307 frames at 11025 Hz, about 0.3 seconds.
    EXPECT_EQ(m_doc->GetRecording().m_channels[0]->m_count, 3307);
    EXPECT_EQ(m_doc->GetRecording().m_channels[0]->m_sampleRate, 11025.0);
}
