#include "spectral/Fft.h"

#include "platform/Trace.h"
#include "spectral/FftKernels.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

namespace {

using namespace fft_detail;

// Points of a block that runs through all its small stages before the next block starts,
// so those stages work in the first-level cache (16 KiB of data).
constexpr size_t BLOCK_POINTS = 2048;
// Twiddles computed per transform for half-spans beyond the cache, a chunk at a time.
constexpr size_t TWIDDLE_CHUNK = 256;

using FirstStagesKernel = void (*)(float* data, size_t groups, const double* twiddles1, const double* twiddles2);

struct KernelSet {
    FirstStagesKernel halfSpans1And2; // or null: run them one by one
    FftStageKernel halfSpan1;
    FftStageKernel halfSpan2;
    FftStageKernel wider; // half-span 4 and up; every call has a multiple of 4 butterflies
};

KernelSet KernelsFor(FftIsa isa)
{
    switch (isa) {
#if defined(QUORVANE_FFT_X86)
    case FftIsa::Sse2:
        return {nullptr, StageSse2HalfSpan1, StageSse2, StageSse2};
    case FftIsa::Avx:
        return {StagesAvxHalfSpans1And2, StageSse2HalfSpan1, StageAvx, StageAvx};
    case FftIsa::Avx512:
        return {StagesAvx512HalfSpans1And2, StageSse2HalfSpan1, StageAvx, StageAvx512};
#endif
    default:
        return {nullptr, StagePortable, StagePortable, StagePortable};
    }
}

void RunStage(const KernelSet& kernels, float* data, size_t spans, size_t h)
{
    const FftStageKernel kernel = h == 1 ? kernels.halfSpan1 : h == 2 ? kernels.halfSpan2 : kernels.wider;
    if (const double* table = CachedTwiddles(h)) {
        kernel(data, spans, h, h, table, table + 2 * h);
        return;
    }
    // The recurrence carries on from chunk to chunk, so these are the cached values exactly.
    double twr[2 * TWIDDLE_CHUNK];
    double twi[2 * TWIDDLE_CHUNK];
    double wr = 1.0;
    double wi = 0.0;
    for (size_t m0 = 0; m0 < h; m0 += TWIDDLE_CHUNK) {
        const size_t count = std::min(TWIDDLE_CHUNK, h - m0);
        AdvanceTwiddles(h, wr, wi, count, twr, twi);
        kernel(data + 2 * m0, spans, h, count, twr, twi);
    }
}

// Runs the stages of half-spans from h up to below `end` over `n` points.
void RunStages(const KernelSet& kernels, float* data, size_t n, size_t h, size_t end)
{
    for (; h < end; h *= 2)
        RunStage(kernels, data, n / (2 * h), h);
}

void ApplyWindow(float* data, size_t n, const float* window)
{
    for (size_t k = 0; k < n; ++k) {
        data[2 * k] *= window[k];
        data[2 * k + 1] *= window[k];
    }
}

bool CpuHas([[maybe_unused]] FftIsa isa)
{
#if defined(QUORVANE_FFT_X86) && defined(__GNUC__)
    switch (isa) {
    case FftIsa::Sse2:
        return true;
    case FftIsa::Avx:
        return __builtin_cpu_supports("avx");
    case FftIsa::Avx512:
        return __builtin_cpu_supports("avx512f");
    default:
        break;
    }
#endif
    return isa == FftIsa::Portable;
}

} // namespace

bool FftIsaSupported(FftIsa isa)
{
    return CpuHas(isa);
}

FftIsa BestFftIsa()
{
    static const FftIsa best = [] {
        for (FftIsa isa : {FftIsa::Avx512, FftIsa::Avx, FftIsa::Sse2})
            if (CpuHas(isa))
                return isa;
        return FftIsa::Portable;
    }();
    return best;
}

const char* FftIsaName(FftIsa isa)
{
    switch (isa) {
    case FftIsa::Sse2:
        return "sse2";
    case FftIsa::Avx:
        return "avx";
    case FftIsa::Avx512:
        return "avx512";
    default:
        return "portable";
    }
}

void FftWithIsa(FftIsa isa, float* data, size_t n, const float* window)
{
    if (n == 0)
        return;
    if (window)
        ApplyWindow(data, n, window);
    BitReverse(data, n);

    // Butterflies may run in any order that keeps each one's inputs: first every stage
    // inside one cache-sized block, then the wide stages over the whole array.
    const KernelSet kernels = KernelsFor(isa);
    const size_t block = std::min(n, BLOCK_POINTS);
    const double* twiddles1 = CachedTwiddles(1);
    const double* twiddles2 = CachedTwiddles(2);
    const bool fuseFirstTwo = kernels.halfSpans1And2 && block >= 4 && twiddles1 && twiddles2;
    for (size_t base = 0; base < n; base += block) {
        size_t h = 1;
        if (fuseFirstTwo) {
            kernels.halfSpans1And2(data + 2 * base, block / 4, twiddles1, twiddles2);
            h = 4;
        }
        RunStages(kernels, data + 2 * base, block, h, block);
    }
    RunStages(kernels, data, n, block, n);
}

void Fft(float* data, size_t n, const float* window)
{
    FftWithIsa(BestFftIsa(), data, n, window);
}

std::unique_ptr<float[]> MakeFftWindow(int length, int flatTop, int shorten)
{
    // Negative sizes would place the tapers outside the array; they are refused like odd ones.
    if (length % 2 != 0 || flatTop % 2 != 0 || shorten % 2 != 0 || flatTop < 0 || shorten < 0 ||
        flatTop + shorten >= length) {
        Trace("Error: Invalid FFT window params");
        return nullptr;
    }
    std::unique_ptr<float[]> window(new (std::nothrow) float[static_cast<size_t>(length)]());
    if (!window) {
        Trace("Error: no memory for an FFT window of %d points\n", length);
        return nullptr;
    }
    const int start = shorten / 2;
    const int taperLength = length - shorten - flatTop; // both tapers, even and at least 2
    const int tapers = taperLength / 2;
    for (int i = 0; i < tapers; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / (taperLength - 1);
        const float w = static_cast<float>(0.5 - 0.5 * std::cos(angle));
        window[static_cast<size_t>(start + i)] = w;
        window[static_cast<size_t>(start + (length - shorten - 1) - i)] = w;
    }
    std::fill_n(window.get() + start + tapers, flatTop, 1.0f);
    Trace("FFT Len = %d shorten = %d flatTop = %d tapers = %d\n", length, shorten, flatTop, tapers);
    return window;
}

void SwapHalves(float* values, size_t count)
{
    const size_t half = count / 2;
    std::swap_ranges(values, values + half, values + half);
}
