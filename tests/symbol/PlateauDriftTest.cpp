// The plateau fit on folds made directly: a box plateau at a known place that moves a known
// number of bins per sample, in Gaussian noise.
#include "symbol/PlateauDrift.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

namespace {

struct FoldSpec {
    unsigned int bins = 494;
    int count = 16;
    double spacing = 120000.0; // samples between stretch middles
    double width = 36.0;       // plateau, bins
    double centre = 240.0;     // plateau middle at the middle sample, bins (bin j spans [j, j + 1))
    double drift = 0.0;        // bins per sample
    double height = 0.0;       // per bin of the plateau
    double level = 0.0;        // constant under everything (carrier products)
    double noise = 1.0;        // per bin
    double line = 0.0;         // amplitude of a cosine standing still in every fold
    int lineHarmonic = 115;    // its cycles per fold
    unsigned seed = 1;
    std::vector<double> shifts; // per stretch (or none): bins its plateau alone is moved by
};

// Each bin holds the part of [j, j + 1) the box covers, times the height.
SegmentFolds MakeFolds(const FoldSpec& spec)
{
    std::mt19937 generator(spec.seed);
    std::normal_distribution<double> noise(0.0, spec.noise);
    SegmentFolds folds;
    folds.m_bins = spec.bins;
    folds.m_count = spec.count;
    for (int k = 0; k < spec.count; ++k) {
        const double middle = (k - (spec.count - 1) / 2.0) * spec.spacing;
        folds.m_middles.push_back(middle);
        const double centre =
            spec.centre + spec.drift * middle + (spec.shifts.empty() ? 0.0 : spec.shifts[static_cast<size_t>(k)]);
        for (unsigned int j = 0; j < spec.bins; ++j) {
            // The plateau wraps around the fold like everything else.
            double covered = 0.0;
            for (double wrap : {-1.0, 0.0, 1.0}) {
                const double lo = std::max<double>(j, centre + wrap * spec.bins - spec.width / 2);
                const double hi = std::min<double>(j + 1.0, centre + wrap * spec.bins + spec.width / 2);
                covered += std::max(0.0, hi - lo);
            }
            const double line = spec.line * std::cos(2 * std::numbers::pi * spec.lineHarmonic * j / spec.bins + 0.3);
            folds.m_folds.push_back(spec.level + spec.height * covered + line +
                                    (spec.noise > 0 ? noise(generator) : 0.0));
        }
    }
    return folds;
}

constexpr double MAX_DRIFT = 3e-6; // bins per sample searched either way (9 ppm-like at 2 MS/s)

// Bins from a to b the short way round the fold.
double Around(double a, double b, double bins)
{
    const double d = std::fmod(b - a + 1.5 * bins, bins) - 0.5 * bins;
    return std::fabs(d);
}

TEST(PlateauFit, FindsTheDriftWithItsSignAndThePlace)
{
    struct Case {
        double drift;
        double height;
        double level;
        double width;
        double centre;
    };
    // Both signs, fractions of a bin end to end, a constant level, an odd width, an inverted
    // plateau, one that wraps around the fold's end.
    for (const Case& c : {Case{1.7e-6, 4.0, 0.0, 36.0, 240.0}, Case{-1.7e-6, 4.0, 0.0, 36.0, 240.0},
                          Case{0.3e-6, 4.0, 500.0, 36.0, 100.0}, Case{-2.2e-6, 2.0, 0.0, 35.3, 300.0},
                          Case{0.0, 4.0, 0.0, 12.0, 60.0}, Case{1.1e-6, -3.0, 0.0, 36.0, 240.0},
                          Case{-0.6e-6, 4.0, 0.0, 36.0, 5.0}}) {
        SCOPED_TRACE(c.drift);
        SCOPED_TRACE(c.centre);
        FoldSpec spec;
        spec.drift = c.drift;
        spec.height = c.height;
        spec.level = c.level;
        spec.width = c.width;
        spec.centre = c.centre;
        const auto fit = FitPlateau(MakeFolds(spec), c.width, -MAX_DRIFT, MAX_DRIFT);
        ASSERT_TRUE(fit);
        ASSERT_TRUE(fit->m_driftFound);
        EXPECT_GT(fit->m_error, 0.0);
        // Within four standard errors, and the error itself well under the 2.5 ppm steps of
        // a sweep (1e-6 bins per sample is 1 ppm).
        EXPECT_NEAR(fit->m_drift, c.drift, 4 * fit->m_error);
        EXPECT_LT(fit->m_error, 0.15e-6 * 4.0 / std::fabs(c.height));
        // The window's middle as the correlator counts it: bin j stands at j, so the
        // plateau's middle c reads as c - 1/2.
        EXPECT_LT(Around(fit->m_centre, c.centre - 0.5, spec.bins), 0.5);
        EXPECT_GT(fit->m_significance, 20.0);
    }
}

// The standard error says how far fits of independent noise scatter, weak plateau or strong.
// A weak one's likelihood spreads over much of the search, and its mean leans towards the
// search's middle (the swept rate) as far as the spread allows: no bias is claimed there.
TEST(PlateauFit, StandardErrorMatchesTheScatter)
{
    struct Case {
        double height;
        bool unbiased;
    };
    for (const Case& c : {Case{1.0, true}, Case{0.3, false}}) {
        SCOPED_TRACE(c.height);
        double sum = 0.0;
        double squares = 0.0;
        double errors = 0.0;
        int within = 0;
        constexpr int RUNS = 40;
        for (int run = 0; run < RUNS; ++run) {
            FoldSpec spec;
            spec.drift = 0.8e-6;
            spec.height = c.height;
            spec.seed = 100 + static_cast<unsigned>(run);
            const auto fit = FitPlateau(MakeFolds(spec), spec.width, -MAX_DRIFT, MAX_DRIFT);
            ASSERT_TRUE(fit);
            const double error = fit->m_drift - spec.drift;
            sum += error;
            squares += error * error;
            errors += fit->m_error;
            within += std::fabs(error) <= 2 * fit->m_error;
        }
        const double scatter = std::sqrt(squares / RUNS);
        const double stated = errors / RUNS;
        std::printf("height %.2f: scatter %.3g, stated %.3g, %d of %d within two\n", c.height, scatter, stated, within, RUNS);
        if (c.unbiased) {
            EXPECT_NEAR(sum / RUNS, 0.0, 3 * scatter / std::sqrt(RUNS));
        }
        EXPECT_GT(stated, 0.7 * scatter);
        EXPECT_LT(stated, 1.5 * scatter);
        EXPECT_GE(within, RUNS * 9 / 10);
    }
}

// Products that lie off the middles of their bins by a known amount per stretch, growing
// from one end of the recording to the other as a slowly creeping fraction makes them:
// read as they are, the plateau seems to drift by that much more; moved back by the
// offsets the folds carry, it drifts as it truly does.
TEST(PlateauFit, OffsetsWithinTheBinsAreNoDrift)
{
    FoldSpec spec;
    spec.height = 4.0;
    spec.drift = 0.9e-6;
    std::vector<double> offsets;
    for (int k = 0; k < spec.count; ++k) {
        offsets.push_back(0.45 * (2.0 * k / (spec.count - 1) - 1));
        // A product that lies past the middle of its bin shows the plateau that much early.
        spec.shifts.push_back(-offsets.back());
    }
    SegmentFolds folds = MakeFolds(spec);
    const auto asRead = FitPlateau(folds, spec.width, -MAX_DRIFT, MAX_DRIFT);
    folds.m_offsets = offsets;
    const auto movedBack = FitPlateau(folds, spec.width, -MAX_DRIFT, MAX_DRIFT);
    ASSERT_TRUE(asRead && movedBack);
    const double seeming = spec.drift - 0.9 / ((spec.count - 1) * spec.spacing);
    EXPECT_NEAR(asRead->m_drift, seeming, 4 * asRead->m_error);
    EXPECT_GT(std::fabs(asRead->m_drift - spec.drift), 0.3e-6);
    EXPECT_NEAR(movedBack->m_drift, spec.drift, 4 * movedBack->m_error);
}

// A plateau that stands far out of every stretch, but whose place wanders from stretch to
// stretch by more than the noise explains (what the likelihood's model does not know of):
// the stated error covers the drift's actual scatter, which the wander sets.
TEST(PlateauFit, AWanderingPlateauStatesTheScatterItShows)
{
    constexpr double WANDER = 0.3; // bins, standard deviation per stretch
    constexpr int RUNS = 12;
    double squares = 0.0;
    int within = 0;
    double least = 1e300;
    FoldSpec spec;
    double moments = 0.0; // sum over the stretches of middle^2 (their middles average 0)
    for (int k = 0; k < spec.count; ++k)
        moments += std::pow((k - (spec.count - 1) / 2.0) * spec.spacing, 2);
    // The standard error of a line's slope through places that scatter by WANDER.
    const double expected = WANDER / std::sqrt(moments);
    for (int run = 0; run < RUNS; ++run) {
        spec.height = 4.0;
        spec.drift = -1.3e-6;
        spec.seed = 300 + static_cast<unsigned>(run);
        std::mt19937 generator(spec.seed);
        std::normal_distribution<double> wander(0.0, WANDER);
        spec.shifts.clear();
        for (int k = 0; k < spec.count; ++k)
            spec.shifts.push_back(wander(generator));
        const auto fit = FitPlateau(MakeFolds(spec), spec.width, -MAX_DRIFT, MAX_DRIFT);
        ASSERT_TRUE(fit);
        const double error = fit->m_drift - spec.drift;
        squares += error * error;
        within += std::fabs(error) <= 2 * fit->m_error;
        least = std::min(least, fit->m_error);
    }
    std::printf("wander %.2f bins: scatter %.3g, expected %.3g, least stated %.3g, %d of %d within two\n", WANDER,
                std::sqrt(squares / RUNS), expected, least, within, RUNS);
    EXPECT_GT(least, 0.6 * expected);
    EXPECT_GE(within, RUNS - 1);
}

// Noise alone: the best match anywhere in the fold, at any drift, stays below the detection
// threshold the analysis uses.
TEST(PlateauFit, NoiseAloneStaysLow)
{
    double sum = 0.0;
    constexpr int RUNS = 20;
    for (unsigned seed = 1; seed <= RUNS; ++seed) {
        FoldSpec spec;
        spec.seed = seed;
        spec.level = seed % 2 ? 0.0 : 250.0;
        const auto fit = FitPlateau(MakeFolds(spec), 36.0, -MAX_DRIFT, MAX_DRIFT);
        ASSERT_TRUE(fit);
        EXPECT_LT(fit->m_significance, 4.5) << seed;
        sum += fit->m_significance;
    }
    // The largest of some tens of independent places and drifts, both signs: about 3.
    EXPECT_GT(sum / RUNS, 2.0);
    EXPECT_LT(sum / RUNS, 3.8);
}

// Two carriers spaced by a whole multiple of the extended-symbol rate leave a cosine that
// stands still in every fold; it does not fluctuate from stretch to stretch, and must not
// pass for a plateau (nor hide one).
TEST(PlateauFit, AStandingLineIsNoPlateau)
{
    for (double height : {0.0, 0.5}) {
        SCOPED_TRACE(height);
        FoldSpec spec;
        spec.line = 10.0;
        spec.height = height;
        spec.drift = 0.7e-6;
        const auto fit = FitPlateau(MakeFolds(spec), spec.width, -MAX_DRIFT, MAX_DRIFT);
        ASSERT_TRUE(fit);
        if (height == 0.0) {
            EXPECT_LT(fit->m_significance, 4.5);
        } else {
            EXPECT_NEAR(fit->m_significance, height * 24, 3.0);
            EXPECT_NEAR(fit->m_drift, spec.drift, 3 * fit->m_error);
        }
    }
}

// A plateau's significance grows with its height as the matched sum predicts: height 0.25
// over 16 stretches of 36 bins in unit noise stands 0.25 * sqrt(16 * 36) = 6 deviations out.
TEST(PlateauFit, SignificanceFollowsTheHeight)
{
    for (double height : {0.25, 1.0}) {
        FoldSpec spec;
        spec.height = height;
        spec.drift = 1.2e-6;
        const auto fit = FitPlateau(MakeFolds(spec), 36.0, -MAX_DRIFT, MAX_DRIFT);
        ASSERT_TRUE(fit);
        EXPECT_NEAR(fit->m_significance, height * 24, 2.0 + 0.1 * height * 24);
    }
}

// The weight of a drift against the likelihood integrated over every place of the fold, for
// a match whose z falls off as a parabola from its best place (the likelihood signed as the
// fit signs it, exp(z |z| / 2)): a narrow hill as Laplace has it, a flat one as the whole
// fold, and never more than the whole fold at the best z, whatever the curvature.
TEST(PlaceLikelihood, AgreesWithTheIntegralOverTheFold)
{
    struct Case {
        double z;
        double curvature;
        bool exact; // the integral is what the weight should be, not only its bound
    };
    constexpr unsigned int BINS = 494;
    const double halfLog2Pi = 0.5 * std::log(2 * std::numbers::pi);
    for (const Case& c : {Case{6.0, 0.2, true}, Case{25.0, 0.8, true}, Case{3.0, 1e-7, true}, Case{4.0, 0.0, true},
                          Case{3.0, 1e-14, true}, Case{-0.5, 0.3, false}, Case{-2.0, -0.1, false}, Case{0.0, 0.0, false}}) {
        SCOPED_TRACE(c.z);
        SCOPED_TRACE(c.curvature);
        // The integral in steps of 1/64 bin, scaled by the best place's own term so that it
        // stays finite.
        double integral = 0.0;
        constexpr int STEPS = 64;
        for (unsigned int i = 0; i < BINS * STEPS; ++i) {
            const double d = std::min<double>(i, BINS * STEPS - i) / STEPS;
            const double z = c.z - c.curvature / 2 * d * d;
            integral += std::exp(z * std::fabs(z) / 2 - c.z * std::fabs(c.z) / 2) / STEPS;
        }
        const double weight = PlaceLogLikelihood(c.z, c.curvature, BINS) + halfLog2Pi - c.z * std::fabs(c.z) / 2;
        EXPECT_LE(weight, std::log(static_cast<double>(BINS)) + 1e-9);
        if (c.exact) {
            EXPECT_NEAR(weight, std::log(integral), 0.05);
        }
        EXPECT_TRUE(std::isfinite(weight));
    }
}

TEST(PlateauFit, NothingToFitIsNotMeasured)
{
    FoldSpec spec;
    spec.height = 4.0;
    SegmentFolds few = MakeFolds(spec);
    few.m_count = 3;
    few.m_folds.resize(3 * few.m_bins);
    few.m_middles.resize(3);
    EXPECT_FALSE(FitPlateau(few, spec.width, -MAX_DRIFT, MAX_DRIFT));
    EXPECT_FALSE(FitPlateau(MakeFolds(spec), 0.0, -MAX_DRIFT, MAX_DRIFT));   // no plateau width
    EXPECT_FALSE(FitPlateau(MakeFolds(spec), spec.width, 1.0, -1.0)); // no drift range
    EXPECT_FALSE(FitPlateau(MakeFolds(spec), spec.width, std::nan(""), MAX_DRIFT));
    EXPECT_FALSE(FitPlateau(SegmentFolds{}, spec.width, -MAX_DRIFT, MAX_DRIFT));
    SegmentFolds broken = MakeFolds(spec);
    broken.m_folds[7] = std::nan("");
    EXPECT_FALSE(FitPlateau(broken, spec.width, -MAX_DRIFT, MAX_DRIFT));
    // No fluctuation at all, only a level: no scale to judge a plateau by.
    FoldSpec flat;
    flat.noise = 0.0;
    flat.level = 100.0;
    EXPECT_FALSE(FitPlateau(MakeFolds(flat), spec.width, -MAX_DRIFT, MAX_DRIFT));
    // A search of nothing still finds the plateau, at no drift.
    const auto still = FitPlateau(MakeFolds(spec), spec.width, 0.0, 0.0);
    ASSERT_TRUE(still);
    EXPECT_EQ(still->m_drift, 0.0);
}

// A plateau drifting far beyond the search is reported as missed, not as the search's edge.
TEST(PlateauFit, ADriftBeyondTheSearchIsNotFound)
{
    FoldSpec spec;
    spec.height = 4.0;
    spec.drift = 12e-6;
    const auto fit = FitPlateau(MakeFolds(spec), spec.width, -MAX_DRIFT, MAX_DRIFT);
    ASSERT_TRUE(fit);
    EXPECT_FALSE(fit->m_driftFound);
    // The range need not be centred: the same plateau is found by a search reaching it on
    // one side only, and missed by one on the other side.
    spec.drift = 1.5e-6;
    const auto ahead = FitPlateau(MakeFolds(spec), spec.width, 0.0, 2 * MAX_DRIFT);
    ASSERT_TRUE(ahead && ahead->m_driftFound);
    EXPECT_NEAR(ahead->m_drift, spec.drift, 4 * ahead->m_error);
    const auto behind = FitPlateau(MakeFolds(spec), spec.width, -2 * MAX_DRIFT, 0.0);
    ASSERT_TRUE(behind);
    EXPECT_FALSE(behind->m_driftFound);
}

} // namespace

