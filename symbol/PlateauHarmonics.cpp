#include "symbol/PlateauHarmonics.h"

#include "symbol/Sinc.h"

#include <array>
#include <cmath>

namespace plateau {

namespace {

// Harmonics above this carry next to nothing of a plateau whose edges span a few bins.
constexpr int MAX_HARMONICS = 1024;
// The fluctuation of each harmonic is averaged with this many neighbours either side: with
// 32 stretches about a thousand degrees of freedom, so that the scale z is measured in is
// good to about 2 % and noise alone does not reach a high z by an underestimated scale.
constexpr int NOISE_NEIGHBOURS = 16;
// A harmonic whose power summed over the stretches is this many times the median of its
// neighbours' (this many either side) is a line. Noise alone, summed over 4 stretches or
// more, gets there less than once in 100000 harmonics.
constexpr double LINE_RATIO = 6.0;
constexpr size_t LINE_NEIGHBOURS = 8;
constexpr int CLIMB_STEPS = 12;

// Calls add(m, term) for every stretch k and harmonic m (from 0), term being y_k[m] turned
// by turn_k^(m+1), turn_k = e^(i omega drift where_k): the harmonics of a plateau drifting
// by `drift` bins at the farthest stretch, turned to where it lies at the middle sample.
// For each harmonic the stretches come in order. Each stretch's powers of its turn are a
// chain of products, one after another; four stretches go side by side so that their
// chains overlap, with the products written out as std::complex forms them (no fused
// multiply-add: the same bits).
template <typename Add>
void ForEachTurned(const Spectra& s, double drift, Add add)
{
    constexpr int LANES = 4;
    const auto h = static_cast<size_t>(s.m_harmonics);
    for (int k0 = 0; k0 < s.m_count; k0 += LANES) {
        const int lanes = std::min(LANES, s.m_count - k0);
        std::array<double, LANES> tr{}, ti{}, zr{}, zi{};
        std::array<const Complex*, LANES> y{};
        for (int l = 0; l < lanes; ++l) {
            const Complex turn = std::polar(1.0, s.Omega(1) * drift * s.m_where[static_cast<size_t>(k0 + l)]);
            tr[l] = zr[l] = turn.real();
            ti[l] = zi[l] = turn.imag();
            y[l] = s.Of(k0 + l);
        }
        for (size_t m = 0; m < h; ++m) {
            for (int l = 0; l < lanes; ++l) {
                const double a = y[l][m].real();
                const double b = y[l][m].imag();
                add(m, Complex(a * zr[l] - b * zi[l], a * zi[l] + b * zr[l]));
                const double r = zr[l] * tr[l] - zi[l] * ti[l];
                zi[l] = zr[l] * ti[l] + zi[l] * tr[l];
                zr[l] = r;
            }
        }
    }
}

} // namespace

Spectra MakeSpectra(const SegmentFolds& folds)
{
    Spectra s;
    s.m_bins = static_cast<int>(folds.m_bins);
    s.m_harmonics = std::min((s.m_bins - 1) / 2, MAX_HARMONICS);
    s.m_count = folds.m_count;
    for (int r = 0; r < s.m_bins; ++r)
        s.m_turn.push_back(std::polar(1.0, 2 * std::numbers::pi * r / s.m_bins));
    s.m_values.assign(static_cast<size_t>(s.m_count) * static_cast<size_t>(s.m_harmonics), Complex());
    // The stretches side by side: each writes its own harmonics.
    ParallelFor(static_cast<size_t>(s.m_count), [&](size_t stretch) {
        const auto k = static_cast<int>(stretch);
        const double* fold = folds.Fold(k);
        Complex* out = s.m_values.data() + static_cast<size_t>(k) * s.m_harmonics;
        const bool offsets = folds.m_offsets.size() == static_cast<size_t>(folds.m_count);
        const double offset = offsets && std::isfinite(folds.m_offsets[stretch]) ? folds.m_offsets[stretch] : 0.0;
        for (int m = 1; m <= s.m_harmonics; ++m) {
            Complex sum;
            int r = 0;
            for (int j = 0; j < s.m_bins; ++j) {
                sum += fold[j] * std::conj(s.m_turn[static_cast<size_t>(r)]);
                r += m;
                if (r >= s.m_bins)
                    r -= s.m_bins;
            }
            // Moved to where its products lie.
            out[m - 1] = offset != 0.0 ? sum * std::polar(1.0, -s.Omega(m) * offset) : sum;
        }
    });
    for (double t : folds.m_middles)
        s.m_span = std::max(s.m_span, std::fabs(t));
    for (double t : folds.m_middles)
        s.m_where.push_back(s.m_span > 0 ? t / s.m_span : 0.0);
    return s;
}

std::vector<Complex> Aligned(const Spectra& s, double drift)
{
    std::vector<Complex> sum(static_cast<size_t>(s.m_harmonics));
    ForEachTurned(s, drift, [&](size_t m, Complex term) { sum[m] += term; });
    return sum;
}

std::vector<double> Fluctuation(const Spectra& s, double drift)
{
    const auto h = static_cast<size_t>(s.m_harmonics);
    const std::vector<Complex> mean = Aligned(s, drift);
    std::vector<double> scatter(h, 0.0);
    const auto count = static_cast<double>(s.m_count);
    ForEachTurned(s, drift, [&](size_t m, Complex term) { scatter[m] += std::norm(term - mean[m] / count); });
    // Round-off is no fluctuation: a noise-free fold has nothing to judge a plateau by.
    double power = 0.0;
    for (const Complex& y : s.m_values)
        power += std::norm(y);
    const double least = 1e-20 * power / static_cast<double>(s.m_values.size());
    std::vector<double> smooth(h, 0.0);
    for (size_t m = 0; m < h; ++m) {
        const size_t from = m >= NOISE_NEIGHBOURS ? m - NOISE_NEIGHBOURS : 0;
        const size_t to = std::min(h, m + NOISE_NEIGHBOURS + 1);
        double sum = 0.0;
        for (size_t i = from; i < to; ++i)
            sum += scatter[i];
        const double n = sum / static_cast<double>(to - from) / (s.m_count - 1);
        smooth[m] = n > least ? n : 0.0;
    }
    return smooth;
}

std::vector<double> Weights(const Spectra& s, const std::vector<double>& noise, const std::vector<bool>& lines,
                            double width, double edge, double sign)
{
    std::vector<double> a(static_cast<size_t>(s.m_harmonics));
    double g = 0.0;
    for (int m = 1; m <= s.m_harmonics; ++m) {
        const double omega = s.Omega(m);
        const double b = width * Sinc(omega * width / 2) * Sinc(omega / 2) * Sinc(omega * edge / 2);
        const double n = noise[static_cast<size_t>(m - 1)];
        if (!(n > 0) || lines[static_cast<size_t>(m - 1)])
            continue;
        a[static_cast<size_t>(m - 1)] = sign * b / n;
        g += b * b / (2 * n);
    }
    g *= s.m_count;
    if (!(g > 0) || !std::isfinite(g))
        return {};
    for (double& v : a)
        v /= std::sqrt(g);
    return a;
}

Place Evaluate(const Spectra& s, const std::vector<Complex>& sum, const std::vector<double>& a, double c)
{
    Place p;
    p.c = c;
    p.z = 0.0;
    const Complex turn = std::polar(1.0, s.Omega(1) * (c - 0.5));
    Complex z = turn;
    for (int m = 1; m <= s.m_harmonics; ++m, z *= turn) {
        const Complex v = sum[static_cast<size_t>(m - 1)] * z;
        const double w = a[static_cast<size_t>(m - 1)];
        const double omega = s.Omega(m);
        p.z += w * v.real();
        p.slope -= w * omega * v.imag();
        p.curvature += w * omega * omega * v.real();
    }
    return p;
}

Place Scan(const Spectra& s, const std::vector<Complex>& sum, const std::vector<double>& a, int from, int to,
           bool eitherSign, double& sign)
{
    Place best;
    sign = 1.0;
    const auto h = static_cast<size_t>(s.m_harmonics);
    std::vector<Complex> half(h); // S_m e^(-i omega_m / 2) a_m
    const Complex back = std::polar(1.0, -s.Omega(1) * 0.5);
    Complex z = back;
    for (size_t m = 0; m < h; ++m, z *= back)
        half[m] = sum[m] * z * a[m];
    for (int c = from; c <= to; ++c) {
        const int start = ((c % s.m_bins) + s.m_bins) % s.m_bins;
        int r = start;
        double value = 0.0;
        for (size_t m = 0; m < h; ++m) {
            const Complex& t = s.m_turn[static_cast<size_t>(r)];
            value += half[m].real() * t.real() - half[m].imag() * t.imag();
            r += start;
            if (r >= s.m_bins)
                r -= s.m_bins;
        }
        if (value > best.z || (eitherSign && -value > best.z)) {
            sign = value < 0 && eitherSign ? -1.0 : 1.0;
            best.z = sign * value;
            best.c = c;
        }
    }
    return best;
}

Place Climb(const Spectra& s, const std::vector<Complex>& sum, const std::vector<double>& a, double c)
{
    Place here = Evaluate(s, sum, a, c);
    for (int i = 0; i < CLIMB_STEPS; ++i) {
        double step = here.curvature > 0 ? here.slope / here.curvature : (here.slope > 0 ? 0.25 : -0.25);
        step = std::clamp(step, -0.5, 0.5);
        Place next = Evaluate(s, sum, a, here.c + step);
        for (int halving = 0; halving < 12 && next.z < here.z; ++halving) {
            step *= 0.5;
            next = Evaluate(s, sum, a, here.c + step);
        }
        if (next.z < here.z)
            break;
        here = next;
        if (std::fabs(step) < 1e-6)
            break;
    }
    return here;
}

double DistanceAround(double x, double bins)
{
    const double a = std::fabs(x);
    if (!(a <= 1.5 * bins))
        return std::fabs(std::remainder(x, bins));
    return a > 0.5 * bins ? std::fabs(a - bins) : a;
}

std::vector<bool> Lines(const Spectra& s)
{
    const auto h = static_cast<size_t>(s.m_harmonics);
    std::vector<double> power(h, 0.0);
    for (int k = 0; k < s.m_count; ++k)
        for (size_t m = 0; m < h; ++m)
            power[m] += std::norm(s.Of(k)[m]);
    std::vector<bool> lines(h, false);
    std::vector<double> around;
    for (size_t m = 0; m < h; ++m) {
        around.clear();
        for (size_t j = m >= LINE_NEIGHBOURS ? m - LINE_NEIGHBOURS : 0; j < std::min(h, m + LINE_NEIGHBOURS + 1); ++j)
            if (j != m)
                around.push_back(power[j]);
        std::nth_element(around.begin(), around.begin() + static_cast<long>(around.size() / 2), around.end());
        lines[m] = power[m] > LINE_RATIO * around[around.size() / 2];
    }
    return lines;
}

} // namespace plateau
