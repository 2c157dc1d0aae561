// One channel of a recording: signed 16-bit samples at one sample rate. All analysis works
// on these; whatever the file held is converted on reading.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

// Sample arrays come from AllocateLarge (samples/Allocation.h) so that long recordings sit
// on huge pages and reuse the memory of freed ones.
void ReleaseLarge(void* memory);
struct SampleArrayFree {
    void operator()(int16_t* samples) const noexcept { ReleaseLarge(samples); }
};
using SampleArray = std::unique_ptr<int16_t[], SampleArrayFree>;

enum class SampleFill { Zeroed, Uninitialised };

// Room for `count` samples (at least one), or null when the memory cannot be had. Arrays
// of megabytes come from AllocateLarge: on huge pages, reusing freed arrays' memory.
SampleArray AllocateSamples(size_t count, SampleFill fill);

class SampleChannel {
public:
    // A channel with room for `count` samples, or null when the memory cannot be had.
    // Uninitialised is for callers that write every sample straight away.
    static std::unique_ptr<SampleChannel> Create(int32_t count, double sampleRate,
                                                 SampleFill fill = SampleFill::Zeroed);
    // A deep copy, or null when the memory cannot be had.
    std::unique_ptr<SampleChannel> Clone() const;

    std::span<int16_t> Samples() { return {m_samples.get(), static_cast<size_t>(m_count)}; }
    std::span<const int16_t> Samples() const { return {m_samples.get(), static_cast<size_t>(m_count)}; }

    SampleArray m_samples;
    int32_t m_count = 0;       // samples
    double m_sampleRate = 0.0; // Hz
};

constexpr int MAX_CHANNELS = 10;

// A run of channel slots, such as a document's ten channels or its two suppressed ones.
using ChannelSpan = std::span<const std::unique_ptr<SampleChannel>>;
