// The parts of the .wav reader that only the newer headers need: the ds64 chunk of the
// 64-bit RF64 and BW64 containers (EBU Tech 3306 / ITU-R BS.2088), and the sub-format GUID
// of a WAVE_FORMAT_EXTENSIBLE fmt chunk.
#include "recording/WavFile.h"

#include "recording/Recording.h"
#include "platform/Archive.h"
#include "platform/Trace.h"

#include <cstring>

namespace {

// riffSize, dataSize and sampleCount: the table of other chunks' sizes may follow.
constexpr uint32_t DS64_FIXED_BYTES = 24;

// KSDATAFORMAT_SUBTYPE_PCM and _IEEE_FLOAT share these 12 bytes after their format code:
// {xxxxxxxx-0000-0010-8000-00AA00389B71}.
constexpr uint8_t GUID_TAIL[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// cbSize, wValidBitsPerSample and dwChannelMask come before the GUID.
constexpr size_t GUID_OFFSET = 8;

uint64_t ReadU64(Archive& archive)
{
    const uint64_t low = archive.ReadU32();
    return low | (static_cast<uint64_t>(archive.ReadU32()) << 32);
}

} // namespace

WavReader::Step WavReader::ReadDs64()
{
    WavHeader& h = m_recording.m_header;
    const uint32_t size = h.Subchunk1Size;
    Trace("ds64 chunk of %u bytes\n", size);
    if (size < DS64_FIXED_BYTES) {
        m_refusals.Refuse(Refusal::Ds64TooShort, "Rejected as the ds64 chunk is shorter than %u bytes\n", DS64_FIXED_BYTES);
        return Step::Refused;
    }
    Ds64 ds64;
    ds64.riffSize = ReadU64(m_archive);
    ds64.dataSize = ReadU64(m_archive);
    ds64.sampleCount = ReadU64(m_archive);
    Trace("ds64 RIFF size = %llu\n", static_cast<unsigned long long>(ds64.riffSize));
    Trace("ds64 data size = %llu\n", static_cast<unsigned long long>(ds64.dataSize));
    Trace("ds64 sample count = %llu\n", static_cast<unsigned long long>(ds64.sampleCount));
    m_ds64 = ds64;
    // The table and the pad byte; a chunk running past the end fails the read here.
    m_archive.Skip(static_cast<uint64_t>(size - DS64_FIXED_BYTES) + size % 2);
    h.Subchunk1ID = m_archive.ReadU32();
    h.Subchunk1Size = m_archive.ReadU32();
    if (m_archive.Failed())
        return Step::Failed;
    if (h.Subchunk1ID != FMT_ID) {
        m_refusals.Refuse(Refusal::Ds64NoFmt, "Rejected as the chunk after ds64 is \"%s\", not \"fmt \"\n", FourCcText(h.Subchunk1ID).c_str());
        return Step::Refused;
    }
    return Step::Continue;
}

std::optional<uint16_t> WavReader::ExtensibleSubFormat() const
{
    if (m_fmtExtra.size() < GUID_OFFSET + 16 ||
        std::memcmp(m_fmtExtra.data() + GUID_OFFSET + 4, GUID_TAIL, sizeof GUID_TAIL) != 0)
        return std::nullopt;
    const uint8_t* code = m_fmtExtra.data() + GUID_OFFSET;
    if (code[2] != 0 || code[3] != 0)
        return std::nullopt;
    return static_cast<uint16_t>(code[0] | (code[1] << 8));
}
