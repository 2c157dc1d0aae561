// The folds of a plateau search read as harmonics around the fold, and the match of a
// plateau template against them: what PlateauDrift's search is built from.
#pragma once

#include "platform/WorkerPool.h"
#include "spectral/Fft.h"
#include "symbol/PlateauDrift.h"

#include <algorithm>
#include <complex>
#include <numbers>
#include <vector>

namespace plateau {

using Complex = std::complex<double>;

// Runs of drifts per worker thread where the drifts are judged one by one: enough to even
// out the threads' pace.
constexpr size_t RUNS_PER_THREAD = 4;

// The folds as harmonics 1 .. H around the fold (the mean is left out: a constant level
// cannot move the match), and where each stretch lies.
struct Spectra {
    int m_bins = 0;
    int m_harmonics = 0;
    int m_count = 0;
    std::vector<Complex> m_values; // per stretch, H harmonics: sum_j y_j e^(-i omega j)
    std::vector<double> m_where;   // per stretch: middle sample / largest |middle|, -1 .. 1
    double m_span = 0.0;           // largest |middle|, samples
    std::vector<Complex> m_turn;   // e^(i 2 pi r / bins), r = 0 .. bins - 1

    const Complex* Of(int k) const { return m_values.data() + static_cast<size_t>(k) * m_harmonics; }
    double Omega(int m) const { return 2 * std::numbers::pi * m / m_bins; }
};

Spectra MakeSpectra(const SegmentFolds& folds);

// Sum over the stretches of their harmonics, each turned so that a plateau drifting by
// `drift` bins at the farthest stretch lies where it lies at the middle sample.
std::vector<Complex> Aligned(const Spectra& s, double drift);

// Per harmonic, how much the stretches scatter about their mean once lined up at `drift`:
// whatever the plateau's shape, it is the same in every stretch and drops out.
std::vector<double> Fluctuation(const Spectra& s, double drift);

// Weights a_m with z(c) = sum_m a_m Re(S_m e^(i omega_m (c - 1/2))), S the aligned sum: the
// plateau template b_m (a box of `width` bins with edge ramps of `edge` bins, each bin
// holding what falls in it) over the fluctuation, scaled so that z is in standard deviations
// of noise alone. Harmonics marked in `lines` are left out. Empty when there is no
// fluctuation at all.
std::vector<double> Weights(const Spectra& s, const std::vector<double>& noise, const std::vector<bool>& lines,
                            double width, double edge, double sign);

struct Place {
    double z = -1e300;
    double c = 0.0;         // bins, continuous: bin j spans [j, j + 1)
    double slope = 0.0;     // dz/dc
    double curvature = 0.0; // -d2z/dc2
};

Place Evaluate(const Spectra& s, const std::vector<Complex>& sum, const std::vector<double>& a, double c);

// The best place at whole bins in [from, to] (wrapping). With eitherSign an inverted
// plateau counts too: the place's z is then |z| and `sign` says which it was.
Place Scan(const Spectra& s, const std::vector<Complex>& sum, const std::vector<double>& a, int from, int to,
           bool eitherSign, double& sign);

// Newton steps on z from c while it curves down, short uphill steps elsewhere.
Place Climb(const Spectra& s, const std::vector<Complex>& sum, const std::vector<double>& a, double c);

// |remainder(x, bins)|, the distance around the fold, without the library call where x
// lies within one and a half turns: there one exact subtraction gives it.
double DistanceAround(double x, double bins);

// z at every c = j * bins / L, j < L, L the smallest power of two of at least `bins`: the
// sum over the harmonics for every place at once, through one transform (in single
// precision: enough to pick the place a climb then starts from).
class PlaceScan {
public:
    explicit PlaceScan(const Spectra& s)
    {
        while (m_points < static_cast<size_t>(s.m_bins))
            m_points *= 2;
        m_buffer.resize(2 * m_points);
    }

    // The largest z (with eitherSign the largest |z|, `sign` telling which) within `reach`
    // bins of `around`, or anywhere when reach is negative.
    Place Best(const Spectra& s, const std::vector<Complex>& sum, const std::vector<double>& a, double around,
               double reach, bool eitherSign, double& sign)
    {
        std::fill(m_buffer.begin(), m_buffer.end(), 0.0f);
        const Complex back = std::polar(1.0, -s.Omega(1) * 0.5);
        Complex z = back;
        for (int m = 1; m <= s.m_harmonics; ++m, z *= back) {
            const Complex v = std::conj(sum[static_cast<size_t>(m - 1)] * z) * a[static_cast<size_t>(m - 1)];
            m_buffer[2 * static_cast<size_t>(m)] = static_cast<float>(v.real());
            m_buffer[2 * static_cast<size_t>(m) + 1] = static_cast<float>(v.imag());
        }
        Fft(m_buffer.data(), m_points, nullptr);
        Place best;
        sign = 1.0;
        const double bins = s.m_bins;
        for (size_t j = 0; j < m_points; ++j) {
            const double c = static_cast<double>(j) * bins / static_cast<double>(m_points);
            if (reach >= 0 && DistanceAround(c - around, bins) > reach)
                continue;
            const double value = m_buffer[2 * j];
            if (value > best.z || (eitherSign && -value > best.z)) {
                sign = value < 0 && eitherSign ? -1.0 : 1.0;
                best.z = sign * value;
                best.c = c;
            }
        }
        return best;
    }

private:
    size_t m_points = 2;
    std::vector<float> m_buffer; // L complex points, interleaved
};

// Calls judge(scan, i) for i = 0 .. drifts - 1 on the worker threads, each run of drifts
// with a scan of its own. Each drift is judged alone, so the results do not depend on the
// threads.
template <typename Judge>
void ForEachDrift(const Spectra& s, size_t drifts, Judge judge)
{
    const size_t runs = std::min(drifts, static_cast<size_t>(WorkerThreads()) * RUNS_PER_THREAD);
    ParallelFor(runs, [&](size_t run) {
        PlaceScan scan(s);
        for (size_t i = RunStart(drifts, runs, run); i < RunStart(drifts, runs, run + 1); ++i)
            judge(scan, i);
    });
}

// Lines: harmonics far stronger in every stretch than their neighbours are. Two carriers
// whose spacing is a whole multiple of the extended-symbol rate leave such a line in every
// fold (their cross product turns a whole number of times per symbol); it does not
// fluctuate from stretch to stretch, so it would weigh as if it were a plateau. A plateau's
// harmonics never stand out of their neighbours like that: its box makes their power
// vary smoothly from one to the next, within a factor of about 2 of the neighbours' median.
std::vector<bool> Lines(const Spectra& s);

} // namespace plateau
