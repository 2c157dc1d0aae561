#include "symbol/PlateauDrift.h"

#include "symbol/PlateauHarmonics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <utility>

namespace {

using namespace plateau;

// Fewer stretches leave too few to measure the fluctuation from stretch to stretch.
constexpr int MIN_STRETCHES = 4;
constexpr unsigned int MIN_BINS = 8;
constexpr double COARSE_STEP = 0.5; // drift search step, bins at the farthest stretch
// Drifts whose log-likelihood lies this far below the best still get their share (e^-14).
constexpr double PLAUSIBLE = 14.0;
constexpr int MAX_FINE = 4001;      // drifts at which the likelihood is integrated
// Standard deviations a plateau stands out of a single stretch's noise, at least, for the
// places of the stretches one by one to say how far the drift can be off.
constexpr double STRETCH_SIGNIFICANCE = 12.0;
// Widths of the plateau's edge ramps tried, bins: sharp for a DMT that fills the recorded
// band, softer for one that fills part of it (its products decorrelate more slowly).
constexpr std::array<double, 4> EDGES = {0.0, 1.0, 2.0, 4.0};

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

// Where the plateau stands far out of every stretch's own noise, each stretch shows its
// own place, and how those places scatter about the line the drift draws through them
// measures the drift's error directly: anything that moves a stretch's plateau, whatever
// the likelihood's model leaves out, shows in that scatter. The standard error of the
// line's slope (bins at the farthest stretch), or 0 when the plateau is too weak in a
// single stretch for its place to be told from noise.
double ScatterAboutLine(const Spectra& s, const std::vector<double>& a, double drift, double centre,
                        double significance)
{
    const auto n = static_cast<size_t>(s.m_count);
    if (n < 4 || !(significance / std::sqrt(static_cast<double>(n)) >= STRETCH_SIGNIFICANCE))
        return 0.0;
    const auto h = static_cast<size_t>(s.m_harmonics);
    std::vector<double> places(n);
    ForEachDrift(s, n, [&](PlaceScan&, size_t k) {
        const Complex turn = std::polar(1.0, s.Omega(1) * drift * s.m_where[k]);
        std::vector<Complex> one(h);
        Complex z = turn;
        for (size_t m = 0; m < h; ++m, z *= turn)
            one[m] = s.Of(static_cast<int>(k))[m] * z;
        places[k] = Climb(s, one, a, centre).c - centre;
    });
    double tMean = 0.0;
    double rMean = 0.0;
    for (size_t k = 0; k < n; ++k) {
        tMean += s.m_where[k];
        rMean += places[k];
    }
    tMean /= static_cast<double>(n);
    rMean /= static_cast<double>(n);
    double tt = 0.0;
    double tr = 0.0;
    for (size_t k = 0; k < n; ++k) {
        tt += (s.m_where[k] - tMean) * (s.m_where[k] - tMean);
        tr += (s.m_where[k] - tMean) * (places[k] - rMean);
    }
    if (!(tt > 0))
        return 0.0;
    const double slope = tr / tt;
    double squares = 0.0;
    for (size_t k = 0; k < n; ++k) {
        const double r = places[k] - rMean - slope * (s.m_where[k] - tMean);
        squares += r * r;
    }
    return std::sqrt(squares / static_cast<double>(n - 2) / tt);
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
    const double scatter = ScatterAboutLine(s, a, mean, atMean.places[0].c, fit.m_significance);
    const double bins = s.m_bins;
    const double centre = std::fmod(atMean.places[0].c - 0.5, bins);
    fit.m_centre = centre < 0 ? centre + bins : centre;
    fit.m_drift = mean / s.m_span;
    fit.m_error = std::max(error, scatter) / s.m_span;
    // A best drift at the end of the search says the rate is further off than it reaches.
    const double top = walk.drifts[walk.best];
    fit.m_driftFound = most - least < 2 * COARSE_STEP || (top > least + COARSE_STEP && top < most - COARSE_STEP);
    if (!std::isfinite(fit.m_drift) || !std::isfinite(fit.m_error) || !std::isfinite(fit.m_significance) ||
        !std::isfinite(fit.m_centre))
        return std::nullopt;
    return fit;
}