// An LO off the subcarrier grid turns the plateau by a phase: the in-phase folds keep
// height * cos(phase) of it, the quadrature folds height * sin(phase), each with noise of
// its own. The phase is found from the two, and the folds turned back by it give the
// plateau its whole height again, whatever the phase (a quarter turn leaves nothing in
// phase at all).
TEST(PlateauPhase, TurnsTheWholePlateauBackInPhase)
{
    for (const double phase : {0.0, 0.7, std::numbers::pi / 2, 2.5, -std::numbers::pi / 2, -3.0}) {
        SCOPED_TRACE(phase);
        FoldSpec inPhase;
        inPhase.drift = 1.1e-6;
        inPhase.height = 4.0 * std::cos(phase);
        FoldSpec quadrature = inPhase;
        quadrature.height = 4.0 * std::sin(phase);
        quadrature.seed = 2;
        const SegmentFolds i = MakeFolds(inPhase);
        const SegmentFolds q = MakeFolds(quadrature);
        const double found = PlateauPhase(i, q, inPhase.width);
        EXPECT_NEAR(std::remainder(found - phase, 2 * std::numbers::pi), 0.0, 0.05);

        const auto alone = FitPlateau(i, inPhase.width, -MAX_DRIFT, MAX_DRIFT);
        const auto turned = FitPlateau(TurnedFolds(i, q, found), inPhase.width, -MAX_DRIFT, MAX_DRIFT);
        ASSERT_TRUE(alone);
        ASSERT_TRUE(turned);
        // The whole plateau: as high as an in-phase one of height 4 shows (about 90), against
        // |cos(phase)| of it from the in-phase part alone.
        EXPECT_GT(turned->m_significance, 80.0);
        EXPECT_LT(alone->m_significance, std::fabs(std::cos(phase)) * 100.0 + 8.0);
        EXPECT_NEAR(turned->m_drift, 1.1e-6, 4 * turned->m_error);
    }
}

