#include "generator/VdslGenerator.h"

#include "samples/SampleChannel.h"
#include "generator/WrappedSamples.h"
#include "platform/Trace.h"
#include "symbol/FilterChain.h"
#include "symbol/FirFilter.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

namespace {

constexpr uint32_t SEED = 42;
constexpr uint32_t LCG_MULTIPLIER = 214013;
constexpr uint32_t LCG_INCREMENT = 2531011;
constexpr int RANDOM_VALUES = 32768;   // 15-bit random values
constexpr double FULL_SCALE = 32768.0; // a peak of this many units scales the noise by 1
constexpr double MIN_CE_WIDTH = 3.0;   // samples of cyclic extension worth generating
// The dialog's extremes (10 kHz, 10000 Hz spacing, extension 2/64) need 7 doublings; the
// cap only keeps absurd rates from doubling without end.
constexpr int MAX_DOUBLINGS = 16;
constexpr int32_t MAX_SAMPLES = INT32_MAX;
constexpr double DELAY_BETA = 5.0;
constexpr double HALF_BAND_BETA = 6.0;
constexpr int DELAY_CENTRE = (FirFilter::KAISER_TAPS - 1) / 2;
constexpr double FIRST_SYMBOL = 1.25;  // extended symbols before the first one extended
constexpr double INDEX_LIMIT = 4611686018427387904.0; // 2^62: keeps index arithmetic in range

constexpr size_t RANDOM_LANES = 8;

// `steps` steps of the generator in one: s -> a s + c composed `steps` times.
struct GeneratorJump {
    uint32_t m_multiplier;
    uint32_t m_increment;
};

constexpr GeneratorJump JumpOf(size_t steps)
{
    GeneratorJump jump{1, 0};
    for (size_t i = 0; i < steps; ++i)
        jump = {jump.m_multiplier * LCG_MULTIPLIER, jump.m_increment * LCG_MULTIPLIER + LCG_INCREMENT};
    return jump;
}

// The fixed linear congruential generator (32-bit wrap-around), 15-bit values.
class RandomValues {
public:
    explicit RandomValues(uint32_t seed) : m_state(seed) {}

    int Next()
    {
        m_state = Step(m_state, LCG_MULTIPLIER, LCG_INCREMENT);
        return Value(m_state);
    }

    // use(j, value) for the next `count` values, j = 0 .. count - 1, in order. The sequence
    // is walked in LANES interleaved strides, each jumping LANES steps at a time, so the
    // states no longer wait on one another; the values are exactly those of Next.
    template <typename Use>
    void Draw(size_t count, Use use)
    {
        size_t j = 0;
        if (count >= LANES) {
            uint32_t lanes[LANES];
            uint32_t state = m_state;
            for (uint32_t& lane : lanes)
                lane = state = Step(state, LCG_MULTIPLIER, LCG_INCREMENT);
            for (; j + LANES <= count; j += LANES) {
                for (size_t i = 0; i < LANES; ++i)
                    use(j + i, Value(lanes[i]));
                m_state = lanes[LANES - 1];
                for (uint32_t& lane : lanes)
                    lane = Step(lane, JUMP.m_multiplier, JUMP.m_increment);
            }
        }
        for (; j < count; ++j)
            use(j, Next());
    }

private:
    static constexpr size_t LANES = RANDOM_LANES;
    static constexpr GeneratorJump JUMP = JumpOf(LANES);

    static uint32_t Step(uint32_t state, uint32_t multiplier, uint32_t increment) { return state * multiplier + increment; }
    static int Value(uint32_t state) { return static_cast<int>((state >> 16) & 0x7fff); }

