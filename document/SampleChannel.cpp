/*
 * Allocates and copies the zero-filled 16-bit sample buffer of a channel, turning a failed buffer
 * allocation into a null result instead of an exception.
 */
#include "document/SampleChannel.h"

#include <algorithm>
#include <new>

std::unique_ptr<SampleChannel> SampleChannel::Create(int32_t count, double sampleRate)
{
    if (count < 0)
        return nullptr;
    auto channel = std::make_unique<SampleChannel>();
    // A count of 0 still allocates one sample, so a null m_samples can only mean a failed
    // allocation; the trailing () zero-fills the buffer.
    channel->m_samples.reset(new (std::nothrow) int16_t[static_cast<size_t>(count) > 0 ? static_cast<size_t>(count) : 1]());
    if (!channel->m_samples)
        return nullptr;
    channel->m_count = count;
    channel->m_sampleRate = sampleRate;
    return channel;
}

std::unique_ptr<SampleChannel> SampleChannel::Clone() const
{
    // When Create fails, copy is null and is returned as it is.
    auto copy = Create(m_count, m_sampleRate);
    if (copy)
        std::copy_n(m_samples.get(), m_count, copy->m_samples.get());
    return copy;
}
