// The refined rate error and the xDSL verdict: the recording folded stretch by stretch at
// the swept rate, the plateau followed through the stretches.
#include "symbol/SymbolAnalysis.h"

#include "platform/Trace.h"
#include "platform/WorkerPool.h"
#include "symbol/DetectionLimit.h"
#include "symbol/PlateauDrift.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// Thirty-two stretches measure the fluctuation from stretch to stretch with 31 degrees of
// freedom per harmonic, while each stretch stays short enough that the sweep's residual
// drift moves its plateau by well under a bin.
constexpr int STRETCHES = 32;
constexpr int MIN_STRETCHES = 4;
constexpr int MIN_SYMBOLS_PER_STRETCH = 8;
// The refinement looks for the rate where the sweep was asked to, not only near the rate
// the sweep found: the sweep is easily fooled by more than its last step. It judges each
// channel alone (half the power of the pair the refinement folds together), and carriers
// blind it, their products lifting every bin of every trial alike while it scores the
// plateau without taking that level off. A sweep range narrower than this (or none) still
// leaves this much either way about the swept rate; a wider one (the range goes up to
// 10000 ppm) is searched no further than the most either way, which keeps the search's
// cost in step with the recording's length.
constexpr double LEAST_SEARCH_PPM = 5.0;
constexpr double MOST_SEARCH_PPM = 50.0;
// The second fold, made at the rate the first one found, looks this many of the first
// uncertainties either way, and never less than LEAST_REFOLD_PPM: its likelihood keeps every
// hill the first one's spread came from.
constexpr double REFOLD_UNCERTAINTIES = 10.0;
constexpr double LEAST_REFOLD_PPM = 1.0;

// The mean of frac(position + m * step) over m = 0 .. length - 1, less one half: how far
// the products of a stretch lie past the middles of their bins. Whole bins per sample fall
// out of the fraction; what is left creeps by `slip` per sample, and the mean of the
// fraction over that creep is its integral (floor(x) / 2 + frac(x)^2 / 2) over its length.
double SubBinOffset(double position, double step, int length)
{
    const double slip = step - std::round(step);
    const double from = position - std::floor(position);
    const double to = from + slip * length;
    const auto integral = [](double x) {
        const double whole = std::floor(x);
        return whole / 2 + (x - whole) * (x - whole) / 2;
    };
    const double mean = std::fabs(to - from) > 1e-9 ? (integral(to) - integral(from)) / (to - from) : from;
    return mean - 0.5;
}

} // namespace

// A product level common to all bins (a carrier's product with itself one symbol later, or
// what is left of a DC offset) shows in a fold as that level times the number of products
// each bin holds, and those numbers differ by one here and there: the partial symbol a
// stretch starts with, and the bins a step off 1 skips or visits twice. The pattern would
// look like structure, so the level times each bin's count is taken off.
void SymbolAnalysis::TakeOffLevel(double* fold, const double* counts) const
{
    double sum = 0.0;
    double products = 0.0;
    for (unsigned int j = 0; j < m_irepeat; ++j) {
        sum += fold[j];
        products += counts[j];
    }
    if (!(products > 0))
        return;
    const double level = sum / products;
    for (unsigned int j = 0; j < m_irepeat; ++j)
        fold[j] -= level * counts[j];
}

