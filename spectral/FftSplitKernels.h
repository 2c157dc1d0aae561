// The vector transform, written once for every instruction set. Between its first and its
// last stage the points are kept in blocks of 8: the 8 real parts, then the 8 imaginary ones
// ("split" blocks), so that one register holds the same part of 8 points and the butterflies
// need no shuffles. The butterflies themselves are those of StagePortable, lane by lane:
//   tr = float(wr*br - wi*bi), ti = float(wr*bi + wi*br), b = a - t, a = a + t.
//
// `Lanes` supplies a type F8 of 8 floats and Load, Store, Zero, Add, Sub, Mul, Rotate (the
// twiddle product above in double precision, rounded to float), Deinterleave, Interleave and
// Transpose; optionally RotateAt, the same product of parts still in memory. Every file that
// instantiates these templates passes its own Lanes type, so the instantiations of
// differently compiled files never merge; for the same reason nothing in here calls an
// inline function of the standard library.
#pragma once

#include "spectral/FftKernels.h"

namespace fft_detail {

template <class Lanes>
struct SplitTransform {
    using F8 = typename Lanes::F8;

    static constexpr size_t TILE_BITS = BLOCK_BITS;
    static constexpr size_t TILE = BLOCK_POINTS;

    // The butterfly of a against b, both split blocks; wr/wi: 8 twiddles each.
    [[gnu::always_inline]] static void Butterfly(F8& aRe, F8& aIm, F8& bRe, F8& bIm, const double* wr, const double* wi)
    {
        F8 tRe;
        F8 tIm;
        Lanes::Rotate(bRe, bIm, wr, wi, tRe, tIm);
        bRe = Lanes::Sub(aRe, tRe);
        bIm = Lanes::Sub(aIm, tIm);
        aRe = Lanes::Add(aRe, tRe);
        aIm = Lanes::Add(aIm, tIm);
    }

    // The butterfly with the twiddle of offset 0, which the recurrence starts at exactly
    // (1, 0). There the products are 1*b = b and 0*b = +-0 (or NaN), sums with them are exact,
    // and single precision gives the same bits as the double products rounded to float.
    [[gnu::always_inline]] static void UnitButterfly(F8& aRe, F8& aIm, F8& bRe, F8& bIm)
    {
        const F8 zero = Lanes::Zero();
        const F8 tRe = Lanes::Sub(bRe, Lanes::Mul(zero, bIm));
        const F8 tIm = Lanes::Add(bIm, Lanes::Mul(zero, bRe));
        bRe = Lanes::Sub(aRe, tRe);
        bIm = Lanes::Sub(aIm, tIm);
        aRe = Lanes::Add(aRe, tRe);
        aIm = Lanes::Add(aIm, tIm);
    }

    // The twiddle product of the split block b, still in memory.
    [[gnu::always_inline]] static void RotateStored(const float* b, const double* wr, const double* wi, F8& tRe,
                                                    F8& tIm)
    {
        if constexpr (requires { Lanes::RotateAt(b, b + TILE, wr, wi, tRe, tIm); })
            Lanes::RotateAt(b, b + TILE, wr, wi, tRe, tIm); // converts straight from memory
        else
            Lanes::Rotate(Lanes::Load(b), Lanes::Load(b + TILE), wr, wi, tRe, tIm);
    }

    // One stage of half-span h >= 8 on split blocks (FftStageKernel); the last stage of a
    // transform writes interleaved points instead.
    template <bool INTERLEAVED_OUTPUT>
    static void Stage(float* data, size_t spans, size_t h, size_t mCount, const double* wr, const double* wi)
    {
        for (size_t s = 0; s < spans; ++s) {
            float* a = data + 4 * h * s;
            float* b = a + 2 * h;
            for (size_t m = 0; m < mCount; m += TILE) {
                F8 tRe;
                F8 tIm;
                RotateStored(b + 2 * m, wr + m, wi + m, tRe, tIm);
                const F8 aRe = Lanes::Load(a + 2 * m);
                const F8 aIm = Lanes::Load(a + 2 * m + TILE);
                const F8 sumRe = Lanes::Add(aRe, tRe);
                const F8 sumIm = Lanes::Add(aIm, tIm);
                const F8 differenceRe = Lanes::Sub(aRe, tRe);
                const F8 differenceIm = Lanes::Sub(aIm, tIm);
                if constexpr (INTERLEAVED_OUTPUT) {
                    Lanes::Interleave(sumRe, sumIm, a + 2 * m);
                    Lanes::Interleave(differenceRe, differenceIm, b + 2 * m);
                } else {
                    Lanes::Store(a + 2 * m, sumRe);
                    Lanes::Store(a + 2 * m + TILE, sumIm);
                    Lanes::Store(b + 2 * m, differenceRe);
                    Lanes::Store(b + 2 * m + TILE, differenceIm);
                }
            }
        }
    }

