#include "support/WavBuilder.h"

#include <cstring>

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
        std::memcpy(&bits, &s, 4);
        PutU32(data, bits);
    }
    return *this;
}

WavBuilder& WavBuilder::AddChunk(const std::string& id, const std::vector<uint8_t>& body, bool padOdd)
{
    PutId(chunksBeforeData, id);
    PutU32(chunksBeforeData, static_cast<uint32_t>(body.size()));
    chunksBeforeData.insert(chunksBeforeData.end(), body.begin(), body.end());
    if (padOdd && body.size() % 2)
        chunksBeforeData.push_back(0);
    return *this;
}

std::vector<uint8_t> WavBuilder::Bytes() const
{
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
    PutU32(body, dataSizeOverride >= 0 ? static_cast<uint32_t>(dataSizeOverride) : static_cast<uint32_t>(data.size()));
    body.insert(body.end(), data.begin(), data.end());
    body.insert(body.end(), chunksAfterData.begin(), chunksAfterData.end());

    std::vector<uint8_t> bytes;
    PutId(bytes, chunkId);
    PutU32(bytes, riffSizeOverride >= 0 ? static_cast<uint32_t>(riffSizeOverride) : static_cast<uint32_t>(body.size()));
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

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
