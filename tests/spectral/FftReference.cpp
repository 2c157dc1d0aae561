/*
 * Radix-2 transform of n interleaved complex floats in place, unscaled and with the e^(-i) forward
 * sign. An optional real window first scales both parts of each point. The points are then put in
 * bit-reversed order, and each stage combines pairs h apart using twiddles advanced by a
 * double-precision recurrence, with each product rounded to float.
 */
#include "FftReference.h"

#include <cmath>
#include <numbers>
#include <utility>

void ReferenceFft(float* data, size_t n, const float* window)
{
    if (window && n != 0) {
        for (size_t k = 0; k < n; ++k) {
            data[2 * k] *= window[k];
            data[2 * k + 1] *= window[k];
        }
    }
    // j is i with its bits reversed, advanced by adding one at the top bit and carrying downwards.
    for (size_t i = 0, j = 0; i < n; ++i) {
        if (i < j) {
            std::swap(data[2 * i], data[2 * j]);
            std::swap(data[2 * i + 1], data[2 * j + 1]);
        }
        size_t bit = n >> 1;
        while (bit != 0 && (j & bit) != 0) {
            j ^= bit;
            bit >>= 1;
        }
        j |= bit;
    }
    for (size_t h = 1; h < n; h *= 2) {
        const double theta = -2.0 * std::numbers::pi / static_cast<double>(2 * h);
        const double halfSine = std::sin(theta / 2);
        // This is cos(theta) - 1 written as -2 sin^2(theta/2), which keeps precision for small
        // angles.
        const double wpr = -2.0 * halfSine * halfSine;
        const double wpi = std::sin(theta);
        double wr = 1.0;
        double wi = 0.0;
        for (size_t m = 0; m < h; ++m) {
            for (size_t s = 0; s < n; s += 2 * h) {
                const size_t a = s + m;
                const size_t b = a + h;
                const float tr = static_cast<float>(wr * static_cast<double>(data[2 * b]) - wi * static_cast<double>(data[2 * b + 1]));
                const float ti = static_cast<float>(wr * static_cast<double>(data[2 * b + 1]) + wi * static_cast<double>(data[2 * b]));
                data[2 * b] = data[2 * a] - tr;
                data[2 * b + 1] = data[2 * a + 1] - ti;
                data[2 * a] = data[2 * a] + tr;
                data[2 * a + 1] = data[2 * a + 1] + ti;
            }
            const double oldWr = wr;
            // Multiplies the twiddle by e^(i theta) using that pair.
            wr = wr + (wr * wpr - wi * wpi);
            wi = wi + (wi * wpr + oldWr * wpi);
        }
    }
}
