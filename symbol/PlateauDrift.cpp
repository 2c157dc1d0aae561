#include "symbol/PlateauDrift.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <utility>

namespace {

using Complex = std::complex<double>;

// Fewer stretches leave the jackknife too few replicates to say anything of the scatter.
constexpr int MIN_STRETCHES = 4;
constexpr double GRID_BINS = 0.5;      // search step of the end-to-end drift, bins
constexpr double JACKKNIFE_BINS = 8.0; // end-to-end drift each jackknife replicate searches around the fit
constexpr int MAX_SHIFT_BINS = 8;      // plateau offsets tried against the template, bins
constexpr int CLIMB_STEPS = 60;

// The folds around the plateau as harmonics 1 .. H of a window of M bins: the mean (0)
// is dropped so a constant level (carrier products) cannot pull the match, and the
// Nyquist term is dropped because it has no fractional shift of its own.
struct WindowSpectra {
    int m_length = 0;                 // M, bins in the window
    int m_harmonics = 0;              // H
    std::vector<Complex> m_values;    // per stretch, H harmonics
    std::vector<Complex> m_model;     // H harmonics of the plateau expected mid-window
    std::vector<double> m_where;      // per stretch: middle sample / largest |middle| (-1 .. 1)
    double m_span = 0.0;              // largest |middle|, samples

