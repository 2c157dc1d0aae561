// Fixed-point FIR filtering over a long recording: the 63-tap delay filter the symbol
// analysis runs over every channel, and the half-band stage the generator halves with.
#include "samples/SampleChannel.h"
#include "symbol/FirFilter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <numbers>
#include <random>

namespace {

constexpr int32_t SAMPLES = 30000000;

const SampleChannel& Recording()
{
    static const std::unique_ptr<SampleChannel> channel = [] {
        auto made = SampleChannel::Create(SAMPLES, 2000000.0);
        std::mt19937 generator(1);
        std::uniform_int_distribution<int> uniform(-20000, 20000);
        for (int32_t i = 0; i < SAMPLES; ++i)
            made->m_samples[i] = static_cast<int16_t>(uniform(generator));
        return made;
    }();
    return *channel;
}

void Run(benchmark::State& state, const FirFilter& filter, int decimation, bool residual)
{
    const SampleChannel& input = Recording();
    int64_t outputs = 0;
    for (auto _ : state) {
        std::unique_ptr<SampleChannel> filtered, rest;
        if (!filter.Filter(&filtered, residual ? &rest : nullptr, input, decimation, 0, 0)) {
            state.SkipWithError("Filter refused");
            return;
        }
        benchmark::DoNotOptimize(filtered->m_samples.get());
        outputs += filtered->m_count;
    }
    state.counters["outputs/s"] = benchmark::Counter(static_cast<double>(outputs), benchmark::Counter::kIsRate);
}

void FilterKaiser63(benchmark::State& state)
{
    FirFilter filter;
    filter.DesignKaiser(std::numbers::pi, 0.0, 5.0, 0.37);
    Run(state, filter, 1, false);
}

void FilterKaiser63WithResidual(benchmark::State& state)
{
    FirFilter filter;
    filter.DesignKaiser(std::numbers::pi, 0.0, 5.0, 0.37);
    Run(state, filter, 1, true);
}

void FilterHalfBandDecimate2(benchmark::State& state)
{
    FirFilter filter;
    filter.DesignShortLowPass(6.0, std::numbers::pi / 2);
    Run(state, filter, 2, false);
}

// The share of a filter run that is not filtering: a fresh output channel of the same size,
// zeroed on creation and then written once (page faults included).
void SampleChannelCreateAndWrite(benchmark::State& state)
{
    int64_t samples = 0;
    for (auto _ : state) {
        auto channel = SampleChannel::Create(SAMPLES, 2000000.0);
        if (!channel) {
            state.SkipWithError("no memory");
            return;
        }
        for (int32_t i = 0; i < SAMPLES; ++i)
            channel->m_samples[i] = static_cast<int16_t>(i);
        benchmark::DoNotOptimize(channel->m_samples.get());
        samples += channel->m_count;
    }
    state.counters["samples/s"] = benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(FilterKaiser63)->Unit(benchmark::kMillisecond);
BENCHMARK(FilterKaiser63WithResidual)->Unit(benchmark::kMillisecond);
BENCHMARK(FilterHalfBandDecimate2)->Unit(benchmark::kMillisecond);
BENCHMARK(SampleChannelCreateAndWrite)->Unit(benchmark::kMillisecond);
