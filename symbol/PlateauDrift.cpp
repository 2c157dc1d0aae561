#include "symbol/PlateauDrift.h"

#include "platform/WorkerPool.h"
#include "spectral/Fft.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <utility>

namespace {

using Complex = std::complex<double>;

// Fewer stretches leave too few to measure the fluctuation from stretch to stretch.
constexpr int MIN_STRETCHES = 4;
constexpr unsigned int MIN_BINS = 8;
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
constexpr double COARSE_STEP = 0.5; // drift search step, bins at the farthest stretch
// Drifts whose log-likelihood lies this far below the best still get their share (e^-14).
constexpr double PLAUSIBLE = 14.0;
constexpr int MAX_FINE = 4001;      // drifts at which the likelihood is integrated
constexpr int CLIMB_STEPS = 12;
// Widths of the plateau's edge ramps tried, bins: sharp for a DMT that fills the recorded
// band, softer for one that fills part of it (its products decorrelate more slowly).
constexpr std::array<double, 4> EDGES = {0.0, 1.0, 2.0, 4.0};
// Runs of drifts per worker thread where the drifts are judged one by one: enough to even
// out the threads' pace.
constexpr size_t RUNS_PER_THREAD = 4;

double Sinc(double x)
{
    return x == 0 ? 1.0 : std::sin(x) / x;
}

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
        for (int m = 1; m <= s.m_harmonics; ++m) {
            Complex sum;
            int r = 0;
            for (int j = 0; j < s.m_bins; ++j) {
                sum += fold[j] * std::conj(s.m_turn[static_cast<size_t>(r)]);
                r += m;
                if (r >= s.m_bins)
                    r -= s.m_bins;
            }
            out[m - 1] = sum;
        }
    });
    for (double t : folds.m_middles)
        s.m_span = std::max(s.m_span, std::fabs(t));
    for (double t : folds.m_middles)
        s.m_where.push_back(s.m_span > 0 ? t / s.m_span : 0.0);
    return s;
}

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

// Sum over the stretches of their harmonics, each turned so that a plateau drifting by
// `drift` bins at the farthest stretch lies where it lies at the middle sample.
std::vector<Complex> Aligned(const Spectra& s, double drift)
{
    std::vector<Complex> sum(static_cast<size_t>(s.m_harmonics));
    ForEachTurned(s, drift, [&](size_t m, Complex term) { sum[m] += term; });
    return sum;
}

// Per harmonic, how much the stretches scatter about their mean once lined up at `drift`:
// whatever the plateau's shape, it is the same in every stretch and drops out.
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

// Weights a_m with z(c) = sum_m a_m Re(S_m e^(i omega_m (c - 1/2))), S the aligned sum: the
// plateau template b_m (a box of `width` bins with edge ramps of `edge` bins, each bin
// holding what falls in it) over the fluctuation, scaled so that z is in standard deviations
// of noise alone. Harmonics marked in `lines` are left out. Empty when there is no
// fluctuation at all.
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

struct Place {
    double z = -1e300;
    double c = 0.0;         // bins, continuous: bin j spans [j, j + 1)
    double slope = 0.0;     // dz/dc
    double curvature = 0.0; // -d2z/dc2
};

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

// The best place at whole bins in [from, to] (wrapping). With eitherSign an inverted
// plateau counts too: the place's z is then |z| and `sign` says which it was.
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

// Newton steps on z from c while it curves down, short uphill steps elsewhere.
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

// |remainder(x, bins)|, the distance around the fold, without the library call where x
// lies within one and a half turns: there one exact subtraction gives it.
double DistanceAround(double x, double bins)
{
    const double a = std::fabs(x);
    if (!(a <= 1.5 * bins))
        return std::fabs(std::remainder(x, bins));
    return a > 0.5 * bins ? std::fabs(a - bins) : a;
}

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

struct Search {
    std::vector<double> drifts;
    std::vector<Place> places;
    std::vector<double> logWeights; // PlaceLogLikelihood of each place
    size_t best = 0;
};

