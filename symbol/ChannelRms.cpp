#include "symbol/ChannelRms.h"

#include "platform/CpuClones.h"
#include "samples/SampleChannel.h"

#include <cmath>
#include <cstdint>

namespace {

// Squares of 16-bit samples are at most 2^30, so even 2^31 of them sum exactly in 64 bits:
// the exact sum a double accumulator only approximates, and it vectorises.
CLONE_BODY
int64_t SumOfSquaresLoop(const int16_t* samples, int32_t count)
{
    int64_t sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t sample = samples[i];
        sum += sample * sample;
    }
    return sum;
}
constexpr auto SumOfSquares = CLONED_FOR_AVX512(SumOfSquaresLoop);

} // namespace

double ChannelRms(const SampleChannel& channel)
{
    if (channel.m_count <= 0)
        return 0.0;
    return std::sqrt(static_cast<double>(SumOfSquares(channel.m_samples.get(), channel.m_count)) / channel.m_count);
}
