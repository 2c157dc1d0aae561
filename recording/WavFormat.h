// The on-disk records of a recording: the canonical 44-byte RIFF/WAVE header and the
// 64-byte "auxi" record of SDR recorders, with the constants the reader and writer share.
#pragma once

#include <cstdint>
#include <string>

// A four-character chunk id as the little-endian u32 it is stored as.
constexpr uint32_t FourCc(const char (&id)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(id[0])) | (static_cast<uint32_t>(static_cast<uint8_t>(id[1])) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(id[2])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(id[3])) << 24);
}

// The four characters of a chunk id, as the console shows them.
std::string FourCcText(uint32_t id);

constexpr uint32_t RIFF_ID = FourCc("RIFF");
constexpr uint32_t WAVE_ID = FourCc("WAVE");
constexpr uint32_t FMT_ID = FourCc("fmt ");
constexpr uint32_t DATA_ID = FourCc("data");
constexpr uint32_t AUXI_ID = FourCc("auxi");
constexpr uint32_t RCVR_ID = FourCc("rcvr");
// The 64-bit containers: their sizes that do not fit 32 bits live in the ds64 chunk.
constexpr uint32_t RF64_ID = FourCc("RF64");
constexpr uint32_t BW64_ID = FourCc("BW64");
constexpr uint32_t DS64_ID = FourCc("ds64");
// WAVE_FORMAT_EXTENSIBLE: the sample format is the sub-format GUID of the fmt extension.
constexpr uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

struct WavHeader {
    uint32_t ChunkID = 0;
    uint32_t ChunkSize = 0;
    uint32_t Format = 0;
    uint32_t Subchunk1ID = 0;
    uint32_t Subchunk1Size = 0;
    uint16_t AudioFormat = 0;
    uint16_t NumChannels = 0;
    uint32_t SampleRate = 0;
    uint32_t ByteRate = 0;
    uint16_t BlockAlign = 0;
    uint16_t BitsPerSample = 0;
    uint32_t Subchunk2ID = 0;
    uint32_t Subchunk2Size = 0;
};

// Two Windows SYSTEMTIME stamps (start and stop of the recording), the tuned frequency
// and the recorder's own words.
struct AuxiRecord {
    uint16_t year = 0, month = 0, weekday = 0, day = 0, hr = 0, min = 0, sec = 0, msec = 0;
    uint16_t year2 = 0, month2 = 0, weekday2 = 0, day2 = 0, hr2 = 0, min2 = 0, sec2 = 0, msec2 = 0;
    uint32_t Freq = 0; // Hz
    uint32_t Fq[4] = {0, 0, 0, 0};
    uint32_t Version = 0;
    uint16_t Fr = 0;
    uint16_t Fs = 0;
    uint32_t Freq2 = 0;
};

constexpr uint32_t AUXI_RECORD_BYTES = 64;
// The writer pads the auxi chunk to this size, as recorders do.
constexpr uint32_t AUXI_CHUNK_BYTES = 164;

// A Version word of SCRAMBLED_VERSION says the 16-bit samples of the file were combined
// with these masks; a saved copy carries DESCRAMBLED_VERSION instead, because the writer
// stores the plain samples.
constexpr uint32_t SCRAMBLED_VERSION = 0x51560D5Cu;
constexpr uint32_t DESCRAMBLED_VERSION = 0x51560D5Du;
constexpr uint16_t SCRAMBLE_MASK_FIRST = 0x5A3Cu;
constexpr uint16_t SCRAMBLE_MASK_OTHER = 0x3CA5u;

// The largest recording the reader takes, in frames.
constexpr int64_t MAX_RECORDING_FRAMES = 400000000;
