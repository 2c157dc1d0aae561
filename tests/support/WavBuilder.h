// Builds .wav files byte by byte for tests: a canonical header whose every field can be
// set wrong on purpose, extra chunks before the data, and sample data in any format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WavBuilder {
    std::string chunkId = "RIFF";
    std::string format = "WAVE";
    std::string fmtId = "fmt ";
    uint16_t audioFormat = 1;
    uint16_t channels = 2;
    uint32_t sampleRate = 2000000;
    uint16_t bitsPerSample = 16;
    // 0 means "derive from channels and bits".
    uint16_t blockAlign = 0;
    std::vector<uint8_t> fmtExtra;       // bytes after the 16 of the fmt chunk
    std::vector<uint8_t> chunksBeforeData; // complete extra chunks, headers included
    std::string dataId = "data";
    std::vector<uint8_t> data;
    std::vector<uint8_t> chunksAfterData; // complete chunks after the samples (cue, LIST)
    // When set, replaces the data chunk's size field.
    int64_t dataSizeOverride = -1;
    // When set, replaces the RIFF size field; otherwise it matches the file length.
    int64_t riffSizeOverride = -1;
    // "RF64" or "BW64" writes that 64-bit container: a ds64 chunk after "WAVE" carries the
    // RIFF and data sizes (and their overrides), and both 32-bit fields say 0xFFFFFFFF.
    std::string container;
    uint32_t ds64Size = 28; // the ds64 chunk's size field; the chunk holds max(28, this) bytes

    WavBuilder& Samples16(const std::vector<int16_t>& interleaved);
    WavBuilder& Samples24(const std::vector<int32_t>& interleaved);
    WavBuilder& Samples32(const std::vector<int32_t>& interleaved);
    WavBuilder& SamplesFloat(const std::vector<float>& interleaved);
    WavBuilder& Samples8(const std::vector<uint8_t>& interleaved);
    // WAVE_FORMAT_EXTENSIBLE with the PCM (1) or IEEE float (3) sub-format GUID, or any other
    // code; keeps the bits and samples already set.
    WavBuilder& Extensible(uint16_t subFormat);
    WavBuilder& AddChunk(const std::string& id, const std::vector<uint8_t>& body, bool padOdd = true);

    std::vector<uint8_t> Bytes() const;
};

// The 64-byte "auxi" record with the given centre frequency and Version word; the time
// stamps are filled with recognisable values.
std::vector<uint8_t> AuxiBody(uint32_t frequency, uint32_t version = 0, size_t size = 64);

void PutU16(std::vector<uint8_t>& bytes, uint16_t value);
void PutU32(std::vector<uint8_t>& bytes, uint32_t value);