// The place of the plateau for each drift. Climbing: within 2 bins of the last drift's
// place (of `near`'s at first), climbed to its top. Not climbing: the best on the scan's
// grid within `reach` bins of `near`'s (anywhere without `near`), its z and curvature
// there: enough to see which drifts are worth a closer look; `aligned`, when given, holds
// Aligned at every drift of the sweep already.
Search Sweep(const Spectra& s, const std::vector<double>& a, double lo, double hi, int steps, const Place* near,
             bool climbing = true, double reach = -1.0, const std::vector<std::vector<Complex>>* aligned = nullptr)
{
    Search r;
    const auto count = static_cast<size_t>(steps + 1);
    r.drifts.resize(count);
    r.places.resize(count);
    r.logWeights.resize(count);
    const auto take = [&](size_t i, const Place& p) {
        r.places[i] = p;
        r.logWeights[i] = PlaceLogLikelihood(p.z, p.curvature, static_cast<unsigned int>(s.m_bins));
    };
    for (size_t i = 0; i < count; ++i)
        r.drifts[i] = steps > 0 ? lo + (hi - lo) * static_cast<double>(i) / steps : lo;
    double c = near ? near->c : 0.0;
    if (climbing) {
        // Each drift starts from the place of the one before.
        for (size_t i = 0; i < count; ++i) {
            const std::vector<Complex> sum = Aligned(s, r.drifts[i]);
            double sign = 1.0;
            const int centre = static_cast<int>(std::floor(c));
            const Place p = Climb(s, sum, a, Scan(s, sum, a, centre - 2, centre + 2, false, sign).c);
            c = p.c;
            take(i, p);
        }
    } else {
        ForEachDrift(s, count, [&](PlaceScan& scan, size_t i) {
            const std::vector<Complex> made = aligned ? std::vector<Complex>() : Aligned(s, r.drifts[i]);
            const std::vector<Complex>& sum = aligned ? (*aligned)[i] : made;
            double sign = 1.0;
            take(i, Evaluate(s, sum, a, scan.Best(s, sum, a, c, near ? reach : -1.0, false, sign).c));
        });
    }
    for (size_t i = 1; i < count; ++i)
        if (r.places[i].z > r.places[r.best].z)
            r.best = i;
    return r;
}

// What the search settles on: the weights of the plateau that matches best, and where.
struct Match {
    std::vector<double> weights;
    Place place;
    double drift = 0.0; // bins at the farthest stretch
    // Aligned at each drift of the search, least to most, for the sweep that follows.
    std::vector<std::vector<Complex>> aligned;
};

// Round one: the fluctuation as the stretches show it at the swept rate, a medium edge,
// either sign of plateau, over the whole fold and every drift from least to most. Round
// two: the fluctuation measured with the stretches lined up at the drift found (a strong
// plateau smeared by a poor sweep would otherwise count as fluctuation) and the edge that
// matches best there. Empty when the folds do not fluctuate at all.
std::optional<Match> Locate(const Spectra& s, double plateauWidth, double least, double most, int coarse)
{
    const std::vector<bool> lines = Lines(s);
    const std::vector<double> first = Weights(s, Fluctuation(s, 0.0), lines, plateauWidth, EDGES[1], 1.0);
    if (first.empty())
        return std::nullopt;
    std::vector<Place> places(static_cast<size_t>(coarse + 1));
    std::vector<double> signs(places.size(), 1.0);
    // The drifts as Sweep spaces them from least to most in `coarse` steps.
    const auto trialAt = [&](size_t i) {
        return coarse > 0 ? least + (most - least) * static_cast<double>(i) / coarse : least;
    };
    Match match;
    match.aligned.resize(places.size());
    ForEachDrift(s, places.size(), [&](PlaceScan& scan, size_t i) {
        match.aligned[i] = Aligned(s, trialAt(i));
        places[i] = scan.Best(s, match.aligned[i], first, 0.0, -1.0, true, signs[i]);
    });
    double sign = 1.0;
    for (size_t i = 0; i < places.size(); ++i) {
        if (places[i].z > match.place.z) {
            match.place = places[i];
            match.drift = trialAt(i);
            sign = signs[i];
        }
    }
    const std::vector<double> noise = Fluctuation(s, match.drift);
    const std::vector<Complex> atDrift = Aligned(s, match.drift);
    double best = -1e300;
    for (double edge : EDGES) {
        std::vector<double> trial = Weights(s, noise, lines, plateauWidth, edge, sign);
        if (trial.empty())
            return std::nullopt;
        const Place p = Climb(s, atDrift, trial, match.place.c);
        if (p.z > best) {
            best = p.z;
            match.weights = std::move(trial);
        }
    }
    return match;
}

// The drifts at which the likelihood is integrated: steps + 1 from lo to hi. Its spread
// about the top of the coarse search (from its curvature there) sets the step, and every
// coarse drift still within reach of the top widens the range.
struct Grid {
    double lo = 0.0;
    double hi = 0.0;
    int steps = 0;
};

