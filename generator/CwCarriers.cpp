#include "generator/CwCarriers.h"

#include "samples/SampleChannel.h"
#include "generator/WrappedSamples.h"
#include "platform/Trace.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double PI = std::numbers::pi;

// amplitude * sin(j * omega + phase), truncated, added to each sample j below count.
void AddTone(SampleChannel* channel, int sampleCount, double omega, double phase, double amplitude)
{
    if (!channel)
        return;
    const int32_t count = std::min(std::max(sampleCount, 0), channel->m_count);
    int16_t* samples = channel->m_samples.get();
    for (int32_t j = 0; j < count; ++j)
        samples[j] = AddWrapped(samples[j], TruncateToInt32(amplitude * std::sin(j * omega + phase)));
}

} // namespace

void AddCwCarriers(int sampleCount, std::span<std::unique_ptr<SampleChannel>> channels, int channelCount,
                   const std::array<double, 3>& frequencies, double sampleRate, double amplitude)
{
    const size_t slots = std::min(channels.size(), static_cast<size_t>(std::max(channelCount, 0)));
    SampleChannel* inPhase = slots >= 1 ? channels[0].get() : nullptr;
    SampleChannel* quadrature = slots >= 2 ? channels[1].get() : nullptr;
    for (double frequency : frequencies) {
        if (frequency == 0.0)
            continue;
        const double omega = 2.0 * PI * frequency / sampleRate; // radians per sample
        if (!std::isfinite(omega)) {
            Trace("Warning. CW carrier at %f Hz skipped at sample rate %f\n", frequency, sampleRate);
            continue;
        }
        AddTone(inPhase, sampleCount, omega, PI / 2.0, amplitude);
        AddTone(quadrature, sampleCount, omega, 0.0, amplitude);
    }
}
