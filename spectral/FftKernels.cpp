// Butterfly kernels. Each butterfly is, in this order and these precisions:
//   tr = float(wr*br - wi*bi), ti = float(wr*bi + wi*br)   (double products of float inputs)
//   b = a - t, a = a + t                                     (single precision)
// The vector kernels do the same operations lane by lane: the double lanes hold (re, im)
// pairs, the swapped copy of b supplies the cross terms and the twiddle's sign pattern
// (-wi, wi) turns the subtraction into the same-valued addition. This file is compiled
// without floating-point contraction, which would fuse the multiply and add and change
// the rounding.
#include "spectral/FftKernels.h"

#if defined(QUORVANE_FFT_X86)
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
#endif

namespace fft_detail {

void StagePortable(float* data, size_t spans, size_t h, size_t mCount, const double* twr, const double* twi)
{
    for (size_t s = 0; s < spans; ++s) {
        float* a = data + 4 * h * s;
        float* b = a + 2 * h;
        for (size_t m = 0; m < mCount; ++m) {
            const double wr = twr[2 * m];
            const double wi = twi[2 * m + 1];
            const double br = b[2 * m];
            const double bi = b[2 * m + 1];
            const float tr = static_cast<float>(wr * br - wi * bi);
            const float ti = static_cast<float>(wr * bi + wi * br);
            b[2 * m] = a[2 * m] - tr;
            b[2 * m + 1] = a[2 * m + 1] - ti;
            a[2 * m] = a[2 * m] + tr;
            a[2 * m + 1] = a[2 * m + 1] + ti;
        }
    }
}

#if defined(QUORVANE_FFT_X86)

namespace {

// t of one butterfly in its low two floats: b holds the point in its low two floats.
inline __m128 ProductSse2(__m128 b, const double* twr, const double* twi)
{
    const __m128d bd = _mm_cvtps_pd(b);
    return _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(_mm_loadu_pd(twr), bd),
                                   _mm_mul_pd(_mm_loadu_pd(twi), _mm_shuffle_pd(bd, bd, 1))));
}

// t of two butterflies from two b points (4 floats), twiddles at twr/twi (4 doubles each).
inline __m128 TwoProductsSse2(__m128 b, const double* twr, const double* twi)
{
    return _mm_movelh_ps(ProductSse2(b, twr, twi), ProductSse2(_mm_movehl_ps(b, b), twr + 2, twi + 2));
}

inline __m128 LoadPoint(const float* p)
{
    return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

inline void StorePoint(float* p, __m128 v)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(v));
}

} // namespace

void StageSse2(float* data, size_t spans, size_t h, size_t mCount, const double* twr, const double* twi)
{
    for (size_t s = 0; s < spans; ++s) {
        float* a = data + 4 * h * s;
        float* b = a + 2 * h;
        size_t m = 0;
        for (; m + 2 <= mCount; m += 2) {
            const __m128 t = TwoProductsSse2(_mm_loadu_ps(b + 2 * m), twr + 2 * m, twi + 2 * m);
            const __m128 av = _mm_loadu_ps(a + 2 * m);
            _mm_storeu_ps(b + 2 * m, _mm_sub_ps(av, t));
            _mm_storeu_ps(a + 2 * m, _mm_add_ps(av, t));
        }
        for (; m < mCount; ++m) {
            const __m128 t = ProductSse2(LoadPoint(b + 2 * m), twr + 2 * m, twi + 2 * m);
            const __m128 av = LoadPoint(a + 2 * m);
            StorePoint(b + 2 * m, _mm_sub_ps(av, t));
            StorePoint(a + 2 * m, _mm_add_ps(av, t));
        }
    }
}

// Half-span 1: a and b are neighbours, so two spans are gathered into one register.
void StageSse2HalfSpan1(float* data, size_t spans, size_t h, size_t mCount, const double* twr, const double* twi)
{
    const double twr2[4] = {twr[0], twr[1], twr[0], twr[1]};
    const double twi2[4] = {twi[0], twi[1], twi[0], twi[1]};
    size_t s = 0;
    for (; s + 2 <= spans; s += 2) {
        float* p = data + 4 * s;
        const __m128 x = _mm_loadu_ps(p);     // a0 b0
        const __m128 y = _mm_loadu_ps(p + 4); // a1 b1
        const __m128 av = _mm_movelh_ps(x, y);
        const __m128 t = TwoProductsSse2(_mm_movehl_ps(y, x), twr2, twi2);
        const __m128 sum = _mm_add_ps(av, t);
        const __m128 difference = _mm_sub_ps(av, t);
        _mm_storeu_ps(p, _mm_movelh_ps(sum, difference));
        _mm_storeu_ps(p + 4, _mm_movehl_ps(difference, sum));
    }
    if (s < spans)
        StageSse2(data + 4 * s, spans - s, h, mCount, twr, twi);
}

namespace {

// t of two butterflies: b holds two points, twr/twi their expanded twiddles.
__attribute__((target("avx"))) inline __m128 ProductsAvx(__m128 b, __m256d twr, __m256d twi)
{
    const __m256d bd = _mm256_cvtps_pd(b);
    return _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(twr, bd), _mm256_mul_pd(twi, _mm256_permute_pd(bd, 0x5))));
}