Grid IntegrationGrid(const Spectra& s, const std::vector<double>& a, const Search& rough, double least, double most)
{
    const Place& top = rough.places[rough.best];
    const double centre = rough.drifts[rough.best];
    const double probe = std::min(0.05, COARSE_STEP / 4);
    const Search three = Sweep(s, a, centre - probe, centre + probe, 2, &top);
    const double curvature =
        -(three.logWeights[0] - 2 * three.logWeights[1] + three.logWeights[2]) / (probe * probe);
    const double spread = curvature > 0 && std::isfinite(curvature) ? std::min(COARSE_STEP, 1 / std::sqrt(curvature))
                                                                    : COARSE_STEP;
    Grid g;
    g.lo = centre - 6 * spread;
    g.hi = centre + 6 * spread;
    const double topWeight = rough.logWeights[rough.best];
    for (size_t i = 0; i < rough.drifts.size(); ++i) {
        if (rough.logWeights[i] > topWeight - PLAUSIBLE) {
            g.lo = std::min(g.lo, rough.drifts[i] - COARSE_STEP);
            g.hi = std::max(g.hi, rough.drifts[i] + COARSE_STEP);
        }
    }
    g.lo = std::max(g.lo, least);
    g.hi = std::min(g.hi, most);
    const double step = std::min(spread / 4, COARSE_STEP / 2);
    g.steps = g.hi - g.lo > step ? std::min(static_cast<int>(std::ceil((g.hi - g.lo) / step)), MAX_FINE - 1) : 0;
    return g;
}

// The place at every drift of the grid, walked from the top outwards both ways so that
// each place starts from its neighbour's.
Search Walk(const Spectra& s, const std::vector<double>& a, const Grid& g, double centre, const Place& top)
{
    const int topIndex = g.steps > 0
                             ? std::clamp(static_cast<int>(std::lround((centre - g.lo) / (g.hi - g.lo) * g.steps)), 0,
                                          g.steps)
                             : 0;
    const double from = g.steps > 0 ? g.lo + (g.hi - g.lo) * topIndex / g.steps : centre;
    // The two ways are walked side by side.
    Search up;
    Search down;
    ParallelFor(2, [&](size_t way) {
        if (way == 0)
            up = Sweep(s, a, from, g.hi, g.steps - topIndex, &top);
        else
            down = Sweep(s, a, from, g.lo, topIndex, &top);
    });
    Search walk;
    for (size_t i = down.drifts.size(); i-- > 1;) {
        walk.drifts.push_back(down.drifts[i]);
        walk.places.push_back(down.places[i]);
        walk.logWeights.push_back(down.logWeights[i]);
    }
    walk.drifts.insert(walk.drifts.end(), up.drifts.begin(), up.drifts.end());
    walk.places.insert(walk.places.end(), up.places.begin(), up.places.end());
    walk.logWeights.insert(walk.logWeights.end(), up.logWeights.begin(), up.logWeights.end());
    walk.best = static_cast<size_t>(std::max_element(walk.logWeights.begin(), walk.logWeights.end()) -
                                    walk.logWeights.begin());
    return walk;
}

// Mean and standard deviation of the drift under its likelihood, `cell` the grid's step.
std::pair<double, double> Moments(const Search& walk, double cell)
{
    const double peak = walk.logWeights[walk.best];
    std::vector<double> weights;
    double total = 0.0;
    double mean = 0.0;
    for (size_t i = 0; i < walk.places.size(); ++i) {
        weights.push_back(std::exp(walk.logWeights[i] - peak));
        total += weights.back();
        mean += weights.back() * walk.drifts[i];
    }
    mean /= total;
    double squares = 0.0;
    for (size_t i = 0; i < walk.places.size(); ++i)
        squares += weights[i] * (walk.drifts[i] - mean) * (walk.drifts[i] - mean);
    // The grid's own resolution is the least that can be claimed.
    return {mean, std::sqrt(squares / total + cell * cell / 12)};
}

bool SameShape(const SegmentFolds& a, const SegmentFolds& b)
{
    return a.m_bins == b.m_bins && a.m_count == b.m_count && a.m_folds.size() == b.m_folds.size() &&
           a.m_folds.size() == static_cast<size_t>(a.m_count) * a.m_bins && a.m_bins > 0;
}

// The phase of the window of `width` bins (wrapping) whose complex sum is the largest; 0
// when every sum is 0. Each window is summed afresh: a running sum of doubles would carry
// its rounding along.
double PhaseOfBestWindow(const std::vector<Complex>& fold, size_t width)
{
    const size_t bins = fold.size();
    Complex best;
    for (size_t start = 0; start < bins; ++start) {
        Complex sum;
        for (size_t j = 0; j < width; ++j)
            sum += fold[(start + j) % bins];
        if (std::norm(sum) > std::norm(best))
            best = sum;
    }
    return std::norm(best) > 0 && std::isfinite(std::norm(best)) ? std::arg(best) : 0.0;
}

} // namespace

