/*
 * Serialises a WavBuilder's fields into little-endian WAV bytes. The Samples setters replace data
 * and set bitsPerSample, and SamplesFloat also sets audioFormat 3. Extensible reads channels and
 * bitsPerSample when it is called, so set those first. AddChunk appends finished chunks. Bytes
 * then assembles either a plain RIFF file or, when container is set, the 64-bit form with a ds64
 * chunk.
 */
#include "support/WavBuilder.h"

#include <algorithm>
#include <cstring>

// Little endian, so 0x1234 is written as 34 12.
void PutU16(std::vector<uint8_t>& bytes, uint16_t value)
{
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

namespace {
// Ids are written as exactly four bytes: shorter ones are padded with spaces and longer ones are
// cut.
void PutId(std::vector<uint8_t>& bytes, const std::string& id)
{
    for (size_t i = 0; i < 4; ++i)
        bytes.push_back(i < id.size() ? static_cast<uint8_t>(id[i]) : ' ');
}
} // namespace

WavBuilder& WavBuilder::Samples16(const std::vector<int16_t>& interleaved)
{
    bitsPerSample = 16;
    data.clear();
    for (int16_t s : interleaved)
        PutU16(data, static_cast<uint16_t>(s));
    return *this;
}

WavBuilder& WavBuilder::Samples24(const std::vector<int32_t>& interleaved)
{
    bitsPerSample = 24;
    data.clear();
    for (int32_t s : interleaved)
        for (int shift = 0; shift < 24; shift += 8)
            data.push_back(static_cast<uint8_t>(static_cast<uint32_t>(s) >> shift));
    return *this;
}

WavBuilder& WavBuilder::Samples32(const std::vector<int32_t>& interleaved)
{
    bitsPerSample = 32;
    data.clear();
    for (int32_t s : interleaved)
        PutU32(data, static_cast<uint32_t>(s));
    return *this;
}

WavBuilder& WavBuilder::SamplesFloat(const std::vector<float>& interleaved)
{
    audioFormat = 3;
    bitsPerSample = 32;
    data.clear();
    for (float s : interleaved) {
        uint32_t bits;
        // Writes the float's bit pattern unchanged.
        std::memcpy(&bits, &s, 4);
        PutU32(data, bits);
    }
    return *this;
}

WavBuilder& WavBuilder::Samples8(const std::vector<uint8_t>& interleaved)
{
    bitsPerSample = 8;
    data = interleaved;
    return *this;
}

WavBuilder& WavBuilder::Extensible(uint16_t subFormat)
{
    audioFormat = 0xFFFE;
    fmtExtra.clear();
    // 22 bytes follow: the valid bits, a channel mask (0x4 for one channel, 0x3 otherwise), then
    // the 16-byte sub-format GUID whose first four bytes hold the code. With this size field the
    // extra is 24 bytes, so the fmt chunk says 40.
    PutU16(fmtExtra, 22);
    PutU16(fmtExtra, bitsPerSample);
    PutU32(fmtExtra, channels == 1 ? 0x4 : 0x3);
    PutU32(fmtExtra, subFormat);
    const uint8_t tail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    fmtExtra.insert(fmtExtra.end(), tail, tail + 12);
    return *this;
}

WavBuilder& WavBuilder::AddChunk(const std::string& id, const std::vector<uint8_t>& body, bool padOdd)
{
    PutId(chunksBeforeData, id);
    PutU32(chunksBeforeData, static_cast<uint32_t>(body.size()));
    chunksBeforeData.insert(chunksBeforeData.end(), body.begin(), body.end());
    // The size field keeps the unpadded length, and an odd body gains one zero byte so the next
    // chunk starts on an even offset; a 3-byte body takes 12 bytes in all.
    if (padOdd && body.size() % 2)
        chunksBeforeData.push_back(0);
    return *this;
}

std::vector<uint8_t> WavBuilder::Bytes() const
{
    // The derived alignment rounds bits up to whole bytes, so 2 channels of 24 bits give 6. The
    // byte rate is sampleRate * align: 8000000 for the defaults.
    const uint16_t align = blockAlign ? blockAlign : static_cast<uint16_t>(channels * ((bitsPerSample + 7) / 8));
    std::vector<uint8_t> body;
    PutId(body, format);
    PutId(body, fmtId);
    PutU32(body, static_cast<uint32_t>(16 + fmtExtra.size()));
    PutU16(body, audioFormat);
    PutU16(body, channels);
    PutU32(body, sampleRate);
    PutU32(body, sampleRate * align);
    PutU16(body, align);
    PutU16(body, bitsPerSample);
    body.insert(body.end(), fmtExtra.begin(), fmtExtra.end());
    body.insert(body.end(), chunksBeforeData.begin(), chunksBeforeData.end());
    PutId(body, dataId);
    const uint64_t dataSize = dataSizeOverride >= 0 ? static_cast<uint64_t>(dataSizeOverride) : data.size();
    // In the 64-bit form the 32-bit data size says 0xFFFFFFFF and the real size goes into ds64.
    PutU32(body, container.empty() ? static_cast<uint32_t>(dataSize) : 0xFFFFFFFFu);
    body.insert(body.end(), data.begin(), data.end());
    body.insert(body.end(), chunksAfterData.begin(), chunksAfterData.end());

    std::vector<uint8_t> bytes;
    if (container.empty()) {
        PutId(bytes, chunkId);
        // The RIFF size covers everything after its own field, from WAVE on.
        PutU32(bytes, riffSizeOverride >= 0 ? static_cast<uint32_t>(riffSizeOverride) : static_cast<uint32_t>(body.size()));
        bytes.insert(bytes.end(), body.begin(), body.end());
        return bytes;
    }
    // An odd size field gains a pad byte, and the chunk never holds fewer than 28 bytes. Size 29
    // gives 30; size 10 gives 28, although the field still says 10.
    const size_t ds64Bytes = std::max<size_t>(28, ds64Size) + ds64Size % 2;
    const uint64_t riffSize =
        riffSizeOverride >= 0 ? static_cast<uint64_t>(riffSizeOverride) : body.size() + 8 + ds64Bytes;
    PutId(bytes, container);
    PutU32(bytes, 0xFFFFFFFFu);
    // "WAVE" first, then the ds64 chunk before the fmt chunk that the body begins with.
    bytes.insert(bytes.end(), body.begin(), body.begin() + 4);
    PutId(bytes, "ds64");
    PutU32(bytes, ds64Size);
    const size_t ds64At = bytes.size();
    // Three 64-bit values, low word first: RIFF size, data size and frame count. When align is 0
    // the frame count divides by 1 instead.
    for (uint64_t value : {riffSize, dataSize, static_cast<uint64_t>(data.size() / (align ? align : 1))}) {
        PutU32(bytes, static_cast<uint32_t>(value));
        PutU32(bytes, static_cast<uint32_t>(value >> 32));
    }
    // Zero-fills the chunk out to ds64Bytes (at least 28) past the 24 bytes just written.
    bytes.resize(ds64At + ds64Bytes, 0);
    bytes.insert(bytes.end(), body.begin() + 4, body.end());
    return bytes;
}

// Sixteen 16-bit time-stamp words, frequency, four words 1 to 4, version, two 16-bit words 7 and
// 8, and frequency + 1 make 64 bytes. The size argument then cuts the record or pads it with
// zeros.
std::vector<uint8_t> AuxiBody(uint32_t frequency, uint32_t version, size_t size)
{
    std::vector<uint8_t> body;
    const uint16_t start[8] = {2024, 5, 3, 15, 10, 20, 30, 400};
    const uint16_t stop[8] = {2024, 5, 3, 15, 10, 21, 0, 500};
    for (uint16_t v : start)
        PutU16(body, v);
    for (uint16_t v : stop)
        PutU16(body, v);
    PutU32(body, frequency);
    for (uint32_t fq : {1u, 2u, 3u, 4u})
        PutU32(body, fq);
    PutU32(body, version);
    PutU16(body, 7);
    PutU16(body, 8);
    PutU32(body, frequency + 1);
    body.resize(size, 0);
    return body;
}
