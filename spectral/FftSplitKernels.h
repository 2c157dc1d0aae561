// The vector transform, written once for every instruction set. Between its first and its
// last pass the points are kept in blocks of 8: the 8 real parts, then the 8 imaginary ones
// ("split" blocks), so that one register holds the same part of 8 points and the butterflies
// need no shuffles. The butterflies themselves are those of StagePortable, lane by lane:
//   tr = float(wr*br - wi*bi), ti = float(wr*bi + wi*br), b = a - t, a = a + t.
//
// `Lanes` supplies a type F8 of 8 floats and Load, Store, Add, Sub, Rotate (the twiddle
// product above in double precision, rounded to float), Deinterleave, Interleave and
// Transpose. Every file that instantiates these templates passes its own Lanes type, so the
// instantiations of differently compiled files never merge; for the same reason nothing in
// here calls an inline function of the standard library.
#pragma once

#include "spectral/FftKernels.h"

namespace fft_detail {

template <class Lanes>
struct SplitTransform {
    using F8 = typename Lanes::F8;

    static constexpr size_t TILE_BITS = 3;
    static constexpr size_t TILE = 8;
    static constexpr size_t REVERSED3[TILE] = {0, 4, 2, 6, 1, 5, 3, 7};

    // The butterfly of a against b, both split blocks; wr/wi: 8 twiddles each.
    static void Butterfly(F8& aRe, F8& aIm, F8& bRe, F8& bIm, const double* wr, const double* wi)
    {
        F8 tRe;
        F8 tIm;
        Lanes::Rotate(bRe, bIm, wr, wi, tRe, tIm);
        bRe = Lanes::Sub(aRe, tRe);
        bIm = Lanes::Sub(aIm, tIm);
        aRe = Lanes::Add(aRe, tRe);
        aIm = Lanes::Add(aIm, tIm);
    }

    // One stage of half-span h >= 8 on split blocks (FftStageKernel).
    static void Stage(float* data, size_t spans, size_t h, size_t mCount, const double* wr, const double* wi)
    {
        for (size_t s = 0; s < spans; ++s) {
            float* a = data + 4 * h * s;
            float* b = a + 2 * h;
            for (size_t m = 0; m < mCount; m += TILE) {
                F8 aRe = Lanes::Load(a + 2 * m);
                F8 aIm = Lanes::Load(a + 2 * m + TILE);
                F8 bRe = Lanes::Load(b + 2 * m);
                F8 bIm = Lanes::Load(b + 2 * m + TILE);
                Butterfly(aRe, aIm, bRe, bIm, wr + m, wi + m);
                Lanes::Store(a + 2 * m, aRe);
                Lanes::Store(a + 2 * m + TILE, aIm);
                Lanes::Store(b + 2 * m, bRe);
                Lanes::Store(b + 2 * m + TILE, bIm);
            }
        }
    }

    // The 8 rows of an 8 x 8 tile of points (rows `rowStride` points apart), as split parts:
    // lane c of re[r]/im[r] is the point in column c of row r.
    static void LoadTile(const float* tile, size_t rowStride, F8 re[TILE], F8 im[TILE])
    {
        for (size_t r = 0; r < TILE; ++r)
            Lanes::Deinterleave(tile + 2 * r * rowStride, re[r], im[r]);
    }

    // Half-spans 1, 2 and 4 on the tile read from the bit-reversed position of `out`, then the
    // tile written to `out` as split blocks. Input row r holds, across its columns c, point
    // rev(r) of the 8 output rows rev(c): each butterfly works on whole rows, and one
    // transposition turns the columns into the output rows.
    static void FinishTile(F8 re[TILE], F8 im[TILE], float* out, size_t rowStride, const FirstTwiddles& twiddles)
    {
        F8 pointRe[TILE];
        F8 pointIm[TILE];
        for (size_t l = 0; l < TILE; ++l) {
            pointRe[l] = re[REVERSED3[l]];
            pointIm[l] = im[REVERSED3[l]];
        }
        size_t table = 0;
        for (size_t h = 1; h < TILE; table += h, h *= 2) {
            for (size_t l = 0; l < TILE; ++l) {
                if ((l & h) != 0)
                    continue;
                const size_t m = l & (h - 1);
                Butterfly(pointRe[l], pointIm[l], pointRe[l + h], pointIm[l + h], twiddles.wr[table + m],
                          twiddles.wi[table + m]);
            }
        }
        Lanes::Transpose(pointRe);
        Lanes::Transpose(pointIm);
        for (size_t c = 0; c < TILE; ++c) {
            float* row = out + 2 * REVERSED3[c] * rowStride;
            Lanes::Store(row, pointRe[c]);
            Lanes::Store(row + TILE, pointIm[c]);
        }
    }

    // Bit reversal and half-spans 1, 2 and 4 of n >= 64 interleaved points, leaving split
    // blocks. Index = [high | middle | low] (3, bits - 6 and 3 bits); the tile of one middle
    // value goes to the tile of the reversed middle and back, both read before either is written.
    static void FirstStages(float* data, size_t n, size_t bits, const FirstTwiddles& twiddles)
    {
        const size_t middleBits = bits - 2 * TILE_BITS;
        const size_t rowStride = n >> TILE_BITS;
        for (size_t middle = 0; middle < (size_t{1} << middleBits); ++middle) {
            size_t reversedMiddle = 0;
            for (size_t bit = 0; bit < middleBits; ++bit)
                reversedMiddle |= ((middle >> bit) & 1) << (middleBits - 1 - bit);
            if (reversedMiddle < middle)
                continue; // done with its partner
            float* tile = data + 2 * (middle << TILE_BITS);
            float* partner = data + 2 * (reversedMiddle << TILE_BITS);
            F8 re[TILE];
            F8 im[TILE];
            LoadTile(partner, rowStride, re, im);
            if (partner == tile) {
                FinishTile(re, im, tile, rowStride, twiddles);
                continue;
            }
            F8 partnerRe[TILE];
            F8 partnerIm[TILE];
            LoadTile(tile, rowStride, partnerRe, partnerIm);
            FinishTile(re, im, tile, rowStride, twiddles);
            FinishTile(partnerRe, partnerIm, partner, rowStride, twiddles);
        }
    }

    // Split blocks back to interleaved points.
    static void Interleave(float* data, size_t n)
    {
        for (size_t k = 0; k < n; k += TILE)
            Lanes::Interleave(Lanes::Load(data + 2 * k), Lanes::Load(data + 2 * k + TILE), data + 2 * k);
    }

    static constexpr SplitKernels KERNELS = {FirstStages, Stage, Interleave};
};

} // namespace fft_detail