    uint32_t m_state;
};

// The sample each random value r gives: v = 2r as a signed 16-bit value (the even numbers
// from -32768 to 32766), scaled and rounded. With only 32768 values a table turns every
// sample into one look-up.
using LevelTable = std::array<int16_t, RANDOM_VALUES>;

LevelTable Levels(double scale)
{
    LevelTable levels;
    for (int r = 0; r < RANDOM_VALUES; ++r) {
        const int16_t v = static_cast<int16_t>(2 * r);
        levels[static_cast<size_t>(r)] = static_cast<int16_t>(TruncateToInt32(std::floor(v * scale + 0.5)));
    }
    return levels;
}

void DrawNoise(RandomValues& random, const LevelTable& levels, std::span<int16_t> samples)
{
    int16_t* out = samples.data();
    random.Draw(samples.size(), [&](size_t j, int r) { out[j] = levels[static_cast<size_t>(r)]; });
}

void AddNoise(RandomValues& random, const LevelTable& levels, std::span<int16_t> samples)
{
    int16_t* out = samples.data();
    random.Draw(samples.size(), [&](size_t j, int r) { out[j] = AddWrapped(out[j], levels[static_cast<size_t>(r)]); });
}

int64_t RoundHalfUp(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int64_t>(std::floor(std::clamp(value + 0.5, -INDEX_LIMIT, INDEX_LIMIT)));
}

bool IsPositive(double value)
{
    return std::isfinite(value) && value > 0.0;
}

// Symbol timing at the generation rate.
struct Geometry {
    int32_t m_count = 0;     // samples per channel at the generation rate
    double m_rate = 0.0;     // Hz
    double m_ceWidth = 0.0;  // samples of cyclic extension
    int m_doublings = 0;
    double m_symRepeat = 0.0; // samples per extended symbol
    double m_symWidth = 0.0;  // samples per symbol without its extension
    int64_t m_ioffset = 0;    // a copy at j takes delayed sample j - m_ioffset
};

// Doubles the rate until the cyclic extension is at least 3 samples long, unless the
// channel would outgrow a 32-bit count or the doublings their cap.
Geometry Oversample(int32_t sampleCount, double sampleRate, double ceTime)
{
    Geometry g;
    g.m_count = sampleCount;
    g.m_rate = sampleRate;
    g.m_ceWidth = ceTime * sampleRate;
    while (g.m_ceWidth < MIN_CE_WIDTH && g.m_doublings < MAX_DOUBLINGS && g.m_count <= MAX_SAMPLES / 2) {
        g.m_count *= 2;
        g.m_rate *= 2.0;
        g.m_ceWidth *= 2.0;
        ++g.m_doublings;
    }
    if (g.m_ceWidth < MIN_CE_WIDTH)
        Trace("Warning. Oversampling stopped after %d doublings with ceWidth=%f\n", g.m_doublings, g.m_ceWidth);
    return g;
}

// The all-pass interpolator whose output j - m_ioffset stands for input j - symWidth.
FirFilter DesignDelay(Geometry& g)
{
    const int64_t ioffset = RoundHalfUp(g.m_symWidth);
    const double offset = g.m_symWidth - static_cast<double>(ioffset);
    Trace("symWidth = %f, ioffset = %d, offset = %f\n", g.m_symWidth,
          static_cast<int>(std::clamp<int64_t>(ioffset, INT_MIN, INT_MAX)), offset);
    FirFilter delay;
    delay.DesignKaiser(std::numbers::pi, 0.0, DELAY_BETA, -offset);
    g.m_ioffset = ioffset + DELAY_CENTRE;
    return delay;
}

// Calls visit(first, end) for each run [first, end) of samples that a cyclic extension
// replaces: [p + symWidth, p + symRepeat) truncated, for p = 1.25 extended symbols and on
// one extended symbol at a time until a run ends at or beyond count - 2 extended symbols.
// Runs are cut to positions inside the channel whose source (j - ioffset) lies among the
// delayedCount samples the delay filter gives.
template <typename Visit>
void ForEachExtension(const Geometry& g, int64_t delayedCount, Visit visit)
{
    const double limit = std::trunc(g.m_count - 2.0 * g.m_symRepeat);
    // An extended symbol under one sample would make no progress worth the name.
    if (!(limit > 0.0) || !(g.m_symRepeat >= 1.0) || !(g.m_symWidth >= 0.0 && g.m_symWidth < g.m_count))
        return;
    const int64_t lowest = std::max<int64_t>(0, g.m_ioffset);
    const int64_t highest = std::min<int64_t>(g.m_count, g.m_ioffset + delayedCount);
    double p = FIRST_SYMBOL * g.m_symRepeat;
    double to = 0.0;
    do {
        const auto from = static_cast<int64_t>(p + g.m_symWidth);
        p += g.m_symRepeat;
        to = std::trunc(p);
        const int64_t first = std::max(from, lowest);
        const int64_t end = std::min(static_cast<int64_t>(to), highest);
        if (first < end)
            visit(first, end);
    } while (to < limit);
}

// Each extended symbol ends with a copy of its first ceWidth samples, taken through the
// delay filter so that the copy sits exactly (fractionally) one symbol width later. The
// copies are filtered from the plain noise, as a whole delayed channel would give them,
// but only where they are needed: all are filtered before any is written, because a
// symbol's filter reaches back into the previous symbol's extension.
bool AddCyclicExtensions(SampleChannel& channel, const FirFilter& delay, const Geometry& g)
{
    const int64_t delayedCount = std::max<int64_t>(0, int64_t{channel.m_count} - delay.m_taps);
    int64_t total = 0;
    ForEachExtension(g, delayedCount, [&](int64_t first, int64_t end) { total += end - first; });
    if (total == 0)
        return true;
    SampleArray copies = AllocateSamples(static_cast<size_t>(total), SampleFill::Uninitialised);
    if (!copies)
        return false;

    bool filtered = true;
    int64_t at = 0;
    ForEachExtension(g, delayedCount, [&](int64_t first, int64_t end) {
        if (!filtered)
            return;
        const auto source = static_cast<int32_t>(first - g.m_ioffset);
        const auto length = static_cast<int32_t>(end - first);
        std::unique_ptr<SampleChannel> part;
        // Outputs from `source` on, as the whole channel's filtering gives them; the input
        // they need ends within the channel, and the first `length` are the copies.
        filtered = delay.Filter(&part, nullptr, channel, 1, source, source + length + delay.m_taps) &&
                   part->m_count >= length;
        if (filtered) {
            std::copy_n(part->m_samples.get(), length, copies.get() + at);
            at += length;
        }
    });
    if (!filtered)
        return false;

    at = 0;
    ForEachExtension(g, delayedCount, [&](int64_t first, int64_t end) {
        std::copy_n(copies.get() + at, end - first, channel.m_samples.get() + first);
        at += end - first;
    });
    return true;
}

struct ChannelMaker {
    const Geometry& m_geometry;
    const FirFilter& m_delay;
    const FilterChain& m_chain;
    const LevelTable& m_vdslLevels;
    const LevelTable& m_otherLevels;

