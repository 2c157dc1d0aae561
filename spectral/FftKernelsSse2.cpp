// The SSE2 transform, the baseline of every x86-64 processor: eight lanes are two
// registers of four floats, each twiddle product four registers of two doubles.
#include "spectral/FftSplitKernels.h"

#include <emmintrin.h>

namespace fft_detail {
namespace {

// Provides the 8-lane operations for SplitTransform with plain SSE2: each F8 is two registers of
// four floats, and Load, Store, Add, Sub and Mul work on both halves independently.
struct Sse2Lanes {
    struct F8 {
        __m128 low;  // lanes 0..3
        __m128 high; // lanes 4..7
    };

    static F8 Load(const float* p) { return {_mm_loadu_ps(p), _mm_loadu_ps(p + 4)}; }
    static void Store(float* p, F8 v)
    {
        _mm_storeu_ps(p, v.low);
        _mm_storeu_ps(p + 4, v.high);
    }
    static F8 Add(F8 a, F8 b) { return {_mm_add_ps(a.low, b.low), _mm_add_ps(a.high, b.high)}; }
    static F8 Sub(F8 a, F8 b) { return {_mm_sub_ps(a.low, b.low), _mm_sub_ps(a.high, b.high)}; }
    static F8 Mul(F8 a, F8 b) { return {_mm_mul_ps(a.low, b.low), _mm_mul_ps(a.high, b.high)}; }
    static F8 Zero() { return {_mm_setzero_ps(), _mm_setzero_ps()}; }

    // float(w1*first -/+ w2*second) of two lanes, in the low half.
    static __m128 Pair(__m128d first, __m128d second, const double* w1, const double* w2, bool difference)
    {
        // Both products and their difference or sum stay in double, and cvtpd_ps rounds once, as
        // StagePortable does with float(wr*br - wi*bi).
        const __m128d p1 = _mm_mul_pd(_mm_loadu_pd(w1), first);
        const __m128d p2 = _mm_mul_pd(_mm_loadu_pd(w2), second);
        return _mm_cvtpd_ps(difference ? _mm_sub_pd(p1, p2) : _mm_add_pd(p1, p2));
    }

    // The same of four lanes.
    static __m128 Quarter(__m128 first, __m128 second, const double* w1, const double* w2, bool difference)
    {
        const __m128 low = Pair(_mm_cvtps_pd(first), _mm_cvtps_pd(second), w1, w2, difference);
        // movehl_ps brings lanes 2 and 3 down so that they can be widened, and their twiddles
        // start two doubles further on.
        const __m128 high = Pair(_mm_cvtps_pd(_mm_movehl_ps(first, first)), _mm_cvtps_pd(_mm_movehl_ps(second, second)),
                                 w1 + 2, w2 + 2, difference);
        // Each Pair result holds its two floats in the low half, so movelh_ps joins them as lanes
        // 0, 1 (from low) and 2, 3 (from high).
        return _mm_movelh_ps(low, high);
    }

    static void Rotate(F8 br, F8 bi, const double* wr, const double* wi, F8& tr, F8& ti)
    {
        tr = {Quarter(br.low, bi.low, wr, wi, true), Quarter(br.high, bi.high, wr + 4, wi + 4, true)};
        // Passing (bi, br) with a sum gives wr*bi + wi*br, the same operand order as the plain
        // butterfly, so ti agrees to the bit.
        ti = {Quarter(bi.low, br.low, wr, wi, false), Quarter(bi.high, br.high, wr + 4, wi + 4, false)};
    }

    // Rotate of parts in memory, converted two lanes at a time straight from there.
    static void RotateAt(const float* br, const float* bi, const double* wr, const double* wi, F8& tr, F8& ti)
    {
        __m128 re[4];
        __m128 im[4];
        for (int pair = 0; pair < 4; ++pair) {
            const __m128d brPair = _mm_cvtps_pd(LoadPair(br + 2 * pair));
            const __m128d biPair = _mm_cvtps_pd(LoadPair(bi + 2 * pair));
            re[pair] = Pair(brPair, biPair, wr + 2 * pair, wi + 2 * pair, true);
            im[pair] = Pair(biPair, brPair, wr + 2 * pair, wi + 2 * pair, false);
        }
        tr = {_mm_movelh_ps(re[0], re[1]), _mm_movelh_ps(re[2], re[3])};
        ti = {_mm_movelh_ps(im[0], im[1]), _mm_movelh_ps(im[2], im[3])};
    }

    static __m128 LoadPair(const float* p)
    {
        // Reads 8 bytes, two floats, and zeroes the upper half, so nothing past the pair is read.
        return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    }

    static void Deinterleave(const float* p, F8& re, F8& im)
    {
        __m128 points[4];
        for (int i = 0; i < 4; ++i)
            points[i] = _mm_loadu_ps(p + 4 * i); // two points each
        // Each register holds two interleaved points (re, im, re, im). Mask 0x88 takes elements 0
        // and 2 of both registers, which are the real parts, and 0xdd takes elements 1 and 3, the
        // imaginary parts.
        re = {_mm_shuffle_ps(points[0], points[1], 0x88), _mm_shuffle_ps(points[2], points[3], 0x88)};
        im = {_mm_shuffle_ps(points[0], points[1], 0xdd), _mm_shuffle_ps(points[2], points[3], 0xdd)};
    }

    static void Interleave(F8 re, F8 im, float* p)
    {
        // unpacklo pairs lanes 0 and 1 into points 0 and 1 and unpackhi pairs lanes 2 and 3, which
        // undoes Deinterleave.
        _mm_storeu_ps(p, _mm_unpacklo_ps(re.low, im.low));
        _mm_storeu_ps(p + 4, _mm_unpackhi_ps(re.low, im.low));
        _mm_storeu_ps(p + 8, _mm_unpacklo_ps(re.high, im.high));
        _mm_storeu_ps(p + 12, _mm_unpackhi_ps(re.high, im.high));
    }

    // The four 4 x 4 quarters transposed; the off-diagonal ones also trade places.
    static void Transpose(F8 rows[8])
    {
        __m128 quarter[2][2][4]; // [row half][column half][row]
        for (int r = 0; r < 8; ++r) {
            quarter[r / 4][0][r % 4] = rows[r].low;
            quarter[r / 4][1][r % 4] = rows[r].high;
        }
        for (auto& rowHalf : quarter)
            for (auto& q : rowHalf)
                _MM_TRANSPOSE4_PS(q[0], q[1], q[2], q[3]);
        // For example, the element at row 5, column 2 sits in quarter[1][0] at row 1, column 2.
        // The transpose moves it to row 2, column 1, and this loop then places it in the high half
        // of row 2, at column 5.
        for (int r = 0; r < 8; ++r)
            rows[r] = {quarter[0][r / 4][r % 4], quarter[1][r / 4][r % 4]};
    }
};

} // namespace

constinit const SplitKernels SPLIT_KERNELS_SSE2 = SplitTransform<Sse2Lanes>::KERNELS;

} // namespace fft_detail
