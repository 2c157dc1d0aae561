#include "DmtFixture.h"

#include "symbol/FirFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

std::vector<double> Noise(int32_t count, int amplitude, std::mt19937& generator)
{
    std::vector<double> samples(static_cast<size_t>(count), 0.0);
    if (amplitude <= 0)
        return samples;
    std::uniform_int_distribution<int> uniform(-amplitude, amplitude);
    for (double& s : samples)
        s = uniform(generator);
    return samples;
}

// Copies, into the end of every extended symbol, the samples one (fractional) symbol width
// earlier, through the same fractional-delay filter the analysis uses.
void AddCyclicExtensions(std::vector<double>& samples, double rate, double symRepeat, double symWidth, int sign)
{
    const auto ioffset = static_cast<int>(std::floor(symWidth + 0.5));
    const double offset = symWidth - ioffset;
    FirFilter delay;
    delay.DesignKaiser(std::numbers::pi, 0.0, 5.0, -offset);
    auto input = SampleChannel::Create(static_cast<int32_t>(samples.size()), rate);
    for (size_t i = 0; i < samples.size(); ++i)
        input->m_samples[i] = static_cast<int16_t>(samples[i]);
    std::unique_ptr<SampleChannel> delayed;
    if (!delay.Filter(&delayed, nullptr, *input, 1, 0, 0))
        return;
    // Output k of the filter stands for input k + 31 - offset, so delayed[j - shift] stands
    // for input j - symWidth.
    const int shift = ioffset + 31;
    const auto limit = static_cast<int64_t>(static_cast<double>(samples.size()) - 2 * symRepeat);
    for (double p = 1.25 * symRepeat; p < static_cast<double>(limit);) {
        const auto from = static_cast<int64_t>(p + symWidth);
        p += symRepeat;
        const auto to = static_cast<int64_t>(p);
        for (int64_t j = from; j < to; ++j)
            if (j - shift >= 0 && j - shift < delayed->m_count)
                samples[static_cast<size_t>(j)] = sign * delayed->m_samples[j - shift];
    }
}

} // namespace

double NominalSymbolWidth(const DmtRecipe& spec)
{
    return spec.sampleRate / spec.spacing;
}

Channels MakeDmtRecording(const DmtRecipe& spec)
{
    const double spacing = spec.spacing * (1 + spec.ppm / 1e6);
    const double symbolRate = spacing * 64 / (spec.cyclicExtension + 64);
    const double symRepeat = spec.sampleRate / symbolRate;
    const double ceWidth = spec.cyclicExtension / spacing / 64 * spec.sampleRate;
    const double symWidth = symRepeat - ceWidth;

    std::mt19937 generator(spec.seed);
    std::array<std::vector<double>, 2> xdsl;
    for (auto& channel : xdsl) {
        channel = Noise(spec.samples, spec.xdslAmplitude, generator);
        AddCyclicExtensions(channel, spec.sampleRate, symRepeat, symWidth, spec.extensionSign);
    }
    // A receiver tuned to the centre frequency sees each tone at its offset from it, so the
    // repeating part turns by -2 pi centre / spacing per symbol. The noise here fills the
    // whole band, so the turn is made with the smallest equivalent frequency shift: one
    // beyond the band would alias, and the aliases would not turn alike over a fractional
    // symbol width.
    const double cycles = spec.centreFrequency / spec.spacing;
    const double shift = -(cycles - std::floor(cycles + 0.5)) * spec.spacing;
    const double omega = 2 * std::numbers::pi * shift / spec.sampleRate;
    Channels channels;
    for (int c = 0; c < 2; ++c)
        channels[c] = SampleChannel::Create(spec.samples, spec.sampleRate);
    std::array<std::vector<double>, 2> other;
    for (auto& channel : other)
        channel = Noise(spec.samples, spec.otherAmplitude, generator);
    for (int32_t n = 0; n < spec.samples; ++n) {
        const double c = omega == 0 ? 1.0 : std::cos(omega * n);
        const double s = omega == 0 ? 0.0 : std::sin(omega * n);
        const double i = xdsl[0][n] * c - xdsl[1][n] * s + other[0][n];
        const double q = xdsl[0][n] * s + xdsl[1][n] * c + other[1][n];
        channels[0]->m_samples[n] = static_cast<int16_t>(std::clamp(std::lround(i), -32767L, 32767L));
        channels[1]->m_samples[n] = static_cast<int16_t>(std::clamp(std::lround(q), -32767L, 32767L));
    }
    return channels;
}
