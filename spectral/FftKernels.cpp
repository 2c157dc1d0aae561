// The plain butterfly, the definition of the transform's arithmetic. Each butterfly is, in
// this order and these precisions:
//   tr = float(wr*br - wi*bi), ti = float(wr*bi + wi*br)   (double products of float inputs)
//   b = a - t, a = a + t                                     (single precision)
// This file, like every kernel, is compiled without floating-point contraction, which would
// fuse a multiply and an add and change the rounding.
#include "spectral/FftKernels.h"

namespace fft_detail {

void StagePortable(float* data, size_t spans, size_t h, size_t mCount, const double* wr, const double* wi)
{
    for (size_t s = 0; s < spans; ++s) {
        float* a = data + 4 * h * s;
        float* b = a + 2 * h;
        for (size_t m = 0; m < mCount; ++m) {
            const double br = b[2 * m];
            const double bi = b[2 * m + 1];
            const float tr = static_cast<float>(wr[m] * br - wi[m] * bi);
            const float ti = static_cast<float>(wr[m] * bi + wi[m] * br);
            b[2 * m] = a[2 * m] - tr;
            b[2 * m + 1] = a[2 * m + 1] - ti;
            a[2 * m] = a[2 * m] + tr;
            a[2 * m + 1] = a[2 * m + 1] + ti;
        }
    }
}

} // namespace fft_detail
