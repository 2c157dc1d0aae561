// Eight floats in one 256-bit register: the float side of the AVX and AVX-512 kernels
// (FftSplitKernels.h). `Tag` is the instantiating file's own type, so that the files
// compiled for different instruction sets never share an instantiation.
#pragma once

#include <immintrin.h>

#include <cstddef>

namespace fft_detail {

template <class Tag>
struct Avx256Floats {
    using F8 = __m256;

    static F8 Load(const float* p) { return _mm256_loadu_ps(p); }
    static void Store(float* p, F8 v) { _mm256_storeu_ps(p, v); }
    static F8 Add(F8 a, F8 b) { return _mm256_add_ps(a, b); }
    static F8 Sub(F8 a, F8 b) { return _mm256_sub_ps(a, b); }
    static F8 Mul(F8 a, F8 b) { return _mm256_mul_ps(a, b); }
    static F8 Zero() { return _mm256_setzero_ps(); }

    // 8 interleaved points at p -> their real and imaginary parts, in point order.
    static void Deinterleave(const float* p, F8& re, F8& im)
    {
        const __m256 x = _mm256_loadu_ps(p);     // points 0..3
        const __m256 y = _mm256_loadu_ps(p + 8); // points 4..7
        const __m256 low = _mm256_permute2f128_ps(x, y, 0x20);  // points 0 1 4 5
        const __m256 high = _mm256_permute2f128_ps(x, y, 0x31); // points 2 3 6 7
        re = _mm256_shuffle_ps(low, high, 0x88);
        im = _mm256_shuffle_ps(low, high, 0xdd);
    }

    static void Interleave(F8 re, F8 im, float* p)
    {
        const __m256 low = _mm256_unpacklo_ps(re, im);  // points 0 1 4 5
        const __m256 high = _mm256_unpackhi_ps(re, im); // points 2 3 6 7
        _mm256_storeu_ps(p, _mm256_permute2f128_ps(low, high, 0x20));
        _mm256_storeu_ps(p + 8, _mm256_permute2f128_ps(low, high, 0x31));
    }

    static void Transpose(F8 rows[8])
    {
        __m256 pairs[8];
        for (size_t r = 0; r < 8; r += 2) {
            pairs[r] = _mm256_unpacklo_ps(rows[r], rows[r + 1]);
            pairs[r + 1] = _mm256_unpackhi_ps(rows[r], rows[r + 1]);
        }
        __m256 quads[8];
        for (size_t r = 0; r < 8; r += 4) {
            quads[r] = _mm256_shuffle_ps(pairs[r], pairs[r + 2], 0x44);
            quads[r + 1] = _mm256_shuffle_ps(pairs[r], pairs[r + 2], 0xee);
            quads[r + 2] = _mm256_shuffle_ps(pairs[r + 1], pairs[r + 3], 0x44);
            quads[r + 3] = _mm256_shuffle_ps(pairs[r + 1], pairs[r + 3], 0xee);
        }
        for (size_t r = 0; r < 4; ++r) {
            rows[r] = _mm256_permute2f128_ps(quads[r], quads[r + 4], 0x20);
            rows[r + 4] = _mm256_permute2f128_ps(quads[r], quads[r + 4], 0x31);
        }
    }
};

} // namespace fft_detail