__attribute__((target("avx"))) inline __m256d Broadcast(const double* pair)
{
    return _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(pair));
}

} // namespace

__attribute__((target("avx"))) void StageAvx(float* data, size_t spans, size_t h, size_t mCount,
                                             const double* twr, const double* twi)
{
    for (size_t s = 0; s < spans; ++s) {
        float* a = data + 4 * h * s;
        float* b = a + 2 * h;
        for (size_t m = 0; m < mCount; m += 2) {
            const __m128 t = ProductsAvx(_mm_loadu_ps(b + 2 * m), _mm256_loadu_pd(twr + 2 * m),
                                         _mm256_loadu_pd(twi + 2 * m));
            const __m128 av = _mm_loadu_ps(a + 2 * m);
            _mm_storeu_ps(b + 2 * m, _mm_sub_ps(av, t));
            _mm_storeu_ps(a + 2 * m, _mm_add_ps(av, t));
        }
    }
}

// Half-spans 1 and 2 in one pass, two groups of four points at a time. In units of points:
// x = g0[0..3], y = g1[0..3]; the first stage pairs the even with the odd points of each
// group, the second the low with the high halves of the results.
__attribute__((target("avx"))) void StagesAvxHalfSpans1And2(float* data, size_t groups, const double* twiddles1,
                                                            const double* twiddles2)
{
    const __m256d wr1 = Broadcast(twiddles1);
    const __m256d wi1 = Broadcast(twiddles1 + 2);
    const __m256d wr2Low = Broadcast(twiddles2);      // offset 0
    const __m256d wi2Low = Broadcast(twiddles2 + 4);
    const __m256d wr2High = Broadcast(twiddles2 + 2); // offset 1
    const __m256d wi2High = Broadcast(twiddles2 + 6);
    for (size_t g = 0; g + 2 <= groups; g += 2) {
        float* p = data + 8 * g;
        const __m256d x = _mm256_loadu_pd(reinterpret_cast<const double*>(p));
        const __m256d y = _mm256_loadu_pd(reinterpret_cast<const double*>(p + 8));
        const __m256 even = _mm256_castpd_ps(_mm256_unpacklo_pd(x, y)); // g0p0 g1p0 g0p2 g1p2
        const __m256 odd = _mm256_castpd_ps(_mm256_unpackhi_pd(x, y));  // g0p1 g1p1 g0p3 g1p3
        const __m256 t1 = _mm256_setr_m128(ProductsAvx(_mm256_castps256_ps128(odd), wr1, wi1),
                                           ProductsAvx(_mm256_extractf128_ps(odd, 1), wr1, wi1));
        const __m256 sum1 = _mm256_add_ps(even, t1);
        const __m256 difference1 = _mm256_sub_ps(even, t1);
        const __m256 a2 = _mm256_permute2f128_ps(sum1, difference1, 0x20); // g0p0 g1p0 g0p1 g1p1
        const __m256 b2 = _mm256_permute2f128_ps(sum1, difference1, 0x31); // g0p2 g1p2 g0p3 g1p3
        const __m256 t2 = _mm256_setr_m128(ProductsAvx(_mm256_castps256_ps128(b2), wr2Low, wi2Low),
                                           ProductsAvx(_mm256_extractf128_ps(b2, 1), wr2High, wi2High));
        const __m256 sum2 = _mm256_add_ps(a2, t2);
        const __m256 difference2 = _mm256_sub_ps(a2, t2);
        const __m256d low = _mm256_castps_pd(_mm256_permute2f128_ps(sum2, difference2, 0x20));  // p0 p0 p2 p2
        const __m256d high = _mm256_castps_pd(_mm256_permute2f128_ps(sum2, difference2, 0x31)); // p1 p1 p3 p3
        _mm256_storeu_pd(reinterpret_cast<double*>(p), _mm256_unpacklo_pd(low, high));
        _mm256_storeu_pd(reinterpret_cast<double*>(p + 8), _mm256_unpackhi_pd(low, high));
    }
    if (groups % 2 != 0) {
        float* last = data + 8 * (groups - 1);
        StageSse2(last, 2, 1, 1, twiddles1, twiddles1 + 2);
        StageSse2(last, 1, 2, 2, twiddles2, twiddles2 + 4);
    }
}

namespace {

// t of four butterflies: b holds four points, twr/twi their expanded twiddles.
__attribute__((target("avx512f"))) inline __m256 ProductsAvx512(__m256 b, __m512d twr, __m512d twi)
{
    const __m512d bd = _mm512_cvtps_pd(b);
    const __m512d products =
        _mm512_add_pd(_mm512_mul_pd(twr, bd), _mm512_mul_pd(twi, _mm512_permute_pd(bd, 0x55)));
    return _mm512_cvtpd_ps(products);
}

// t of eight butterflies, the low four points with one twiddle set, the high four with another.
__attribute__((target("avx512f"))) inline __m512d ProductsAvx512(__m512d b, __m512d wrLow, __m512d wiLow,
                                                                 __m512d wrHigh, __m512d wiHigh)
{
    const __m256 low = ProductsAvx512(_mm512_castps512_ps256(_mm512_castpd_ps(b)), wrLow, wiLow);
    const __m256 high = ProductsAvx512(_mm256_castpd_ps(_mm512_extractf64x4_pd(b, 1)), wrHigh, wiHigh);
    return _mm512_insertf64x4(_mm512_zextpd256_pd512(_mm256_castps_pd(low)), _mm256_castps_pd(high), 1);
}

// One twiddle (an expanded pair) in all four complex lanes.
__attribute__((target("avx512f"))) inline __m512d Broadcast4(const double* pair)
{
    return _mm512_broadcast_f64x4(_mm256_broadcast_pd(reinterpret_cast<const __m128d*>(pair)));
}

} // namespace

