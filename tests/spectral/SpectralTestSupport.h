// Recordings made up in memory for the spectral tests.
#pragma once

#include "platform/Trace.h"
#include "samples/SampleChannel.h"
#include "spectral/ChannelSpectra.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

using Channels = std::vector<std::unique_ptr<SampleChannel>>;

// `channelCount` channels of `count` samples, sample i of channel c = value(c, i).
template <typename Value>
Channels MakeChannels(int channelCount, int32_t count, double sampleRate, Value value)
{
    Channels channels;
    for (int c = 0; c < channelCount; ++c) {
        channels.push_back(SampleChannel::Create(count, sampleRate));
        for (int32_t i = 0; i < count; ++i)
            channels.back()->m_samples[i] = static_cast<int16_t>(std::lround(value(c, i)));
    }
    return channels;
}

// A complex tone amplitude * e^(+2 pi i bin j / fftLength) as I (channel 0) and Q (channel 1);
// a negative bin is a negative frequency.
inline Channels ComplexTone(int32_t count, double sampleRate, double bin, int fftLength, double amplitude)
{
    return MakeChannels(2, count, sampleRate, [=](int c, int32_t i) {
        const double phase = 2.0 * std::numbers::pi * bin * i / fftLength;
        return amplitude * (c == 0 ? std::cos(phase) : std::sin(phase));
    });
}

// Spectra whose placement figures are set by hand: 8000 Hz wide around 1 MHz, shown in kHz,
// so value j of 8 lies at 996 + j kHz. The tests set the mask by hand where they need one.
inline std::unique_ptr<ChannelSpectra> PlacedSpectra(int fftLength = 64)
{
    const auto channels = MakeChannels(2, 4 * fftLength, 8000.0, [](int, int32_t i) { return i % 7; });
    TraceCapture quiet;
    auto spectra = std::make_unique<ChannelSpectra>(ChannelSpan(channels), 2, fftLength, 1e6, false, nullptr,
                                                    nullptr, nullptr);
    spectra->m_displayUnit = 1000.0;
    return spectra;
}
