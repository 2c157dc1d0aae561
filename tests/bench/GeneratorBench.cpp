// The synthetic recording of File > New: one second of the default simulation's length at
// 2 MS/s, with and without doublings, and the CW carriers added to it.
#include "samples/SampleChannel.h"
#include "generator/CwCarriers.h"
#include "generator/VdslGenerator.h"
#include "platform/Trace.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace {

constexpr int SAMPLES = 2000000;
constexpr double SPACING = 4312.5;

void Generate(benchmark::State& state, double rate)
{
    TraceCapture quiet;
    int64_t samples = 0;
    for (auto _ : state) {
        std::array<std::unique_ptr<SampleChannel>, 2> channels;
        if (!GenerateVdsl(SAMPLES, channels, rate, 2, SPACING, 5.0, 5461.0, 5461.0)) {
            state.SkipWithError("GenerateVdsl failed");
            return;
        }
        benchmark::DoNotOptimize(channels[1]->m_samples.get());
        samples += 2 * int64_t{SAMPLES};
        quiet.Clear();
    }
    state.counters["samples/s"] = benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
}

// 2 channels x 2,000,000 samples at 2 MS/s: no oversampling.
void GenerateVdsl2x2M(benchmark::State& state)
{
    Generate(state, 2000000.0);
}

// The same count at 100 kHz: the extension needs one doubling and the halving filter.
void GenerateVdsl2x2MOversampled(benchmark::State& state)
{
    Generate(state, 100000.0);
}

// Three carriers on 2 channels x 2,000,000 samples.
void AddCwCarriers3x2x2M(benchmark::State& state)
{
    std::array<std::unique_ptr<SampleChannel>, 2> channels{SampleChannel::Create(SAMPLES, 2e6),
                                                          SampleChannel::Create(SAMPLES, 2e6)};
    if (!channels[0] || !channels[1]) {
        state.SkipWithError("no memory");
        return;
    }
    int64_t samples = 0;
    for (auto _ : state) {
        AddCwCarriers(SAMPLES, channels, 2, {100000.0, -250000.0, 613000.0}, 2e6, 1820.0);
        benchmark::DoNotOptimize(channels[1]->m_samples.get());
        samples += 2 * int64_t{SAMPLES};
    }
    state.counters["samples/s"] = benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(GenerateVdsl2x2M)->Unit(benchmark::kMillisecond);
BENCHMARK(GenerateVdsl2x2MOversampled)->Unit(benchmark::kMillisecond);
BENCHMARK(AddCwCarriers3x2x2M)->Unit(benchmark::kMillisecond);
