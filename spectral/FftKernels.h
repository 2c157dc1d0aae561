// Internals of Fft: the butterfly kernels for each instruction set, the twiddle and
// bit-reversal tables they share, and a way for tests and benchmarks to run one set on
// purpose. Every kernel performs exactly the same IEEE operations as the plain butterfly,
// only several at a time and in another order between independent butterflies, so all of
// them give the same bits.
#pragma once

#include <cstddef>

enum class FftIsa {
    Portable, // plain C++, any machine
    Sse2,     // baseline x86-64
    Avx,      // 4 doubles per register
    Avx512,   // 8 doubles per register
};

// Whether this machine (and this build) can run the given kernels.
bool FftIsaSupported(FftIsa isa);
// The fastest supported set; what Fft uses.
FftIsa BestFftIsa();
const char* FftIsaName(FftIsa isa);

// Fft with a chosen instruction set (which must be supported).
void FftWithIsa(FftIsa isa, float* data, size_t n, const float* window);

// One radix-2 stage (half-span h) over `spans` consecutive spans of 2h points starting at
// `data`, for the mCount butterflies m = 0 ... mCount-1 of each span, with twiddle
// (wr[m], wi[m]). The plain kernel works on interleaved points; the vector kernels on split
// blocks (FftSplitKernels.h), with h and mCount multiples of 8.
using FftStageKernel = void (*)(float* data, size_t spans, size_t h, size_t mCount, const double* wr,
                                const double* wi);

namespace fft_detail {

// Bit reversal and the vector transform's first stages work on blocks (tiles) of
// 2^3 x 2^3 points: 8 complex floats are one cache line, 8 floats one register.
constexpr int BLOCK_BITS = 3;
constexpr size_t BLOCK_POINTS = size_t{1} << BLOCK_BITS;
constexpr size_t BLOCK_REVERSAL[BLOCK_POINTS] = {0, 4, 2, 6, 1, 5, 3, 7};

void StagePortable(float* data, size_t spans, size_t h, size_t mCount, const double* wr, const double* wi);

// The twiddles of half-spans 1, 2 and 4 (1 + 2 + 4 of them, in that order), each repeated
// in the 8 lanes of a register.
struct FirstTwiddles {
    double wr[7][8];
    double wi[7][8];
};
const FirstTwiddles& TwiddlesOfFirstStages();

// One instruction set's vector transform: window (or none), bit reversal and half-spans 1 to
// 4 on tiles of 8 x 8 points (n >= 64, n = 2^bits), the wider stages, and the last stage,
// which returns to interleaved points.
struct SplitKernels {
    void (*firstStages)(float* data, size_t n, size_t bits, const float* window, const FirstTwiddles& twiddles);
    FftStageKernel stage;
    FftStageKernel lastStage;
};

// Each table lives in a file compiled for its own instruction set. They are constinit, so no
// start-up code is built for AVX-512 and run on a machine without it; and anything those
// files share through a header must stay private to each file (anonymous namespace or
// namespace-scope constexpr), never an inline function the linker could take from the
// AVX-512 object for every caller.
#if defined(__x86_64__) || defined(__i386__)
#define QUORVANE_FFT_X86 1
extern const SplitKernels SPLIT_KERNELS_SSE2;
extern const SplitKernels SPLIT_KERNELS_AVX;
extern const SplitKernels SPLIT_KERNELS_AVX512;
#endif

// Cached twiddles of half-span h (a power of two): h doubles of wr followed by h of wi, or
// null when h is too large to cache or the memory could not be had.
const double* CachedTwiddles(size_t h);

// Continues the twiddle recurrence of half-span h: (wr, wi) is the twiddle of the next
// offset on entry and of the offset after the last written one on return. Writes count
// entries to twr/twi.
void AdvanceTwiddles(size_t h, double& wr, double& wi, size_t count, double* twr, double* twi);

// Bit-reversal reordering of n complex points (n a power of two).
void BitReverse(float* data, size_t n);

} // namespace fft_detail
