// The transform against FFTW (a yardstick only: the program never links it) and the
// averaged spectrum of a long two-channel recording.
#include "samples/SampleChannel.h"
#include "platform/Trace.h"
#include "spectral/ChannelSpectra.h"
#include "spectral/Fft.h"
#include "spectral/FftKernels.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#if defined(QUORVANE_HAVE_FFTW)
#include <fftw3.h>
#endif

namespace {

const int FFT_LENGTHS[] = {64, 128, 8192, 65536};

std::vector<float> RandomSignal(size_t floats)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> sample(-32768.0f, 32767.0f);
    std::vector<float> data(floats);
    for (float& value : data)
        value = sample(random);
    return data;
}

// Every timed transform starts from the same input (values would otherwise grow by the
// length per transform and overflow): the copy is part of each figure, ours and FFTW's alike,
// and FftInputCopy times it alone.
void FftInputCopy(benchmark::State& state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    const std::vector<float> input = RandomSignal(2 * n);
    std::vector<float> data(2 * n);
    for (auto _ : state) {
        std::memcpy(data.data(), input.data(), input.size() * sizeof(float));
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
}

// A window handed to the transform goes into its first pass, so its cost shows only in a
// windowed run (the analysis itself loads its points windowed, LoadWindowed).
void FftWithKernels(benchmark::State& state, FftIsa isa, bool windowed)
{
    if (!FftIsaSupported(isa)) {
        state.SkipWithError("not supported on this machine");
        return;
    }
    const size_t n = static_cast<size_t>(state.range(0));
    const std::vector<float> input = RandomSignal(2 * n);
    const std::vector<float> window(n, 0.5f);
    const float* usedWindow = windowed ? window.data() : nullptr;
    std::vector<float> data(2 * n);
    FftWithIsa(isa, data.data(), n, usedWindow); // builds the cached tables outside the timing
    for (auto _ : state) {
        std::memcpy(data.data(), input.data(), input.size() * sizeof(float));
        FftWithIsa(isa, data.data(), n, usedWindow);
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(FftIsaName(isa));
}

void Fft(benchmark::State& state)
{
    FftWithKernels(state, BestFftIsa(), false);
}

void FftWindowed(benchmark::State& state)
{
    FftWithKernels(state, BestFftIsa(), true);
}

#if defined(QUORVANE_HAVE_FFTW)
void FftFftwYardstick(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> input = RandomSignal(2 * static_cast<size_t>(n));
    fftwf_complex* data = fftwf_alloc_complex(static_cast<size_t>(n));
    const fftwf_plan plan = fftwf_plan_dft_1d(n, data, data, FFTW_FORWARD, FFTW_MEASURE);
    for (auto _ : state) {
        std::memcpy(data, input.data(), input.size() * sizeof(float));
        fftwf_execute(plan);
        benchmark::DoNotOptimize(data);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    fftwf_free(data);
}
#endif

// 30,000,000 samples per channel of noise, built once.
const std::vector<std::unique_ptr<SampleChannel>>& LongRecording()
{
    static const std::vector<std::unique_ptr<SampleChannel>> channels = [] {
        std::vector<std::unique_ptr<SampleChannel>> made;
        std::mt19937 random(3);
        std::uniform_int_distribution<int> sample(-3000, 3000);
        for (int c = 0; c < 2; ++c) {
            made.push_back(SampleChannel::Create(30000000, 2000000.0));
            for (int16_t& value : made.back()->Samples())
                value = static_cast<int16_t>(sample(random));
        }
        return made;
    }();
    return channels;
}

void ChannelSpectraTwoChannels30M(benchmark::State& state)
{
    const auto& channels = LongRecording();
    if (!channels[0] || !channels[1]) {
        state.SkipWithError("no memory for the recording");
        return;
    }
    const int fftLength = static_cast<int>(state.range(0));
    const bool storeFrames = state.range(1) != 0;
    for (auto _ : state) {
        TraceCapture quiet; // the window line of every construction
        ChannelSpectra spectra(ChannelSpan(channels), 2, fftLength, 100e6, storeFrames, nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(spectra.m_spectrum.get());
    }
}

// On a shared machine the fastest of several repetitions (--benchmark_repetitions) is the
// figure least disturbed by other work.
double Fastest(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

[[maybe_unused]] const bool REGISTERED = [] {
    for (int n : FFT_LENGTHS) {
        benchmark::RegisterBenchmark("Fft", Fft)->Arg(n)->ComputeStatistics("min", Fastest);
        benchmark::RegisterBenchmark("FftWindowed", FftWindowed)->Arg(n)->ComputeStatistics("min", Fastest);
#if defined(QUORVANE_HAVE_FFTW)
        benchmark::RegisterBenchmark("FftFftwYardstick", FftFftwYardstick)->Arg(n)->ComputeStatistics("min", Fastest);
#endif
        benchmark::RegisterBenchmark("FftInputCopy", FftInputCopy)->Arg(n)->ComputeStatistics("min", Fastest);
    }
    for (FftIsa isa : {FftIsa::Portable, FftIsa::Sse2, FftIsa::Avx, FftIsa::Avx512})
        for (int n : FFT_LENGTHS)
            benchmark::RegisterBenchmark((std::string("FftKernels/") + FftIsaName(isa)).c_str(), FftWithKernels, isa,
                                         false)
                ->Arg(n)
                ->ComputeStatistics("min", Fastest);
    benchmark::RegisterBenchmark("ChannelSpectraTwoChannels30M", ChannelSpectraTwoChannels30M)
        ->Args({8192, 0})
        ->Args({8192, 1})
        ->ArgNames({"fftLength", "storeFrames"})
        ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