    // One channel at the recording's rate, null when memory cannot be had.
    std::unique_ptr<SampleChannel> Make(RandomValues& random) const
    {
        std::unique_ptr<SampleChannel> channel =
            SampleChannel::Create(m_geometry.m_count, m_geometry.m_rate, SampleFill::Uninitialised);
        if (!channel)
            return nullptr;
        DrawNoise(random, m_vdslLevels, channel->Samples());
        if (!AddCyclicExtensions(*channel, m_delay, m_geometry))
            return nullptr;
        AddNoise(random, m_otherLevels, channel->Samples());
        if (m_geometry.m_doublings == 0)
            return channel;
        Trace("Correcting the sample rate\n");
        return m_chain.Apply(*channel);
    }
};

void ClearSlots(std::span<std::unique_ptr<SampleChannel>> slots)
{
    for (std::unique_ptr<SampleChannel>& slot : slots)
        slot.reset();
}

} // namespace

GeneratorPeaks SplitPeakSignal(double peakSignal, double vdslDbAbove, double cwDbAbove)
{
    const double vdslRatio = std::pow(10.0, vdslDbAbove / 20.0);
    const double cwRatio = std::pow(10.0, cwDbAbove / 20.0);
    GeneratorPeaks peaks;
    peaks.m_otherPeak = peakSignal / (vdslRatio + 1.0 + cwRatio);
    peaks.m_vdslPeak = peaks.m_otherPeak * vdslRatio;
    peaks.m_cwPeak = peaks.m_otherPeak * cwRatio;
    return peaks;
}