SegmentFolds SymbolAnalysis::FoldStretches(int count, int length, double step, double first, SymbolResults& figures)
{
    // Every stretch continues the positions of the one before, so a plateau that keeps its
    // place in the symbol keeps its bin from stretch to stretch at the true rate.
    const int start = CorrelationStart();
    const double bins = m_irepeat;
    SegmentFolds inPhase;
    inPhase.m_bins = m_irepeat;
    inPhase.m_count = count;
    inPhase.m_folds.assign(static_cast<size_t>(count) * m_irepeat, 0.0);
    // An I/Q pair also has the quadrature part of its correlation, I and Q crossed.
    const bool pair = m_channelCount == MAX_ANALYSED_CHANNELS;
    SegmentFolds quadrature = inPhase;
    const double middle = start + 0.5 * count * length;
    for (int k = 0; k < count; ++k) {
        inPhase.m_middles.push_back(start + k * length + 0.5 * length - middle);
        const double position = std::fmod(first + static_cast<double>(k) * length * step, bins);
        inPhase.m_offsets.push_back(SubBinOffset(position, step, length));
    }
    // The stretches side by side, each into folds of its own: their products are integers,
    // so each fold is the same on any thread.
    ParallelFor(static_cast<size_t>(count), [&](size_t k) {
        const int from = start + static_cast<int>(k) * length;
        const double position = std::fmod(first + static_cast<double>(k) * length * step, bins);
        // The products of the stretch, all folded in one walk over its samples, each into a
        // part of its own: 0 and 1, I I' and Q Q' (their sum is the real part of the complex
        // correlation, as in the noise measurement); for an I/Q pair 2 and 3, Q I' and I Q'
        // (the quadrature part Im (I + jQ)(I' - jQ') = Q I' - I Q'); then in 4 how many
        // products each bin holds.
        std::vector<double> work(5 * static_cast<size_t>(m_irepeat));
        const auto part = [&](size_t i) { return work.data() + i * m_irepeat; };
        std::vector<CeCorrelator::ProductFold> products;
        for (int m = 0; m < m_channelCount; ++m)
            products.push_back({m_source[m].get(), &Partner(m), part(static_cast<size_t>(m))});
        if (pair) {
            products.push_back({m_source[1].get(), &Partner(0), part(2)});
            products.push_back({m_source[0].get(), &Partner(1), part(3)});
        }
        double* counts = part(4);
        int symbols = 0;
        m_correlator->FoldEachInto(*m_source[0], Partner(0), products, counts, from, length, m_ioffset, position, step,
                                   symbols);
        const auto addFold = [&](double* fold, const double* product, double sign) {
            for (unsigned int j = 0; j < m_irepeat; ++j)
                fold[j] += sign * product[j];
        };
        double* re = inPhase.m_folds.data() + k * m_irepeat;
        double* im = quadrature.m_folds.data() + k * m_irepeat;
        for (int m = 0; m < m_channelCount; ++m)
            addFold(re, part(static_cast<size_t>(m)), 1.0);
        if (pair) {
            addFold(im, part(2), 1.0);
            addFold(im, part(3), -1.0);
        }
        TakeOffLevel(re, counts);
        if (pair)
            TakeOffLevel(im, counts);
    });
    if (!pair)
        return inPhase;
    // The plateau's phase is what the LO's place off the subcarrier grid made it; turned
    // back by it, the whole plateau stands in the in-phase part.
    quadrature.m_middles = inPhase.m_middles;
    quadrature.m_offsets = inPhase.m_offsets;
    figures.m_plateauPhase = PlateauPhase(inPhase, quadrature, m_ceWidth);
    return TurnedFolds(inPhase, quadrature, *figures.m_plateauPhase);
}

