// The analysis pipeline: what a document does with its channels once they are in.
#include "document/QuorvaneDoc.h"

#include "platform/Trace.h"
#include "symbol/ChannelRms.h"

#include <algorithm>
#include <cmath>

void CQuorvaneDoc::RunAnalysis(double peak)
{
    (void)peak; // handed to narrowband suppression
    FreeAnalysis();
    RemoveDcOffsets();
    if (m_channelCount == 0)
        return;
}

namespace {

struct SampleStats {
    int64_t sum = 0;
    int16_t max = -32768;
    int16_t min = 32767;
};

// Sum, largest and smallest sample in one pass. Blocks of 32768 samples keep the partial
// sum inside 32 bits, which lets the compiler vectorise the loop.
SampleStats StatsOf(std::span<const int16_t> samples)
{
    constexpr size_t BLOCK = 32768;
    SampleStats stats;
    for (size_t start = 0; start < samples.size(); start += BLOCK) {
        const size_t end = std::min(samples.size(), start + BLOCK);
        int32_t sum = 0;
        int16_t max = stats.max;
        int16_t min = stats.min;
        for (size_t i = start; i < end; ++i) {
            const int16_t s = samples[i];
            sum += s;
            max = s > max ? s : max;
            min = s < min ? s : min;
        }
        stats.sum += sum;
        stats.max = max;
        stats.min = min;
    }
    return stats;
}

} // namespace

void CQuorvaneDoc::RemoveDcOffsets()
{
    for (int i = 0; i < m_channelCount; ++i) {
        SampleChannel& channel = *m_channels[i];
        const std::span<int16_t> samples = channel.Samples();
        const double rms = ChannelRms(channel);
        const SampleStats stats = StatsOf(samples);
        const double mean = samples.empty() ? 0.0 : static_cast<double>(stats.sum) / static_cast<double>(samples.size());
        Trace("RAW[%d] rms = %f, mean = %f, max=%f, min=%f\n", i, rms, mean, static_cast<double>(stats.max),
              static_cast<double>(stats.min));

        // Also with an offset of 0: -32768 is never kept, so that negating a sample
        // cannot overflow.
        const int32_t offset = static_cast<int32_t>(std::floor(mean + 0.5));
        if (offset == 0 && stats.min > -32768)
            continue;
        for (int16_t& s : samples) {
            const int32_t shifted = s - offset;
            s = static_cast<int16_t>(shifted < -32767 ? -32767 : (shifted > 32767 ? 32767 : shifted));
        }
    }
}
