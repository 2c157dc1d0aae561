/*
 * Reads SDRangel .sdriq I/Q recordings and builds their headers. ReadSdriq clears the recording,
 * reads the 32-byte header, checks its stored CRC-32 against one computed over the first 28 bytes,
 * then the sample size and rate, fills an IqDescription and hands the file to ReadIqRecording,
 * which reads the samples. SdriqHeader writes the same layout with PutLittle, the counterpart of
 * Little, and the same Crc32, so any header it makes passes ReadSdriq's CRC check. Each rejection
 * goes into a Refusals, whose Result() is what the reader returns.
 */
#include "recording/Sdriq.h"

#include "recording/IqRecording.h"
#include "recording/Recording.h"
#include "platform/Archive.h"
#include "platform/Trace.h"

namespace {

// Assembles `count` bytes, least significant first, by walking from the last byte down and
// shifting each in: bytes 0x40 0x1F with count 2 give 0x1F40 = 8000. Counts above 8 would shift
// bytes out of the 64-bit value.
uint64_t Little(const uint8_t* bytes, int count)
{
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

// Writes the low `count` bytes of `value`, lowest first; higher bits are dropped, so a 4-byte
// field keeps only the low 32 bits of what it is given.
void PutLittle(uint8_t* bytes, uint64_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

// One bit at a time: `0u - (crc & 1u)` is all ones when the low bit is set and zero otherwise, so
// the polynomial is XORed in only then, without a branch. An empty input gives 0, the inverted
// start value.
uint32_t Crc32(const uint8_t* bytes, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::array<uint8_t, SDRIQ_HEADER_BYTES> SdriqHeader(uint32_t sampleRate, uint64_t centre, uint64_t startSeconds,
                                                    uint32_t sampleBits)
{
    // Zero-initialised, so bytes 24 to 27 hold the zeros the layout requires before the CRC is
    // taken over them.
    std::array<uint8_t, SDRIQ_HEADER_BYTES> header{};
    PutLittle(&header[0], sampleRate, 4);
    PutLittle(&header[4], centre, 8);
    PutLittle(&header[12], startSeconds, 8);
    PutLittle(&header[20], sampleBits, 4);
    // The CRC goes in last, over the fields already written, just as ReadSdriq recomputes it.
    PutLittle(&header[28], Crc32(header.data(), 28), 4);
    return header;
}

ReadResult ReadSdriq(Archive& archive, Recording& recording, const ReadLimits& limits)
{
    Refusals refusals;
    // Cleared first, so a refusal leaves nothing from an earlier read in the recording.
    recording.ClearChannels();
    recording.m_startTime.reset();
    Trace("SDRangel recording %s, %llu bytes\n", archive.FileName().c_str(),
          static_cast<unsigned long long>(archive.Length()));
    // Checked before reading, so a short file gets its own refusal rather than the file-ended one.
    if (archive.Length() < SDRIQ_HEADER_BYTES) {
        refusals.Refuse(Refusal::SdriqTooShort, "Rejected as the file holds %llu bytes, fewer than the 32 of an .sdriq header\n",
                        static_cast<unsigned long long>(archive.Length()));
        return refusals.Result();
    }
    uint8_t header[SDRIQ_HEADER_BYTES];
    if (!archive.Read(header, sizeof header)) {
        refusals.FileEndedEarly();
        return refusals.Result();
    }
    // No header field is trusted until the CRC matches.
    const uint32_t stored = static_cast<uint32_t>(Little(&header[28], 4));
    const uint32_t computed = Crc32(header, 28);
    if (stored != computed) {
        refusals.Refuse(Refusal::SdriqBadCrc,
                        "Rejected as the .sdriq header's CRC32 is 0x%08x but its first 28 bytes give 0x%08x\n", stored,
                        computed);
        return refusals.Result();
    }
    const uint32_t rate = static_cast<uint32_t>(Little(&header[0], 4));
    const uint64_t centre = Little(&header[4], 8);
    const uint64_t start = Little(&header[12], 8);
    const uint32_t bits = static_cast<uint32_t>(Little(&header[20], 4));
    Trace("Sample rate = %u\n", rate);
    Trace("Centre frequency = %llu\n", static_cast<unsigned long long>(centre));
    Trace("Start = %llu\n", static_cast<unsigned long long>(start));
    Trace("Sample size = %u bits\n", bits);
    Trace("CRC32 = 0x%08x (correct)\n", stored);
    if (bits != 16 && bits != 24) {
        refusals.Refuse(Refusal::SdriqSampleSize, "Rejected as the .sdriq header gives %u-bit samples (16 or 24 are read)\n",
                        bits);
        return refusals.Result();
    }
    if (rate == 0) {
        refusals.Refuse(Refusal::ZeroSampleRate, "Rejected as the sample rate is 0\n");
        return refusals.Result();
    }
    IqDescription iq;
    // 24-bit samples are each stored in 32 bits, so they are read as 32-bit integers.
    iq.coding.kind = bits == 16 ? SampleKind::Signed16 : SampleKind::Signed32;
    iq.channels = 2;
    iq.sampleRate = rate;
    // Past this no receiver tunes; an unsigned field that large is no frequency.
    iq.centre = centre < 1000000000000000ull ? static_cast<double>(centre) : 0.0;
    iq.offset = SDRIQ_HEADER_BYTES;
    iq.bytes = archive.Length() - SDRIQ_HEADER_BYTES;
    // Recorders that never set the clock write 0: that says nothing of when.
    if (start != 0)
        recording.m_startTime = StartTimeFromUnix(start);
    if (recording.m_startTime)
        Trace("Start time %s, from the header\n", ConsoleText(*recording.m_startTime).c_str());
    Trace("OK, SDRangel %d bit I/Q samples%s\n", static_cast<int>(bits), bits == 24 ? " (each in 32 bits)" : "");
    return ReadIqRecording(archive, iq, recording, limits, refusals);
}
