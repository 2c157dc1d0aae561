#include "symbol/ChannelRms.h"

#include "samples/SampleChannel.h"

#include <cmath>
#include <cstdint>

double ChannelRms(const SampleChannel& channel)
{
    if (channel.m_count <= 0)
        return 0.0;
    // Squares of 16-bit samples are below 2^30, so even 2^31 of them sum exactly in 64 bits:
    // the exact sum a double accumulator only approximates, and it vectorises.
    int64_t sum = 0;
    const int16_t* samples = channel.m_samples.get();
    for (int32_t i = 0; i < channel.m_count; ++i) {
        const int32_t sample = samples[i];
        sum += sample * sample;
    }
    return std::sqrt(static_cast<double>(sum) / channel.m_count);
}
