// The gains with which the line spectra, drawn over a notched spectrum, get back the power
// the notch mask took from their neighbourhoods.
#include "spectral/ChannelSpectra.h"
#include "samples/Allocation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

std::unique_ptr<float[]> ChannelSpectra::NotchCompensation(int count) const
{
    const size_t size = static_cast<size_t>(std::max(count, 0));
    std::unique_ptr<float[]> gains = TryAllocateUncleared<float>(size, "notch compensation gains");
    if (!gains)
        return nullptr;
    std::fill_n(gains.get(), size, 1.0f);
    if (!m_displayMask || count <= 0 || count >= m_fftLength)
        return gains;

    const int64_t n = m_fftLength;
    const int64_t ratio = n / count;
    const int64_t half = static_cast<int64_t>(static_cast<double>(ratio) * 2.2);
    std::unique_ptr<double[]> taper = TryAllocateUncleared<double>(static_cast<size_t>(2 * half + 1), "the notch taper");
    if (!taper)
        return gains;
    double fullEnergy = 0.0;
    for (int64_t k = -half; k <= half; ++k) {
        const double t = 1.0 + std::cos(std::numbers::pi * static_cast<double>(k) / static_cast<double>(half));
        taper[static_cast<size_t>(k + half)] = t;
        fullEnergy += t * t;
    }
    for (int64_t j = 0; j < count; ++j) {
        const int64_t centre = j * ratio;
        double maskedEnergy = 0.0;
        for (int64_t k = -half; k <= half; ++k) {
            const int64_t bin = ((centre + k) % n + n) % n;
            const double kept = taper[static_cast<size_t>(k + half)] * m_displayMask[static_cast<size_t>(bin)];
            maskedEnergy += kept * kept;
        }
        // At or below 0.5 the neighbourhood is (almost) all notched: there is no measured
        // power left to raise, so the point keeps gain 1 rather than an unbounded one.
        if (maskedEnergy > 0.5)
            gains[static_cast<size_t>(j)] = static_cast<float>(std::sqrt(fullEnergy / maskedEnergy));
    }
    return gains;
}