double PlateauPhase(const SegmentFolds& inPhase, const SegmentFolds& quadrature, double plateauWidth)
{
    if (!SameShape(inPhase, quadrature) || !std::isfinite(plateauWidth))
        return 0.0;
    std::vector<Complex> total(inPhase.m_bins);
    for (int k = 0; k < inPhase.m_count; ++k)
        for (size_t j = 0; j < total.size(); ++j)
            total[j] += Complex(inPhase.Fold(k)[j], quadrature.Fold(k)[j]);
    const auto width = static_cast<size_t>(std::clamp(std::round(plateauWidth), 1.0, static_cast<double>(total.size())));
    return PhaseOfBestWindow(total, width);
}

SegmentFolds TurnedFolds(const SegmentFolds& inPhase, const SegmentFolds& quadrature, double phase)
{
    SegmentFolds turned = inPhase;
    if (!SameShape(inPhase, quadrature) || !std::isfinite(phase))
        return turned;
    const double c = std::cos(phase);
    const double s = std::sin(phase);
    for (size_t i = 0; i < turned.m_folds.size(); ++i)
        turned.m_folds[i] = c * inPhase.m_folds[i] + s * quadrature.m_folds[i];
    return turned;
}

double PlaceLogLikelihood(double z, double curvature, unsigned int bins)
{
    const double widest = 2 * std::numbers::pi / (static_cast<double>(bins) * bins);
    return z * std::fabs(z) / 2 - 0.5 * std::log(std::max(z * curvature, widest));
}

std::optional<PlateauFit> FitPlateau(const SegmentFolds& folds, double plateauWidth, double leastDrift,
                                     double mostDrift)
{
    if (folds.m_count < MIN_STRETCHES || !(plateauWidth > 0) || folds.m_bins < MIN_BINS ||
        !std::isfinite(leastDrift) || !std::isfinite(mostDrift) || !(leastDrift <= mostDrift) ||
        folds.m_folds.size() != static_cast<size_t>(folds.m_count) * folds.m_bins ||
        folds.m_middles.size() != static_cast<size_t>(folds.m_count))
        return std::nullopt;
    for (double v : folds.m_folds)
        if (!std::isfinite(v))
            return std::nullopt;
    const Spectra s = MakeSpectra(folds);
    if (s.m_harmonics < 2 || !(s.m_span > 0))
        return std::nullopt;
    // Drifts from the middle stretch to the farthest, in bins.
    const double least = leastDrift * s.m_span;
    const double most = mostDrift * s.m_span;
    const int coarse = static_cast<int>(std::ceil((most - least) / COARSE_STEP));

    const std::optional<Match> match = Locate(s, plateauWidth, least, most, coarse);
    if (!match)
        return std::nullopt;
    const std::vector<double>& a = match->weights;
    const Search rough = Sweep(s, a, least, most, coarse, &match->place, false, plateauWidth + 2, &match->aligned);
    const Grid grid = IntegrationGrid(s, a, rough, least, most);
    const Search walk = Walk(s, a, grid, rough.drifts[rough.best], rough.places[rough.best]);
    const auto [mean, error] = Moments(walk, grid.steps > 0 ? (grid.hi - grid.lo) / grid.steps : 0.0);

    PlateauFit fit;
    fit.m_significance = rough.places[rough.best].z;
    for (const Place& p : walk.places)
        fit.m_significance = std::max(fit.m_significance, p.z);
    const Search atMean = Sweep(s, a, mean, mean, 0, &walk.places[walk.best]);
    const double bins = s.m_bins;
    const double centre = std::fmod(atMean.places[0].c - 0.5, bins);
    fit.m_centre = centre < 0 ? centre + bins : centre;
    fit.m_drift = mean / s.m_span;
    fit.m_error = error / s.m_span;
    // A best drift at the end of the search says the rate is further off than it reaches.
    const double top = walk.drifts[walk.best];
    fit.m_driftFound = most - least < 2 * COARSE_STEP || (top > least + COARSE_STEP && top < most - COARSE_STEP);
    if (!std::isfinite(fit.m_drift) || !std::isfinite(fit.m_error) || !std::isfinite(fit.m_significance) ||
        !std::isfinite(fit.m_centre))
        return std::nullopt;
    return fit;
}