void SymbolAnalysis::RefineRate(double range, double centre, double ppm, SymbolResults& figures)
{
    figures.m_ppmRefined.reset();
    figures.m_ppmUncertainty.reset();
    figures.m_xdslDetected = false;
    figures.m_detectionSignificance.reset();
    figures.m_plateauPhase.reset();
    m_detectablePower = 0.0;
    if (!HasCopies() || m_irepeat == 0 || !std::isfinite(ppm))
        return;
    const int start = CorrelationStart();
    const int usable = UsableLength();
    const double symbols = usable / m_symRepeat;
    const int count = std::min(STRETCHES, static_cast<int>(symbols / MIN_SYMBOLS_PER_STRETCH));
    if (count < MIN_STRETCHES)
        return;

    const double step = m_irepeat * (ppm / 1e6 + 1) / m_symRepeat;
    const double first = std::fmod(m_symRepeat * 0.5 + m_realign, m_symRepeat);
    const int length = usable / count;
    const double middle = start + 0.5 * count * length;
    const SegmentFolds folds = FoldStretches(count, length, step, first, figures);

    // A plateau drifting by d bins per sample lies still about ppm - d / binsPerPpm.
    const double binsPerPpm = 1e-6 * m_irepeat / m_symRepeat;
    const double reach = std::isfinite(range) ? std::max(range, LEAST_SEARCH_PPM) : LEAST_SEARCH_PPM;
    const double middlePpm = std::isfinite(centre) ? centre : ppm;
    const double lowest = std::max(std::min(middlePpm - reach, ppm - LEAST_SEARCH_PPM), ppm - MOST_SEARCH_PPM);
    const double highest = std::min(std::max(middlePpm + reach, ppm + LEAST_SEARCH_PPM), ppm + MOST_SEARCH_PPM);
    const auto fit = FitPlateau(folds, m_ceWidth, (ppm - highest) * binsPerPpm, (ppm - lowest) * binsPerPpm);
    if (!fit)
        return;
    // Each bin of a stretch's fold holds about length * step / m_irepeat products.
    m_detectablePower = DetectablePlateauHeight(folds, m_ceWidth, DETECTION_THRESHOLD) * m_irepeat / (length * step);
    figures.m_detectionSignificance = fit->m_significance;
    figures.m_xdslDetected = fit->m_significance >= DETECTION_THRESHOLD;
    if (!fit->m_driftFound || !figures.m_xdslDetected)
        return;

    // A plateau drifting by d bins per sample through folds made at bin step s lies still
    // at step s - d.
    const auto rateOf = [&](double foldStep, const PlateauFit& f) {
        return ((foldStep - f.m_drift) * m_symRepeat / m_irepeat - 1) * 1e6;
    };
    const auto errorOf = [&](const PlateauFit& f) { return f.m_error * m_symRepeat / m_irepeat * 1e6; };
    PlateauFit found = *fit;
    double refined = rateOf(step, found);
    double error = errorOf(found);
    if (!std::isfinite(refined) || !std::isfinite(error))
        return;
    // The first fold was made at the swept rate, up to a sweep step away from the true one,
    // so each stretch holds its plateau smeared by the drift across it, which the plateau's
    // template does not know. What the drift read through that smear gets wrong is common to
    // the stretches: no scatter from stretch to stretch shows it, and at high SNR it was most
    // of what the stated uncertainty left out. Folded once more at the rate found, the
    // plateau stands still in every stretch to within the first uncertainty. A fold already that close (a weak
    // plateau's uncertainty spans the sweep's steps) is left as it is: a second one would
    // only draw its likelihood afresh.
    if (std::fabs(refined - ppm) > error) {
        const double refoldStep = m_irepeat * (refined / 1e6 + 1) / m_symRepeat;
        const double refoldReach = std::max(LEAST_REFOLD_PPM, REFOLD_UNCERTAINTIES * error);
        const std::optional<double> phase = figures.m_plateauPhase;
        const SegmentFolds refolded = FoldStretches(count, length, refoldStep, first, figures);
        // The verdict and its plateau phase stay the first fold's: only the rate is read again.
        figures.m_plateauPhase = phase;
        const auto again = FitPlateau(refolded, m_ceWidth, -refoldReach * binsPerPpm, refoldReach * binsPerPpm);
        if (again && again->m_driftFound) {
            const double r = rateOf(refoldStep, *again);
            const double e = errorOf(*again);
            if (std::isfinite(r) && std::isfinite(e)) {
                refined = r;
                error = e;
                found = *again;
            }
        }
    }
    figures.m_ppmRefined = refined;
    figures.m_ppmUncertainty = error;
    // At the refined step the plateau keeps the place it has at the middle sample; the
    // fold then starts where that place lands at bin m_irepeat / 2, as m_realign does.
    const double start0 = first + found.m_drift * (middle - start) + 0.5 * m_irepeat - found.m_centre;
    const double realign = std::fmod(start0 - m_symRepeat * 0.5, m_symRepeat);
    m_realignRefined = realign < 0 ? realign + m_symRepeat : realign;
}

void SymbolAnalysis::ReportRefinement(const SymbolResults& r)
{
    if (r.m_detectionSignificance)
        Trace("xDSL detection: significance %.1f, threshold %.1f (false alarm about 1 in %d): %s\n",
              *r.m_detectionSignificance, DETECTION_THRESHOLD, DETECTION_FALSE_ALARM,
              r.m_xdslDetected ? "found" : "no xDSL found");
    else
        Trace("xDSL detection: not measurable (too few symbols or too narrow a plateau): no xDSL found\n");
    if (r.m_ppmRefined && r.m_ppmUncertainty)
        Trace("Refined sample-rate error = %+.3f ppm +- %.3f ppm\n", *r.m_ppmRefined, *r.m_ppmUncertainty);
    else if (r.m_xdslDetected)
        Trace("Refined sample-rate error is not measurable: the plateau's drift could not be fitted\n");
    else
        Trace("Refined sample-rate error is not measurable: no xDSL found\n");
}