    const Complex* Of(int k) const { return m_values.data() + static_cast<size_t>(k) * m_harmonics; }
    double Omega(int m) const { return 2 * std::numbers::pi * m / m_length; }
};

// Where the plateau of the plain sum of the folds starts (bins), and its sign.
int PlateauStart(const SegmentFolds& folds, int width, double& sign)
{
    const unsigned int bins = folds.m_bins;
    std::vector<double> sum(bins, 0.0);
    for (int k = 0; k < folds.m_count; ++k)
        for (unsigned int j = 0; j < bins; ++j)
            sum[j] += folds.Fold(k)[j];
    double mean = 0.0;
    for (double v : sum)
        mean += v;
    mean /= bins;
    double best = -1.0;
    int where = 0;
    sign = 1.0;
    for (unsigned int s = 0; s < bins; ++s) {
        double window = 0.0;
        for (int j = 0; j < width; ++j)
            window += sum[(s + static_cast<unsigned int>(j)) % bins] - mean;
        if (std::fabs(window) > best) {
            best = std::fabs(window);
            where = static_cast<int>(s);
            sign = window < 0 ? -1.0 : 1.0;
        }
    }
    return where;
}

WindowSpectra MakeWindowSpectra(const SegmentFolds& folds, double plateauWidth, double search)
{
    WindowSpectra w;
    const int width = std::max(1, static_cast<int>(plateauWidth + 0.5));
    // The plateau, its drift either way and a shoulder of one plateau width each side.
    const int wanted = width * 3 + 2 * static_cast<int>(std::ceil(search)) + 16;
    w.m_length = std::min(static_cast<int>(folds.m_bins), wanted);
    w.m_harmonics = (w.m_length - 1) / 2;
    double sign = 1.0;
    const int first = PlateauStart(folds, width, sign) + width / 2 - w.m_length / 2;
    const auto bins = static_cast<int>(folds.m_bins);
    std::vector<Complex> twiddle(static_cast<size_t>(w.m_length));
    for (int r = 0; r < w.m_length; ++r)
        twiddle[static_cast<size_t>(r)] = std::polar(1.0, -2 * std::numbers::pi * r / w.m_length);
    w.m_values.assign(static_cast<size_t>(folds.m_count) * static_cast<size_t>(w.m_harmonics), Complex());
    for (int k = 0; k < folds.m_count; ++k) {
        const double* fold = folds.Fold(k);
        Complex* out = w.m_values.data() + static_cast<size_t>(k) * w.m_harmonics;
        for (int i = 0; i < w.m_length; ++i) {
            const double v = fold[((first + i) % bins + bins) % bins];
            for (int m = 1; m <= w.m_harmonics; ++m)
                out[m - 1] += v * twiddle[static_cast<size_t>((i * m) % w.m_length)];
        }
    }
    // The plateau as a sharp-edged box of the cyclic extension's width centred mid-window,
    // each bin holding what falls into it: a template free of noise, so that matching a
    // stretch against it adds no noise of its own. Edges softer than the model's (a DMT
    // band narrower than the recording) cost a little precision but, being symmetric, no bias.
    for (int m = 1; m <= w.m_harmonics; ++m) {
        const double omega = w.Omega(m);
        const double box = std::sin(omega * plateauWidth / 2) / (omega / 2);
        const double bin = std::sin(omega / 2) / (omega / 2);
        w.m_model.push_back(sign * box * bin * std::polar(1.0, -omega * (w.m_length / 2 - 0.5)));
    }
    for (double t : folds.m_middles)
        w.m_span = std::max(w.m_span, std::fabs(t));
    for (double t : folds.m_middles)
        w.m_where.push_back(w.m_span > 0 ? t / w.m_span : 0.0);
    return w;
}

// Cross-spectra of each stretch with the plateau model; `left` (-1: none) is left out, for
// the jackknife.
std::vector<Complex> CrossSpectra(const WindowSpectra& w, int left)
{
    const int count = static_cast<int>(w.m_where.size());
    const auto h = static_cast<size_t>(w.m_harmonics);
    std::vector<Complex> cross(static_cast<size_t>(count) * h);
    for (int k = 0; k < count; ++k)
        if (k != left)
            for (size_t m = 0; m < h; ++m)
                cross[k * h + m] = w.Of(k)[m] * std::conj(w.m_model[m]);
    return cross;
}

// Match of all stretches at plateau offset c and extra end-to-end drift v (both bins), with
// its gradient and second derivatives.
struct Match {
    double value = 0, dc = 0, dv = 0, cc = 0, cv = 0, vv = 0;
};

Match Evaluate(const WindowSpectra& w, const std::vector<Complex>& cross, double c, double v)
{
    Match r;
    const auto h = static_cast<size_t>(w.m_harmonics);
    for (size_t k = 0; k < w.m_where.size(); ++k) {
        const double s = w.m_where[k];
        for (size_t m = 0; m < h; ++m) {
            const Complex p = cross[k * h + m];
            if (p == Complex())
                continue;
            const double omega = w.Omega(static_cast<int>(m) + 1);
            const Complex z = p * std::polar(1.0, omega * (c + v * s));
            r.value += z.real();
            r.dc -= omega * z.imag();
            r.dv -= omega * s * z.imag();
            r.cc -= omega * omega * z.real();
            r.cv -= omega * omega * s * z.real();
            r.vv -= omega * omega * s * s * z.real();
        }
    }
    return r;
}

// Climbs from (c, v) to the nearest maximum: Newton steps where the match curves down in
// both directions, small uphill steps elsewhere, each step halved until it gains. False
// when no maximum is reached.
bool Climb(const WindowSpectra& w, const std::vector<Complex>& cross, double& c, double& v)
{
    for (int i = 0; i < CLIMB_STEPS; ++i) {
        const Match m = Evaluate(w, cross, c, v);
        const double det = m.cc * m.vv - m.cv * m.cv;
        const bool curved = m.cc < 0 && det > 0;
        double stepC = 0.0;
        double stepV = 0.0;
        if (curved) {
            stepC = -(m.vv * m.dc - m.cv * m.dv) / det;
            stepV = -(m.cc * m.dv - m.cv * m.dc) / det;
        } else {
            const double slope = std::hypot(m.dc, m.dv);
            if (!(slope > 0))
                return false;
            stepC = 0.25 * m.dc / slope;
            stepV = 0.25 * m.dv / slope;
        }
        stepC = std::clamp(stepC, -0.5, 0.5);
        stepV = std::clamp(stepV, -0.5, 0.5);
        if (curved && std::fabs(stepC) < 1e-7 && std::fabs(stepV) < 1e-7)
            return true;
        bool gained = false;
        for (int halving = 0; halving < 20 && !gained; ++halving) {
            if (Evaluate(w, cross, c + stepC, v + stepV).value >= m.value)
                gained = true;
            else {
                stepC *= 0.5;
                stepV *= 0.5;
            }
        }
        if (!gained)
            return curved; // no step gains: the top, as far as doubles tell
        c += stepC;
        v += stepV;
    }
    return false;
}

// The best (c, v) on a grid of drifts `around` +- `search` (end to end, GRID_BINS apart)
// and whole-bin offsets, then climbed.
bool Search(const WindowSpectra& w, const std::vector<Complex>& cross, double around, double search, double& c,
            double& v)
{
    const auto h = static_cast<size_t>(w.m_harmonics);
    const int shifts = std::min(MAX_SHIFT_BINS, w.m_length / 4);
    const int steps = static_cast<int>(search / GRID_BINS);
    std::vector<Complex> shift(static_cast<size_t>(2 * shifts + 1) * h); // e^(i omega_m s)
    for (int s = -shifts; s <= shifts; ++s)
        for (size_t m = 0; m < h; ++m)
            shift[static_cast<size_t>(s + shifts) * h + m] = std::polar(1.0, w.Omega(static_cast<int>(m) + 1) * s);
    double best = -1e300;
    std::vector<Complex> sum(h);
    for (int i = -steps; i <= steps; ++i) {
        const double trial = around + i * GRID_BINS;
        std::fill(sum.begin(), sum.end(), Complex());
        for (size_t k = 0; k < w.m_where.size(); ++k) {
            const Complex turn = std::polar(1.0, w.Omega(1) * trial * w.m_where[k]);
            Complex z = turn;
            for (size_t m = 0; m < h; ++m, z *= turn)
                sum[m] += cross[k * h + m] * z;
        }
        for (int s = -shifts; s <= shifts; ++s) {
            const Complex* turns = shift.data() + static_cast<size_t>(s + shifts) * h;
            double value = 0.0;
            for (size_t m = 0; m < h; ++m)
                value += sum[m].real() * turns[m].real() - sum[m].imag() * turns[m].imag();
            if (value > best) {
                best = value;
                c = s;
                v = trial;
            }
        }
    }
    return Climb(w, cross, c, v);
}

} // namespace

