/*
 * Implements the DocumentTest helpers. Each opening writes or names a file and opens it through
 * OpenRecording with the fixture's Workspace while a TraceCapture runs. The captured console is
 * kept in m_console for later checks. The file also holds the sample generators the tests build
 * recordings from.
 */
#include "DocumentFixture.h"

#include "support/WavBuilder.h"

OpenResult DocumentTest::Read(const std::vector<uint8_t>& bytes, const std::string& name)
{
    return ReadFile(m_folder.Write(name, bytes));
}

OpenResult DocumentTest::ReadFile(const std::filesystem::path& path)
{
    TraceCapture capture;
    const OpenResult result = OpenRecording(*m_doc, path, ReadOptions(), m_application);
    m_console = capture.Text();
    return result;
}

OpenResult DocumentTest::ReadRecovering(const std::filesystem::path& path, std::vector<CutOff>& asked)
{
    ReadOptions recover;
    // The callback records each cut-off it is asked about and always agrees, so the reader goes on
    // to recover the recording.
    recover.recoverCutOff = [&asked](const CutOff& cutOff) {
        asked.push_back(cutOff);
        return true;
    };
    // A fresh document is used, so nothing from an earlier read in the same test is left in it.
    m_doc = std::make_unique<CQuorvaneDoc>();
    TraceCapture capture;
    const OpenResult result = OpenRecording(*m_doc, path, recover, m_application);
    m_console = capture.Text();
    return result;
}

std::string DocumentTest::ConsoleFrom(const std::string& from) const
{
    const size_t at = m_console.find(from);
    return at == std::string::npos ? std::string() : m_console.substr(at);
}

std::vector<int16_t> DocumentTest::Channel(int index) const
{
    const SampleChannel& channel = *m_doc->GetRecording().m_channels[index];
    return std::vector<int16_t>(channel.Samples().begin(), channel.Samples().end());
}

std::vector<int16_t> RampFrames(int frames, int channels)
{
    std::vector<int16_t> samples;
    // Frames 2k and 2k+1 share i / 2, so they have the same magnitude with opposite signs. For
    // example, frame 0 of channel 0 is -8000 and frame 1 is 8000, so each pair sums to 0.
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples.push_back(static_cast<int16_t>((i % 2 ? -1 : 1) * ((i / 2 * 7 + c * 1000) % 16000 - 8000)));
    return samples;
}

std::vector<uint8_t> WavBuilderBytes(int seed, uint32_t centre)
{
    std::vector<int16_t> samples;
    for (int i = 0; i < 8192 * 2; ++i)
        samples.push_back(static_cast<int16_t>((i * 7919 * seed + i / 2 * 31) % 4001 - 2000));
    WavBuilder wav;
    wav.sampleRate = 48000;
    if (centre != 0)
        wav.AddChunk("auxi", AuxiBody(centre));
    return wav.Samples16(samples).Bytes();
}
