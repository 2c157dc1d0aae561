#include "spectral/Fft.h"

#include "platform/CpuClones.h"
#include "platform/StageClock.h"
#include "platform/Trace.h"
#include "spectral/FftKernels.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>
#include <numbers>

namespace {

using namespace fft_detail;

// Points of a block that runs through all its small stages before the next block starts,
// so those stages work in the first-level cache (16 KiB of data).
constexpr size_t CACHE_BLOCK_POINTS = 2048;
// Twiddles computed per transform for half-spans beyond the cache, a chunk at a time (a
// multiple of the vector kernels' 8 lanes).
constexpr size_t TWIDDLE_CHUNK = 256;
// The vector kernels start on tiles of 8 x 8 points and carry on from half-span 8.
constexpr size_t SPLIT_MIN_POINTS = 64;
constexpr size_t SPLIT_FIRST_HALF_SPAN = 8;

const SplitKernels* SplitKernelsFor(FftIsa isa)
{
    switch (isa) {
#if defined(QUORVANE_FFT_X86)
    case FftIsa::Sse2:
        return &SPLIT_KERNELS_SSE2;
    case FftIsa::Avx:
        return &SPLIT_KERNELS_AVX;
    case FftIsa::Avx512:
        return &SPLIT_KERNELS_AVX512;
#endif
    default:
        return nullptr;
    }
}

struct StageKernels {
    FftStageKernel stage;
    FftStageKernel lastStage; // half-span n/2
};

void RunStage(const StageKernels& kernels, float* data, size_t n, size_t h)
{
    const FftStageKernel kernel = 2 * h == n ? kernels.lastStage : kernels.stage;
    const size_t spans = n / (2 * h);
    if (const double* table = CachedTwiddles(h)) {
        kernel(data, spans, h, h, table, table + h);
        return;
    }
    // The recurrence carries on from chunk to chunk, so these are the cached values exactly.
    double twr[TWIDDLE_CHUNK];
    double twi[TWIDDLE_CHUNK];
    double wr = 1.0;
    double wi = 0.0;
    for (size_t m0 = 0; m0 < h; m0 += TWIDDLE_CHUNK) {
        const size_t count = std::min(TWIDDLE_CHUNK, h - m0);
        AdvanceTwiddles(h, wr, wi, count, twr, twi);
        kernel(data + 2 * m0, spans, h, count, twr, twi);
    }
}

// Butterflies may run in any order that keeps each one's inputs: first every stage from
// half-span h up inside one cache-sized block, then the wide stages over the whole array.
void RunStages(const StageKernels& kernels, float* data, size_t n, size_t h)
{
    const size_t block = std::min(n, CACHE_BLOCK_POINTS);
    // Within a block shorter than the transform, no stage is the last one.
    const StageKernels inBlock = block == n ? kernels : StageKernels{kernels.stage, kernels.stage};
    for (size_t base = 0; base < n; base += block)
        for (size_t blockH = h; blockH < block; blockH *= 2)
            RunStage(inBlock, data + 2 * base, block, blockH);
    for (h = std::max(h, block); h < n; h *= 2)
        RunStage(kernels, data, n, h);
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
    // Capped as the cloned loops are (QUORVANE_ISA): AVX-512 kernels only where they may
    // run, the AVX ones on an AVX2 machine, SSE2 at the baseline.
    static const FftIsa best = [] {
        const CloneIsa cap = ClonesIsa();
        for (FftIsa isa : {FftIsa::Avx512, FftIsa::Avx, FftIsa::Sse2})
            if (CpuHas(isa) && (isa != FftIsa::Avx512 || cap == CloneIsa::Avx512) &&
                (isa == FftIsa::Sse2 || cap != CloneIsa::Baseline))
                return isa;
        return FftIsa::Portable;
    }();
    static const bool named = (StageNote("FFT kernels", FftIsaName(best)), true);
    (void)named;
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
    if (!std::has_single_bit(n)) {
        Trace("Error: FFT length %zu is not a power of two\n", n);
        return;
    }
    const SplitKernels* split = SplitKernelsFor(isa);
    if (!split || n < SPLIT_MIN_POINTS) {
        if (window)
            ApplyWindow(data, n, window);
        BitReverse(data, n);
        RunStages({StagePortable, StagePortable}, data, n, 1);
        return;
    }
    split->firstStages(data, n, static_cast<size_t>(std::countr_zero(n)), window, TwiddlesOfFirstStages());
    RunStages({split->stage, split->lastStage}, data, n, SPLIT_FIRST_HALF_SPAN);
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

namespace {

template <bool Windowed, bool Complex>
void LoadPoints(const int16_t* real, const int16_t* imaginary, size_t n, const float* window, float* out)
{
    for (size_t k = 0; k < n; ++k) {
        const float w = Windowed ? window[k] : 1.0f;
        out[2 * k] = static_cast<float>(real[k]) * w;
        out[2 * k + 1] = (Complex ? static_cast<float>(imaginary[k]) : 0.0f) * w;
    }
}

} // namespace

namespace {

CLONE_BODY
void LoadWindowedLoop(const int16_t* real, const int16_t* imaginary, size_t n, const float* window, float* out)
{
    if (window)
        imaginary ? LoadPoints<true, true>(real, imaginary, n, window, out)
                  : LoadPoints<true, false>(real, imaginary, n, window, out);
    else
        imaginary ? LoadPoints<false, true>(real, imaginary, n, window, out)
                  : LoadPoints<false, false>(real, imaginary, n, window, out);
}
constexpr auto LoadWindowedClones = CLONED_FOR_AVX512(LoadWindowedLoop);

} // namespace

void LoadWindowed(const int16_t* real, const int16_t* imaginary, size_t n, const float* window, float* out)
{
    LoadWindowedClones(real, imaginary, n, window, out);
}