std::optional<DriftEstimate> FitPlateauDrift(const SegmentFolds& folds, double plateauWidth, double maxDrift)
{
    if (folds.m_count < MIN_STRETCHES || !(plateauWidth >= 1.0) || folds.m_bins < 8 || !(maxDrift > 0) ||
        folds.m_folds.size() != static_cast<size_t>(folds.m_count) * folds.m_bins ||
        folds.m_middles.size() != static_cast<size_t>(folds.m_count))
        return std::nullopt;
    double span = 0.0;
    for (double t : folds.m_middles)
        span = std::max(span, std::fabs(t));
    // From the middle stretch to the farthest, at least one bin either way.
    const double search = std::max(maxDrift * span, 1.0);
    const WindowSpectra w = MakeWindowSpectra(folds, plateauWidth, search);
    if (w.m_harmonics < 2 || !(w.m_span > 0))
        return std::nullopt;

    // The template starts as the plain sum and is rebuilt at each better drift, so that a
    // plateau smeared by the sweep's residual drift sharpens round by round.
    const std::vector<Complex> cross = CrossSpectra(w, -1);
    double c = 0.0;
    double v = 0.0; // drift from the middle to the farthest stretch, bins
    // A best match at the edge of the search says the sweep missed the rate by more than
    // the search reaches, not where the rate is.
    if (!Search(w, cross, 0.0, search, c, v) || std::fabs(v) > search - GRID_BINS)
        return std::nullopt;

    // Jackknife: the search again without each stretch in turn, over the neighbourhood of
    // the full fit. Climbing only from the full fit would stay on its hill and miss that a
    // weak plateau's match can have several hills of nearly equal height close together,
    // any of which the data could have favoured.
    const int count = folds.m_count;
    std::vector<double> replicas;
    for (int left = 0; left < count; ++left) {
        const std::vector<Complex> partial = CrossSpectra(w, left);
        double cl = 0.0;
        double vl = 0.0;
        if (!Search(w, partial, v, std::min(search, JACKKNIFE_BINS), cl, vl))
            return std::nullopt;
        replicas.push_back(vl);
    }
    double mean = 0.0;
    for (double r : replicas)
        mean += r;
    mean /= count;
    double scatter = 0.0;
    for (double r : replicas)
        scatter += (r - mean) * (r - mean);
    const double error = std::sqrt(scatter * (count - 1) / count);

    // End to end means from the middle of the first-or-last stretch to the middle.
    DriftEstimate estimate;
    estimate.m_drift = v / w.m_span;
    estimate.m_error = error / w.m_span;
    if (!std::isfinite(estimate.m_drift) || !std::isfinite(estimate.m_error))
        return std::nullopt;
    return estimate;
}