    // The 8 rows of an 8 x 8 tile of points (rows `rowStride` points apart), as split parts:
    // lane c of re[r]/im[r] is the point in column c of row r; both parts multiplied by the
    // tile's window values if there is a window.
    [[gnu::always_inline]] static void LoadTile(const float* tile, const float* window, size_t rowStride,
                                                F8 (&re)[TILE], F8 (&im)[TILE])
    {
        for (size_t r = 0; r < TILE; ++r) {
            Lanes::Deinterleave(tile + 2 * r * rowStride, re[r], im[r]);
            if (window) {
                const F8 w = Lanes::Load(window + r * rowStride);
                re[r] = Lanes::Mul(re[r], w);
                im[r] = Lanes::Mul(im[r], w);
            }
        }
    }

    // The butterflies of half-span H (1, 2 or 4) from point L on, across whole rows: written
    // out at compile time, so that the rows stay in registers.
    template <size_t H, size_t L = 0>
    [[gnu::always_inline]] static void TileStage(F8 (&re)[TILE], F8 (&im)[TILE], const FirstTwiddles& twiddles)
    {
        if constexpr (L < TILE) {
            constexpr size_t m = L & (H - 1);
            if constexpr ((L & H) != 0) {
                // L is the lower point of an earlier butterfly
            } else if constexpr (m == 0) {
                UnitButterfly(re[L], im[L], re[L + H], im[L + H]);
            } else {
                constexpr size_t entry = H - 1 + m; // the tables of half-spans 1, 2, 4 in a row
                Butterfly(re[L], im[L], re[L + H], im[L + H], twiddles.wr[entry], twiddles.wi[entry]);
            }
            TileStage<H, L + 1>(re, im, twiddles);
        }
    }

    // Half-spans 1, 2 and 4 on the tile read from the bit-reversed position of `out`, then the
    // tile written to `out` as split blocks. Input row r holds, across its columns c, point
    // rev(r) of the 8 output rows rev(c): each butterfly works on whole rows, and one
    // transposition turns the columns into the output rows.
    [[gnu::always_inline]] static void FinishTile(const F8 (&re)[TILE], const F8 (&im)[TILE], float* out,
                                                  size_t rowStride, const FirstTwiddles& twiddles)
    {
        F8 pointRe[TILE];
        F8 pointIm[TILE];
        for (size_t l = 0; l < TILE; ++l) {
            pointRe[l] = re[BLOCK_REVERSAL[l]];
            pointIm[l] = im[BLOCK_REVERSAL[l]];
        }
        TileStage<1>(pointRe, pointIm, twiddles);
        TileStage<2>(pointRe, pointIm, twiddles);
        TileStage<4>(pointRe, pointIm, twiddles);
        Lanes::Transpose(pointRe);
        Lanes::Transpose(pointIm);
        for (size_t c = 0; c < TILE; ++c) {
            float* row = out + 2 * BLOCK_REVERSAL[c] * rowStride;
            Lanes::Store(row, pointRe[c]);
            Lanes::Store(row + TILE, pointIm[c]);
        }
    }

    // Window (if not null), bit reversal and half-spans 1, 2 and 4 of n >= 64 interleaved
    // points, leaving split blocks. Index = [high | middle | low] (3, bits - 6 and 3 bits); the
    // tile of one middle value goes to the tile of the reversed middle and back, both read
    // before either is written.
    static void FirstStages(float* data, size_t n, size_t bits, const float* window, const FirstTwiddles& twiddles)
    {
        const size_t middleBits = bits - 2 * TILE_BITS;
        const size_t rowStride = n >> TILE_BITS;
        for (size_t middle = 0; middle < (size_t{1} << middleBits); ++middle) {
            size_t reversedMiddle = 0;
            for (size_t bit = 0; bit < middleBits; ++bit)
                reversedMiddle |= ((middle >> bit) & 1) << (middleBits - 1 - bit);
            if (reversedMiddle < middle)
                continue; // done with its partner
            const size_t tileStart = middle << TILE_BITS;
            const size_t partnerStart = reversedMiddle << TILE_BITS;
            float* tile = data + 2 * tileStart;
            float* partner = data + 2 * partnerStart;
            F8 re[TILE];
            F8 im[TILE];
            LoadTile(partner, window ? window + partnerStart : nullptr, rowStride, re, im);
            if (partner == tile) {
                FinishTile(re, im, tile, rowStride, twiddles);
                continue;
            }
            F8 partnerRe[TILE];
            F8 partnerIm[TILE];
            LoadTile(tile, window ? window + tileStart : nullptr, rowStride, partnerRe, partnerIm);
            FinishTile(re, im, tile, rowStride, twiddles);
            FinishTile(partnerRe, partnerIm, partner, rowStride, twiddles);
        }
    }

    static constexpr SplitKernels KERNELS = {FirstStages, Stage<false>, Stage<true>};
};

} // namespace fft_detail
