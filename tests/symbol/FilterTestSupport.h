// Channels and a plain reference of the fixed-point filtering for the symbol tests.
#pragma once

#include "samples/SampleChannel.h"
#include "symbol/FirFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

constexpr double PI = std::numbers::pi;

inline FirFilter Kaiser(double lowPassEdge, double highPassEdge, double beta, double delay)
{
    FirFilter filter;
    filter.DesignKaiser(lowPassEdge, highPassEdge, beta, delay);
    return filter;
}

// The analysis' fractional-delay filter.
inline FirFilter AllPass(double delay)
{
    return Kaiser(PI, 0.0, 5.0, delay);
}

// The generator's halving filter.
inline FirFilter HalfBand()
{
    FirFilter filter;
    filter.DesignShortLowPass(6.0, PI / 2);
    return filter;
}

inline std::unique_ptr<SampleChannel> MakeChannel(const std::vector<int16_t>& samples, double rate = 48000.0)
{
    auto channel = SampleChannel::Create(static_cast<int32_t>(samples.size()), rate);
    std::copy(samples.begin(), samples.end(), channel->m_samples.get());
    return channel;
}

inline std::vector<int16_t> Samples(const SampleChannel& channel)
{
    return {channel.m_samples.get(), channel.m_samples.get() + channel.m_count};
}

inline std::vector<int16_t> RandomSamples(size_t count, int amplitude, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> uniform(-amplitude - 1, amplitude);
    std::vector<int16_t> samples(count);
    for (int16_t& sample : samples)
        sample = static_cast<int16_t>(std::clamp(uniform(generator), -32768, 32767));
    return samples;
}

// amplitude * cos(omega * n + phase), rounded.
inline std::vector<int16_t> Tone(size_t count, double amplitude, double omega, double phase = 0.0)
{
    std::vector<int16_t> samples(count);
    for (size_t n = 0; n < count; ++n)
        samples[n] = static_cast<int16_t>(std::lround(amplitude * std::cos(omega * static_cast<double>(n) + phase)));
    return samples;
}

// The whole centre tap of a design, both parts together.
inline int32_t CentreTap(const FirFilter& filter)
{
    return filter.m_coefficients[(filter.m_taps - 1) / 2] + filter.m_centreHigh * 16384;
}

// The fixed-point arithmetic written out step by step, one output at a time: 32-bit sum of
// products each shifted right by 6, the centre tap's upper part added in 64 bits, one
// truncating 64-bit division, clamping to +-32767. at() makes any read outside the input fail.
inline std::vector<int16_t> ReferenceFilter(const FirFilter& filter, const std::vector<int16_t>& input, int decimation,
                                            int start, int32_t count, bool residual)
{
    const auto divisor = static_cast<int64_t>(32768.0 / filter.m_gain / 64.0);
    const int centre = (filter.m_taps - 1) / 2;
    std::vector<int16_t> out;
    for (int32_t k = 0; k < count; ++k) {
        const size_t p = static_cast<size_t>(start) + static_cast<size_t>(k) * static_cast<size_t>(decimation);
        int32_t sum = 0;
        for (int t = 0; t < filter.m_taps; ++t)
            sum += (input.at(p + static_cast<size_t>(t)) * filter.m_coefficients[t]) >> 6;
        const int64_t centreSample = input.at(p + static_cast<size_t>(centre));
        const int64_t total = sum + centreSample * filter.m_centreHigh * 256;
        const int64_t y = total / divisor;
        const int64_t value = residual ? centreSample - y : y;
        out.push_back(static_cast<int16_t>(std::clamp<int64_t>(value, -32767, 32767)));
    }
    return out;
}