namespace {

// Sums of `width` bins starting at every bin, wrapping.
std::vector<double> WindowSums(const std::vector<double>& fold, int width)
{
    const size_t bins = fold.size();
    std::vector<double> sums(bins, 0.0);
    double sum = 0.0;
    for (int j = 0; j < width; ++j)
        sum += fold[static_cast<size_t>(j) % bins];
    for (size_t s = 0; s < bins; ++s) {
        sums[s] = sum;
        sum += fold[(s + static_cast<size_t>(width)) % bins] - fold[s];
    }
    return sums;
}

// Whether a window starting at q lies clear of the plateau window at `peak` and of one
// window width either side of it.
bool AwayFrom(size_t q, size_t peak, int width, size_t bins)
{
    const size_t distance = (q + bins - peak) % bins; // q - peak, wrapped
    const auto w = static_cast<size_t>(width);
    return distance >= 2 * w && distance <= bins - 2 * w;
}

// Sum and count of the bins away from the plateau window at `peak` (and a window width
// either side of it).
std::pair<double, size_t> SumAway(const std::vector<double>& fold, size_t peak, int width)
{
    const size_t bins = fold.size();
    double sum = 0.0;
    size_t count = 0;
    for (size_t j = 0; j < bins; ++j) {
        const size_t distance = (j + bins - peak + static_cast<size_t>(width)) % bins;
        if (distance >= 3 * static_cast<size_t>(width)) {
            sum += fold[j];
            ++count;
        }
    }
    return {sum, count};
}

double MeanAway(const std::vector<double>& fold, size_t peak, int width)
{
    const auto [sum, count] = SumAway(fold, peak, width);
    return count ? sum / static_cast<double>(count) : 0.0;
}

size_t LargestWindow(const std::vector<double>& sums, double level)
{
    size_t best = 0;
    for (size_t s = 1; s < sums.size(); ++s)
        if (std::fabs(sums[s] - level) > std::fabs(sums[best] - level))
            best = s;
    return best;
}

} // namespace

std::optional<PlateauSignificance> MeasurePlateauSignificance(const SegmentFolds& folds, double drift, int width)
{
    const auto bins = static_cast<size_t>(folds.m_bins);
    const int count = folds.m_count;
    if (count < MIN_STRETCHES || width < 1 || !std::isfinite(drift) ||
        bins < 4 * static_cast<size_t>(width) + 4 || folds.m_folds.size() != count * bins)
        return std::nullopt;

    // Each stretch moved by its drift in whole bins, so the plateaus lie on one another.
    std::vector<std::vector<double>> lined(static_cast<size_t>(count), std::vector<double>(bins));
    std::vector<double> sum(bins, 0.0);
    for (int k = 0; k < count; ++k) {
        const auto shift = static_cast<long long>(std::llround(drift * folds.m_middles[static_cast<size_t>(k)]));
        const long long b = static_cast<long long>(bins);
        const size_t offset = static_cast<size_t>(((shift % b) + b) % b);
        for (size_t j = 0; j < bins; ++j) {
            lined[k][j] = folds.Fold(k)[(j + offset) % bins];
            sum[j] += lined[k][j];
        }
    }
    double level = 0.0;
    for (double v : sum)
        level += v;
    level /= static_cast<double>(bins);
    const std::vector<double> sums = WindowSums(sum, width);
    size_t peak = LargestWindow(sums, width * level);
    peak = LargestWindow(sums, width * MeanAway(sum, peak, width));

    // How a window sum scatters across the stretches away from the plateau, each stretch
    // measured from its own level away from the plateau, as the plateau itself is. The
    // level for a window away from the plateau leaves that window out, so that the window
    // is as independent of its level as the plateau is of its own.
    double scatter = 0.0;
    size_t windows = 0;
    std::vector<std::vector<double>> stretchSums;
    std::vector<std::pair<double, size_t>> away;
    std::vector<double> levels;
    for (int k = 0; k < count; ++k) {
        stretchSums.push_back(WindowSums(lined[k], width));
        away.push_back(SumAway(lined[k], peak, width));
        levels.push_back(width * away.back().first / static_cast<double>(std::max<size_t>(away.back().second, 1)));
    }
    const size_t others = away[0].second > static_cast<size_t>(width) ? away[0].second - width : 0;
    std::vector<double> d(static_cast<size_t>(count));
    for (size_t q = 0; q < bins && others > 0; ++q) {
        if (!AwayFrom(q, peak, width, bins))
            continue;
        double mean = 0.0;
        for (int k = 0; k < count; ++k) {
            const double s = stretchSums[k][q];
            d[k] = s - width * (away[k].first - s) / static_cast<double>(others);
            mean += d[k];
        }
        mean /= count;
        for (int k = 0; k < count; ++k)
            scatter += (d[k] - mean) * (d[k] - mean);
        ++windows;
    }
    if (windows == 0)
        return std::nullopt;
    const double variance = scatter / static_cast<double>(windows) / (count - 1); // of one stretch's window sum
    double plateau = 0.0;
    for (int k = 0; k < count; ++k)
        plateau += stretchSums[k][peak] - levels[k];
    if (!(variance > 0) || !std::isfinite(variance) || !std::isfinite(plateau))
        return std::nullopt;
    PlateauSignificance result;
    result.m_significance = std::fabs(plateau) / std::sqrt(count * variance);
    result.m_centre = std::fmod(static_cast<double>(peak) + (width - 1) * 0.5, static_cast<double>(bins));
    return result;
}
