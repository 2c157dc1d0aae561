// The AVX transform: four doubles per register, so each 8-lane twiddle product is two
// halves. This file is compiled for AVX and runs only where the processor has it.
#include "spectral/FftLanesAvx.h"
#include "spectral/FftSplitKernels.h"

namespace fft_detail {
namespace {

struct AvxLanes : Avx256Floats<AvxLanes> {
    static __m128 Half(__m128 first, __m128 second, __m256d w1, __m256d w2, bool difference)
    {
        const __m256d p1 = _mm256_mul_pd(w1, _mm256_cvtps_pd(first));
        const __m256d p2 = _mm256_mul_pd(w2, _mm256_cvtps_pd(second));
        return _mm256_cvtpd_ps(difference ? _mm256_sub_pd(p1, p2) : _mm256_add_pd(p1, p2));
    }

    static void Rotate(F8 br, F8 bi, const double* wr, const double* wi, F8& tr, F8& ti)
    {
        const __m128 brLow = _mm256_castps256_ps128(br);
        const __m128 brHigh = _mm256_extractf128_ps(br, 1);
        const __m128 biLow = _mm256_castps256_ps128(bi);
        const __m128 biHigh = _mm256_extractf128_ps(bi, 1);
        const __m256d wrLow = _mm256_loadu_pd(wr);
        const __m256d wrHigh = _mm256_loadu_pd(wr + 4);
        const __m256d wiLow = _mm256_loadu_pd(wi);
        const __m256d wiHigh = _mm256_loadu_pd(wi + 4);
        tr = _mm256_setr_m128(Half(brLow, biLow, wrLow, wiLow, true), Half(brHigh, biHigh, wrHigh, wiHigh, true));
        ti = _mm256_setr_m128(Half(biLow, brLow, wrLow, wiLow, false), Half(biHigh, brHigh, wrHigh, wiHigh, false));
    }

    // Rotate with each half loaded on its own, which saves extracting the upper ones.
    static void RotateAt(const float* br, const float* bi, const double* wr, const double* wi, F8& tr, F8& ti)
    {
        __m128 re[2];
        __m128 im[2];
        for (int half = 0; half < 2; ++half) {
            const __m128 brHalf = _mm_loadu_ps(br + 4 * half);
            const __m128 biHalf = _mm_loadu_ps(bi + 4 * half);
            const __m256d wrHalf = _mm256_loadu_pd(wr + 4 * half);
            const __m256d wiHalf = _mm256_loadu_pd(wi + 4 * half);
            re[half] = Half(brHalf, biHalf, wrHalf, wiHalf, true);
            im[half] = Half(biHalf, brHalf, wrHalf, wiHalf, false);
        }
        tr = _mm256_setr_m128(re[0], re[1]);
        ti = _mm256_setr_m128(im[0], im[1]);
    }
};

} // namespace

constinit const SplitKernels SPLIT_KERNELS_AVX = SplitTransform<AvxLanes>::KERNELS;

} // namespace fft_detail
