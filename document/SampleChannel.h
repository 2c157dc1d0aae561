// One channel of a recording: signed 16-bit samples at one sample rate. All analysis works
// on these; whatever the file held is converted on reading.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

class SampleChannel {
public:
    // A channel with room for `count` samples (zeroed), or null when the memory cannot be had.
    static std::unique_ptr<SampleChannel> Create(int32_t count, double sampleRate);
    // A deep copy, or null when the memory cannot be had.
    std::unique_ptr<SampleChannel> Clone() const;

    std::span<int16_t> Samples() { return {m_samples.get(), static_cast<size_t>(m_count)}; }
    std::span<const int16_t> Samples() const { return {m_samples.get(), static_cast<size_t>(m_count)}; }

    std::unique_ptr<int16_t[]> m_samples;
    int32_t m_count = 0;      // samples
    double m_sampleRate = 0.0; // Hz
};

constexpr int MAX_CHANNELS = 10;

// A run of channel slots, such as a document's ten channels or its two suppressed ones.
using ChannelSpan = std::span<const std::unique_ptr<SampleChannel>>;
