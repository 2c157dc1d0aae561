#include "symbol/DetectionLimit.h"

#include "symbol/PlateauHarmonics.h"
#include "symbol/Sinc.h"

#include <cmath>

namespace {

constexpr int MIN_STRETCHES = 4;
constexpr unsigned int MIN_BINS = 8;
// The plateau's edge ramp, bins: the medium edge the detection's first look uses.
constexpr double EDGE = 1.0;

} // namespace

double DetectablePlateauHeight(const SegmentFolds& folds, double plateauWidth, double threshold)
{
    if (folds.m_count < MIN_STRETCHES || folds.m_bins < MIN_BINS || !(plateauWidth > 0) || !(threshold > 0) ||
        folds.m_folds.size() != static_cast<size_t>(folds.m_count) * folds.m_bins)
        return 0.0;
    const plateau::Spectra s = plateau::MakeSpectra(folds);
    if (s.m_harmonics < 2)
        return 0.0;
    const std::vector<double> noise = plateau::Fluctuation(s, 0.0);
    const std::vector<bool> lines = plateau::Lines(s);
    // A plateau of height h in every stretch has harmonics h b_m there; matched with the
    // weights b_m / n_m its mean comes out at h sqrt(2 K sum b_m^2 / n_m) standard deviations
    // (K stretches, n_m the fluctuation of harmonic m in one stretch, complex).
    double energy = 0.0;
    for (int m = 1; m <= s.m_harmonics; ++m) {
        const double omega = s.Omega(m);
        const double b = plateauWidth * Sinc(omega * plateauWidth / 2) * Sinc(omega / 2) * Sinc(omega * EDGE / 2);
        const double n = noise[static_cast<size_t>(m - 1)];
        if (n > 0 && !lines[static_cast<size_t>(m - 1)])
            energy += b * b / n;
    }
    const double perHeight = std::sqrt(2 * s.m_count * energy);
    return perHeight > 0 && std::isfinite(perHeight) ? threshold / perHeight : 0.0;
}
