// The AVX-512 transform: eight doubles per register, one twiddle product per 8 lanes; the
// float side is the AVX one. This file is compiled for AVX-512F and runs only where the
// processor has it.
// GCC 12 takes the undefined pass-through operand inside many AVX-512 intrinsics for an
// uninitialised variable; the warning concerns the header, not the code using it.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include "spectral/FftLanesAvx.h"
#include "spectral/FftSplitKernels.h"

namespace fft_detail {
namespace {

struct Avx512Lanes : Avx256Floats<Avx512Lanes> {
    static void Rotate(F8 br, F8 bi, const double* wr, const double* wi, F8& tr, F8& ti)
    {
        const __m512d brWide = _mm512_cvtps_pd(br);
        const __m512d biWide = _mm512_cvtps_pd(bi);
        const __m512d wrWide = _mm512_loadu_pd(wr);
        const __m512d wiWide = _mm512_loadu_pd(wi);
        tr = _mm512_cvtpd_ps(_mm512_sub_pd(_mm512_mul_pd(wrWide, brWide), _mm512_mul_pd(wiWide, biWide)));
        ti = _mm512_cvtpd_ps(_mm512_add_pd(_mm512_mul_pd(wrWide, biWide), _mm512_mul_pd(wiWide, brWide)));
    }
};

} // namespace

constinit const SplitKernels SPLIT_KERNELS_AVX512 = SplitTransform<Avx512Lanes>::KERNELS;

} // namespace fft_detail
