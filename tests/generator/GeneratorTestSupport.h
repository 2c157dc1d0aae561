// Channel slots and plain references of the generator's arithmetic for the generator tests.
#pragma once

#include "samples/SampleChannel.h"

#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using Slots = std::array<std::unique_ptr<SampleChannel>, MAX_CHANNELS>;

// The fixed generator written out: state * 214013 + 2531011 modulo 2^32, seed 42, 15-bit
// values taken from bits 16 to 30.
inline std::vector<int> RandomSequence(size_t count)
{
    std::vector<int> values(count);
    uint64_t state = 42;
    for (int& value : values) {
        state = (state * 214013 + 2531011) % 4294967296;
        value = static_cast<int>((state / 65536) % 32768);
    }
    return values;
}

// The noise sample a random value gives: 2r read as a signed 16-bit value, scaled by
// peak / 32768 and rounded half up.
inline int NoiseLevel(int r, double peak)
{
    const int v = 2 * r >= 32768 ? 2 * r - 65536 : 2 * r;
    return static_cast<int>(std::floor(v * (peak / 32768.0) + 0.5));
}

// 16-bit wrap-around of an integer sum.
inline int16_t Wrap16(int64_t value)
{
    const int64_t low = ((value % 65536) + 65536) % 65536;
    return static_cast<int16_t>(low >= 32768 ? low - 65536 : low);
}

inline std::vector<int16_t> Samples(const SampleChannel& channel)
{
    return {channel.m_samples.get(), channel.m_samples.get() + channel.m_count};
}

inline size_t Occurrences(const std::string& text, const std::string& fragment)
{
    size_t count = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++count;
    return count;
}
