// Storing a document: its channels as a 16-bit PCM .wav file, with the "auxi" record kept.
#include "recording/WavFile.h"

#include "recording/Readers.h"
#include "recording/Recording.h"

#include "platform/Archive.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace {

constexpr int64_t FRAMES_PER_BLOCK = 1 << 16;

int64_t DataBytes(const Recording& recording)
{
    return static_cast<int64_t>(recording.m_channelCount) * recording.m_channels[0]->m_count * 2;
}

} // namespace

bool WavWriter::CanStore(const Recording& recording, const std::string& fileName, std::string* why)
{
    auto refuse = [why](const char* reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (recording.m_channelCount < 1 || !recording.m_channels[0] || recording.m_channels[0]->m_count <= 0)
        return refuse("the document holds no recording");
    // As the reader takes it: a file read as REC.WAV is saved over as that.
    if (!HasExtension(fileName, ".wav"))
        return refuse("the file name must end in .wav");
    // The RIFF sizes are 32-bit: a larger recording cannot be written as one .wav file.
    if (DataBytes(recording) + AUXI_CHUNK_BYTES + 8 + 36 > std::numeric_limits<uint32_t>::max())
        return refuse("the recording is too large for a .wav file");
    // The header holds the rate, and the bytes per second, as 32-bit whole numbers: a SigMF
    // or raw recording may have a rate no .wav header can say.
    const double rate = recording.m_channels[0]->m_sampleRate;
    if (!(rate >= 1.0) || rate * recording.m_channelCount * 2 > std::numeric_limits<uint32_t>::max())
        return refuse("its sample rate cannot be written in a .wav header");
    return true;
}

bool WavWriter::Store()
{
    if (!CanStore(m_recording, m_archive.FileName(), nullptr))
        return false;
    const bool withAuxi = m_recording.m_extraChunk == AUXI_ID;
    WriteHeader(withAuxi);
    if (withAuxi)
        WriteAuxi();
    WriteSamples();
    return !m_archive.Failed();
}

void WavWriter::WriteHeader(bool withAuxi)
{
    const int channels = m_recording.m_channelCount;
    WavHeader& h = m_recording.m_header;
    h.ChunkID = RIFF_ID;
    h.Format = WAVE_ID;
    h.Subchunk1ID = FMT_ID;
    h.Subchunk1Size = 16;
    h.AudioFormat = 1;
    h.NumChannels = static_cast<uint16_t>(channels);
    h.SampleRate = static_cast<uint32_t>(m_recording.m_channels[0]->m_sampleRate);
    h.ByteRate = h.SampleRate * channels * 2;
    h.BlockAlign = static_cast<uint16_t>(channels * 2);
    h.BitsPerSample = 16;
    h.Subchunk2ID = DATA_ID;
    h.Subchunk2Size = static_cast<uint32_t>(DataBytes(m_recording));
    h.ChunkSize = h.Subchunk2Size + (withAuxi ? 8 + AUXI_CHUNK_BYTES + 36 : 36);

    m_archive.WriteU32(h.ChunkID);
    m_archive.WriteU32(h.ChunkSize);
    m_archive.WriteU32(h.Format);
    m_archive.WriteU32(h.Subchunk1ID);
    m_archive.WriteU32(h.Subchunk1Size);
    m_archive.WriteU16(h.AudioFormat);
    m_archive.WriteU16(h.NumChannels);
    m_archive.WriteU32(h.SampleRate);
    m_archive.WriteU32(h.ByteRate);
    m_archive.WriteU16(h.BlockAlign);
    m_archive.WriteU16(h.BitsPerSample);
}

void WavWriter::WriteAuxi()
{
    // The samples written are the plain ones, so a scrambled recording's copy must not be
    // descrambled again when it is read back.
    if (m_recording.m_auxiVersion == SCRAMBLED_VERSION)
        m_recording.m_auxi.Version = DESCRAMBLED_VERSION;
    const AuxiRecord& a = m_recording.m_auxi;
    m_archive.WriteU32(AUXI_ID);
    m_archive.WriteU32(AUXI_CHUNK_BYTES);
    for (uint16_t v : {a.year, a.month, a.weekday, a.day, a.hr, a.min, a.sec, a.msec, a.year2, a.month2, a.weekday2,
                       a.day2, a.hr2, a.min2, a.sec2, a.msec2})
        m_archive.WriteU16(v);
    m_archive.WriteU32(a.Freq);
    for (uint32_t fq : a.Fq)
        m_archive.WriteU32(fq);
    m_archive.WriteU32(a.Version);
    m_archive.WriteU16(a.Fr);
    m_archive.WriteU16(a.Fs);
    m_archive.WriteU32(a.Freq2);
    const std::vector<uint8_t> zeros(AUXI_CHUNK_BYTES - AUXI_RECORD_BYTES, 0);
    m_archive.Write(zeros.data(), zeros.size());
}

void WavWriter::WriteSamples()
{
    const int channels = m_recording.m_channelCount;
    const int64_t frames = m_recording.m_channels[0]->m_count;
    const WavHeader& h = m_recording.m_header;
    m_archive.WriteU32(h.Subchunk2ID);
    m_archive.WriteU32(h.Subchunk2Size);
    // The analysis centred each channel on zero: its offset goes back on, so that samples
    // read without loss are written as they were stored.
    std::array<int32_t, MAX_CHANNELS> offsets{};
    for (int c = 0; c < channels; ++c)
        offsets[static_cast<size_t>(c)] = m_recording.m_dcShifts[static_cast<size_t>(c)].offset;
    std::vector<uint8_t> block(static_cast<size_t>(std::min(frames, FRAMES_PER_BLOCK)) * channels * 2);
    for (int64_t done = 0; done < frames && !m_archive.Failed();) {
        const int64_t count = std::min(frames - done, FRAMES_PER_BLOCK);
        uint8_t* out = block.data();
        for (int64_t f = done; f < done + count; ++f) {
            for (int c = 0; c < channels; ++c) {
                const int32_t stored = std::clamp(m_recording.m_channels[c]->m_samples[f] + offsets[static_cast<size_t>(c)],
                                                  -32768, 32767);
                const uint16_t sample = static_cast<uint16_t>(stored);
                *out++ = static_cast<uint8_t>(sample);
                *out++ = static_cast<uint8_t>(sample >> 8);
            }
        }
        m_archive.Write(block.data(), static_cast<size_t>(count) * channels * 2);
        done += count;
    }
}
