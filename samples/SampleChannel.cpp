/*
 * Allocates the 16-bit sample arrays behind channels and builds channels on them. Small zeroed
 * arrays come from calloc, the rest from AllocateLarge, cleared with memset only when asked.
 * Create returns null as a whole on a negative count or failed allocation. Clone leaves its array
 * uninitialised, since it then copies in every sample.
 */
#include "samples/SampleChannel.h"

#include "samples/Allocation.h"

#include <algorithm>
#include <cstring>

namespace {
// Below this, zeroed arrays come from calloc, which knows when its memory is clear already.
constexpr size_t SMALL_BYTES = size_t(4) << 20;
} // namespace

SampleArray AllocateSamples(size_t count, SampleFill fill)
{
    // A count of 0 still gets room for one sample, so a successful result is never null.
    const size_t bytes = std::max<size_t>(count, 1) * sizeof(int16_t);
    // Catches a wrapped multiplication: dividing the wrapped product back gives less than count.
    if (bytes / sizeof(int16_t) < count)
        return nullptr;
    // ReleaseLarge hands calloc's memory, which it did not give out, to std::free.
    if (fill == SampleFill::Zeroed && bytes < SMALL_BYTES)
        return SampleArray(static_cast<int16_t*>(std::calloc(1, bytes)));
    void* memory = AllocateLarge(bytes);
    if (memory && fill == SampleFill::Zeroed)
        std::memset(memory, 0, bytes);
    return SampleArray(static_cast<int16_t*>(memory));
}

std::unique_ptr<SampleChannel> SampleChannel::Create(int32_t count, double sampleRate, SampleFill fill)
{
    if (count < 0)
        return nullptr;
    auto channel = std::make_unique<SampleChannel>();
    channel->m_samples = AllocateSamples(static_cast<size_t>(count), fill);
    if (!channel->m_samples)
        return nullptr;
    channel->m_count = count;
    channel->m_sampleRate = sampleRate;
    return channel;
}

std::unique_ptr<SampleChannel> SampleChannel::Clone() const
{
    auto copy = Create(m_count, m_sampleRate, SampleFill::Uninitialised);
    if (copy)
        std::copy_n(m_samples.get(), m_count, copy->m_samples.get());
    return copy;
}
