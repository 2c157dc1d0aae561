// SDRangel's .sdriq recordings: a 32-byte little-endian header, then interleaved I/Q
// samples, 16-bit (ci16_le) or 24-bit ones each held in 32 bits (read as ci32_le).
//   offset  bytes  field
//        0      4  sample rate, S/s
//        4      8  centre frequency, Hz
//       12      8  start, seconds since 1970-01-01 UTC
//       20      4  sample size, 16 or 24 bits
//       24      4  zero
//       28      4  CRC-32 (the IEEE one of zip and Ethernet) of the 28 bytes before it
// The header is 32 bytes so that it takes a whole number of samples of either size.
#pragma once

#include "recording/RecordingLoad.h"

#include <array>
#include <cstddef>
#include <cstdint>

class Archive;
struct Recording;

constexpr size_t SDRIQ_HEADER_BYTES = 32;

// The CRC-32 of zip and Ethernet (reflected 0x04C11DB7, starting and ending inverted).
uint32_t Crc32(const uint8_t* bytes, size_t size);

// A header with its CRC, for writers of test files and fuzz seeds.
std::array<uint8_t, SDRIQ_HEADER_BYTES> SdriqHeader(uint32_t sampleRate, uint64_t centre, uint64_t startSeconds,
                                                    uint32_t sampleBits);

// Reads the .sdriq file opened as `archive`.
ReadResult ReadSdriq(Archive& archive, Recording& recording, const ReadLimits& limits);
