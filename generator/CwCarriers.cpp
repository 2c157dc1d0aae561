#include "generator/CwCarriers.h"

#include "samples/SampleChannel.h"
#include "generator/WrappedSamples.h"
#include "platform/Trace.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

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

namespace {

// One carrier on the channels there are; false when its phase step is not finite.
bool AddCarrier(int sampleCount, SampleChannel* inPhase, SampleChannel* quadrature, double frequency,
                double sampleRate, double amplitude)
{
    const double omega = 2.0 * PI * frequency / sampleRate; // radians per sample
    if (!std::isfinite(omega)) {
        Trace("Warning. CW carrier at %f Hz skipped at sample rate %f\n", frequency, sampleRate);
        return false;
    }
    AddTone(inPhase, sampleCount, omega, PI / 2.0, amplitude);
    AddTone(quadrature, sampleCount, omega, 0.0, amplitude);
    return true;
}

SampleChannel* ChannelOf(std::span<std::unique_ptr<SampleChannel>> channels, int channelCount, size_t index)
{
    const size_t slots = std::min(channels.size(), static_cast<size_t>(std::max(channelCount, 0)));
    return index < slots ? channels[index].get() : nullptr;
}

} // namespace

void AddCwCarriers(int sampleCount, std::span<std::unique_ptr<SampleChannel>> channels, int channelCount,
                   const std::array<double, 3>& frequencies, double sampleRate, double amplitude)
{
    for (double frequency : frequencies)
        if (frequency != 0.0)
            AddCarrier(sampleCount, ChannelOf(channels, channelCount, 0), ChannelOf(channels, channelCount, 1),
                       frequency, sampleRate, amplitude);
}

void AddRandomCwStations(int sampleCount, std::span<std::unique_ptr<SampleChannel>> channels, int channelCount,
                         int stations, double sampleRate, double amplitude)
{
    if (stations <= 0)
        return;
    // The engine's sequence is fixed by the standard; the draws are made from its raw
    // values so that they do not depend on a library's distributions either.
    std::mt19937 engine(20261217u);
    const auto draw = [&engine] { return static_cast<double>(engine()) / 4294967296.0; }; // [0, 1)
    Trace("Adding %d random CW stations\n", stations);
    for (int k = 0; k < stations; ++k) {
        const double frequency = (draw() - 0.5) * 0.9 * sampleRate;
        const double level = amplitude * std::pow(10.0, -20.0 * draw() / 20.0);
        if (!AddCarrier(sampleCount, ChannelOf(channels, channelCount, 0), ChannelOf(channels, channelCount, 1),
                        frequency, sampleRate, level))
            return;
    }
}