// Half-spans 1 and 2 in one pass, four groups of four points at a time. Lanes hold points:
// x = g0[0..3] g1[0..3], y = g2[0..3] g3[0..3]. The first stage works on the points 0 and 2
// of all groups against the points 1 and 3; its results, split in halves, are the pairs of
// the second stage, whose upper operands are the points 2 (offset 0) and 3 (offset 1).
__attribute__((target("avx512f"))) void StagesAvx512HalfSpans1And2(float* data, size_t groups,
                                                                   const double* twiddles1, const double* twiddles2)
{
    if (groups % 4 != 0) {
        StagesAvxHalfSpans1And2(data, groups, twiddles1, twiddles2);
        return;
    }
    const __m512d wr1 = Broadcast4(twiddles1);
    const __m512d wi1 = Broadcast4(twiddles1 + 2);
    const __m512d wr2Offset0 = Broadcast4(twiddles2);
    const __m512d wi2Offset0 = Broadcast4(twiddles2 + 4);
    const __m512d wr2Offset1 = Broadcast4(twiddles2 + 2);
    const __m512d wi2Offset1 = Broadcast4(twiddles2 + 6);
    const __m512i gatherEven = _mm512_setr_epi64(0, 4, 8, 12, 2, 6, 10, 14); // p0 of g0..g3, p2 of g0..g3
    const __m512i gatherOdd = _mm512_setr_epi64(1, 5, 9, 13, 3, 7, 11, 15);  // p1 ..., p3 ...
    const __m512i scatterLow = _mm512_setr_epi64(0, 4, 8, 12, 1, 5, 9, 13);  // g0 p0..p3, g1 p0..p3
    const __m512i scatterHigh = _mm512_setr_epi64(2, 6, 10, 14, 3, 7, 11, 15);
    for (size_t g = 0; g < groups; g += 4) {
        double* p = reinterpret_cast<double*>(data + 8 * g);
        const __m512d x = _mm512_loadu_pd(p);
        const __m512d y = _mm512_loadu_pd(p + 8);
        const __m512 even = _mm512_castpd_ps(_mm512_permutex2var_pd(x, gatherEven, y));
        const __m512 t1 = _mm512_castpd_ps(
            ProductsAvx512(_mm512_permutex2var_pd(x, gatherOdd, y), wr1, wi1, wr1, wi1));
        const __m512d sum1 = _mm512_castps_pd(_mm512_add_ps(even, t1));        // p0 x4, p2 x4
        const __m512d difference1 = _mm512_castps_pd(_mm512_sub_ps(even, t1)); // p1 x4, p3 x4
        const __m512 a2 = _mm512_castpd_ps(_mm512_shuffle_f64x2(sum1, difference1, 0x44)); // p0 x4, p1 x4
        const __m512d b2 = _mm512_shuffle_f64x2(sum1, difference1, 0xee);                  // p2 x4, p3 x4
        const __m512 t2 = _mm512_castpd_ps(ProductsAvx512(b2, wr2Offset0, wi2Offset0, wr2Offset1, wi2Offset1));
        const __m512d sum2 = _mm512_castps_pd(_mm512_add_ps(a2, t2));
        const __m512d difference2 = _mm512_castps_pd(_mm512_sub_ps(a2, t2));
        _mm512_storeu_pd(p, _mm512_permutex2var_pd(sum2, scatterLow, difference2));
        _mm512_storeu_pd(p + 8, _mm512_permutex2var_pd(sum2, scatterHigh, difference2));
    }
}

__attribute__((target("avx512f"))) void StageAvx512(float* data, size_t spans, size_t h, size_t mCount,
                                                    const double* twr, const double* twi)
{
    for (size_t s = 0; s < spans; ++s) {
        float* a = data + 4 * h * s;
        float* b = a + 2 * h;
        for (size_t m = 0; m < mCount; m += 4) {
            const __m256 t = ProductsAvx512(_mm256_loadu_ps(b + 2 * m), _mm512_loadu_pd(twr + 2 * m),
                                            _mm512_loadu_pd(twi + 2 * m));
            const __m256 av = _mm256_loadu_ps(a + 2 * m);
            _mm256_storeu_ps(b + 2 * m, _mm256_sub_ps(av, t));
            _mm256_storeu_ps(a + 2 * m, _mm256_add_ps(av, t));
        }
    }
}

#endif

} // namespace fft_detail