TEST(PlateauPhase, FoldsThatDoNotMatchAreLeftInPhase)
{
    FoldSpec spec;
    spec.height = 4.0;
    const SegmentFolds i = MakeFolds(spec);
    spec.count = 8;
    const SegmentFolds shorter = MakeFolds(spec);
    EXPECT_EQ(PlateauPhase(i, shorter, 36.0), 0.0);
    EXPECT_EQ(TurnedFolds(i, shorter, 1.0).m_folds, i.m_folds);
    // Nothing but zeros has no phase to tell.
    SegmentFolds silent = i;
    std::fill(silent.m_folds.begin(), silent.m_folds.end(), 0.0);
    EXPECT_EQ(PlateauPhase(silent, silent, 36.0), 0.0);
}

// Folds of noise alone, turned by the phase they show: the best match anywhere gains only
// about a third of a standard deviation over the in-phase folds alone (the phase is one
// more thing chosen to fit), and the detection threshold is measured with that gain. A
// turn that kept the quadrature part's power instead of projecting it would gain far more.
TEST(PlateauPhase, NoiseAloneGainsLittleTurned)
{
    constexpr int RECORDINGS = 40;
    double alone = 0.0;
    double turned = 0.0;
    for (int r = 0; r < RECORDINGS; ++r) {
        FoldSpec spec;
        spec.count = 32;
        spec.seed = 100 + 2 * static_cast<unsigned>(r);
        const SegmentFolds i = MakeFolds(spec);
        spec.seed += 1;
        const SegmentFolds q = MakeFolds(spec);
        const auto a = FitPlateau(i, spec.width, -MAX_DRIFT, MAX_DRIFT);
        const auto t = FitPlateau(TurnedFolds(i, q, PlateauPhase(i, q, spec.width)), spec.width, -MAX_DRIFT, MAX_DRIFT);
        ASSERT_TRUE(a && t);
        alone += a->m_significance / RECORDINGS;
        turned += t->m_significance / RECORDINGS;

    }
    EXPECT_GT(alone, 2.5);
    EXPECT_GT(turned, alone - 0.1);
    EXPECT_LT(turned, alone + 0.5);
}