bool GenerateVdsl(int sampleCount, std::span<std::unique_ptr<SampleChannel>> channels, double sampleRate,
                  int channelCount, double spacing, double cyclicExtension, double vdslPeak, double otherPeak)
{
    const auto slots = channels.first(std::min(channels.size(), static_cast<size_t>(std::max(channelCount, 0))));
    // The symbol rate and the extension's duration divide by the spacing, and a rate or
    // extension of 0 would double the rate for ever.
    if (!IsPositive(sampleRate) || !IsPositive(spacing) || !IsPositive(cyclicExtension)) {
        Trace("Error. Cannot generate at sampleRate=%f with spacing=%f and cyclicExtension=%f\n", sampleRate,
              spacing, cyclicExtension);
        ClearSlots(slots);
        return false;
    }
    if (sampleCount < 0) {
        Trace("Warning. Sample count %d taken as 0\n", sampleCount);
        sampleCount = 0;
    }

    const double ceTime = cyclicExtension / spacing / 64.0;
    const double symbolRate = spacing * 64.0 / (cyclicExtension + 64.0);
    Trace("xdslSymbolRate=%f, xdslCEwidth=%f us\n", symbolRate, ceTime * 1e6);

    Geometry geometry = Oversample(sampleCount, sampleRate, ceTime);
    geometry.m_symRepeat = geometry.m_rate / symbolRate;
    geometry.m_symWidth = geometry.m_symRepeat - geometry.m_ceWidth;
    Trace("Generate at %6.1fK sampleRate: symRepeat=%f, symWidth=%f, ceWidth=%f. Then decimate to %6.1fK\n",
          geometry.m_rate / 1000.0, geometry.m_symRepeat, geometry.m_symWidth, geometry.m_ceWidth,
          sampleRate / 1000.0);

    RandomValues random(SEED);
    const double scaleVdsl = vdslPeak / FULL_SCALE;
    const double scaleOther = otherPeak / FULL_SCALE;
    Trace("\npeakVDSL = %f, peakOther = %f\n\n", vdslPeak, otherPeak);
    Trace("Generated VDSL at %+6.2f db relative to other\n\n", 20.0 * std::log10(scaleVdsl / scaleOther));

    const FirFilter delay = DesignDelay(geometry);
    Trace("\nscaleVDSL = %f, scaleOther = %f\n\n", scaleVdsl, scaleOther);

    FilterChain chain;
    if (geometry.m_doublings > 0) {
        FirFilter halfBand;
        halfBand.DesignShortLowPass(HALF_BAND_BETA, std::numbers::pi / 2.0);
        chain.AddStage(std::move(halfBand), 2, geometry.m_doublings);
    }

    const LevelTable vdslLevels = Levels(scaleVdsl);
    const LevelTable otherLevels = Levels(scaleOther);
    const ChannelMaker maker{geometry, delay, chain, vdslLevels, otherLevels};
    // Channel 0's xDSL and other noise draw from the generator before channel 1's.
    for (std::unique_ptr<SampleChannel>& slot : slots) {
        slot = maker.Make(random);
        if (!slot) {
            Trace("Error. Not enough memory to generate %d samples\n", geometry.m_count);
            ClearSlots(slots);
            return false;
        }
    }
    return true;
}
