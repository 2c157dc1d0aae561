// Internals of Fft: the butterfly kernels for each instruction set, the twiddle and
// bit-reversal tables they share, and a way for tests and benchmarks to run one set on
// purpose. Every kernel performs exactly the same IEEE operations in the same order as
// the plain butterfly, only several at a time, so all of them give the same bits.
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
// `data`, for the mCount butterflies m = 0 ... mCount-1 of each span. Twiddles come
// expanded, two doubles per butterfly, so that one load serves a (re, im) lane pair:
// twr = (wr, wr), twi = (-wi, wi). a*b - c*d equals a*b + (-c)*d exactly, so the
// expanded form changes no rounding.
using FftStageKernel = void (*)(float* data, size_t spans, size_t h, size_t mCount,
                                const double* twr, const double* twi);

namespace fft_detail {

void StagePortable(float* data, size_t spans, size_t h, size_t mCount, const double* twr, const double* twi);
#if defined(__x86_64__) || defined(__i386__)
#define QUORVANE_FFT_X86 1
void StageSse2(float* data, size_t spans, size_t h, size_t mCount, const double* twr, const double* twi);
void StageSse2HalfSpan1(float* data, size_t spans, size_t h, size_t mCount, const double* twr, const double* twi);
void StageAvx(float* data, size_t spans, size_t h, size_t mCount, const double* twr, const double* twi);
// Half-spans 1 and 2 together over `groups` groups of 4 points; twiddles1/twiddles2 are the
// cached tables of those half-spans.
void StagesAvxHalfSpans1And2(float* data, size_t groups, const double* twiddles1, const double* twiddles2);
void StagesAvx512HalfSpans1And2(float* data, size_t groups, const double* twiddles1, const double* twiddles2);
void StageAvx512(float* data, size_t spans, size_t h, size_t mCount, const double* twr, const double* twi);
#endif

// Cached expanded twiddles of half-span h (a power of two): 2h doubles of twr followed by
// 2h of twi, or null when h is too large to cache or the memory could not be had.
const double* CachedTwiddles(size_t h);

// Continues the twiddle recurrence of half-span h: (wr, wi) is the twiddle of the next
// offset on entry and of the offset after the last written one on return. Writes count
// expanded entries to twr/twi.
void AdvanceTwiddles(size_t h, double& wr, double& wi, size_t count, double* twr, double* twi);

// Bit-reversal reordering of n complex points (n a power of two).
void BitReverse(float* data, size_t n);

} // namespace fft_detail
