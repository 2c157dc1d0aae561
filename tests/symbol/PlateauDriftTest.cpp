// The drift fit and the plateau significance on folds made directly: a box plateau at a
// known place that moves a known number of bins per sample, in Gaussian noise.
#include "symbol/PlateauDrift.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

struct FoldSpec {
    unsigned int bins = 494;
    int count = 16;
    double spacing = 120000.0; // samples between stretch middles
    double width = 36.0;       // plateau, bins
    double centre = 240.0;     // plateau middle at the middle sample, bins
    double drift = 0.0;        // bins per sample
    double height = 0.0;       // per bin of the plateau
    double level = 0.0;        // constant under everything (carrier products)
    double noise = 1.0;        // per bin
    unsigned seed = 1;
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
        const double centre = spec.centre + spec.drift * middle;
        for (unsigned int j = 0; j < spec.bins; ++j) {
            const double lo = std::max<double>(j, centre - spec.width / 2);
            const double hi = std::min<double>(j + 1.0, centre + spec.width / 2);
            folds.m_folds.push_back(spec.level + spec.height * std::max(0.0, hi - lo) + noise(generator));
        }
    }
    return folds;
}

constexpr double MAX_DRIFT = 3e-6; // bins per sample searched either way

TEST(PlateauDrift, FindsTheDriftWithItsSign)
{
    struct Case {
        double drift;
        double height;
        double level;
        double width;
    };
    // Both signs, fractions of a bin end to end, a constant level, an odd width.
    for (const Case& c : {Case{1.7e-6, 4.0, 0.0, 36.0}, Case{-1.7e-6, 4.0, 0.0, 36.0}, Case{0.3e-6, 4.0, 500.0, 36.0},
                          Case{-2.2e-6, 2.0, 0.0, 35.3}, Case{0.0, 4.0, 0.0, 12.0}}) {
        SCOPED_TRACE(c.drift);
        FoldSpec spec;
        spec.drift = c.drift;
        spec.height = c.height;
        spec.level = c.level;
        spec.width = c.width;
        const auto fit = FitPlateauDrift(MakeFolds(spec), c.width, MAX_DRIFT);
        ASSERT_TRUE(fit);
        EXPECT_GT(fit->m_error, 0.0);
        // Within four standard errors, and the error itself well under the 2.5 ppm steps of
        // a sweep (1e-6 bins per sample is 1 ppm).
        EXPECT_NEAR(fit->m_drift, c.drift, 4 * fit->m_error);
        EXPECT_LT(fit->m_error, 0.5e-6);
    }
}

// The standard error says how far fits of independent noise scatter.
TEST(PlateauDrift, StandardErrorMatchesTheScatter)
{
    double sum = 0.0;
    double squares = 0.0;
    double errors = 0.0;
    constexpr int RUNS = 30;
    for (int run = 0; run < RUNS; ++run) {
        FoldSpec spec;
        spec.drift = 0.8e-6;
        spec.height = 1.0;
        spec.seed = 100 + static_cast<unsigned>(run);
        const auto fit = FitPlateauDrift(MakeFolds(spec), spec.width, MAX_DRIFT);
        ASSERT_TRUE(fit);
        sum += fit->m_drift - spec.drift;
        squares += (fit->m_drift - spec.drift) * (fit->m_drift - spec.drift);
        errors += fit->m_error;
    }
    const double scatter = std::sqrt(squares / RUNS);
    const double stated = errors / RUNS;
    EXPECT_NEAR(sum / RUNS, 0.0, 3 * scatter / std::sqrt(RUNS)); // no bias
    EXPECT_GT(stated, 0.6 * scatter);
    EXPECT_LT(stated, 1.6 * scatter);
}

TEST(PlateauDrift, NothingToFitIsNotMeasured)
{
    FoldSpec spec;
    spec.height = 4.0;
    SegmentFolds few = MakeFolds(spec);
    few.m_count = 3;
    few.m_folds.resize(3 * few.m_bins);
    few.m_middles.resize(3);
    EXPECT_FALSE(FitPlateauDrift(few, spec.width, MAX_DRIFT));
    EXPECT_FALSE(FitPlateauDrift(MakeFolds(spec), 0.5, MAX_DRIFT));   // plateau under a bin
    EXPECT_FALSE(FitPlateauDrift(MakeFolds(spec), spec.width, 0.0));  // nothing to search
    EXPECT_FALSE(FitPlateauDrift(SegmentFolds{}, spec.width, MAX_DRIFT));
    // A plateau drifting far beyond the search is reported as missed, not as its edge.
    spec.drift = 12e-6;
    EXPECT_FALSE(FitPlateauDrift(MakeFolds(spec), spec.width, MAX_DRIFT));
}

TEST(PlateauSignificance, PlateauAgainstTheFluctuation)
{
    struct Case {
        double height;
        double level;
        double least;
        double most;
        double place; // bins the plateau's middle may be off
    };
    // Height 1 over 16 stretches of 36 bins: 16 * 36 / sqrt(16 * 36) = 24 standard deviations.
    for (const Case& c : {Case{1.0, 0.0, 20.0, 28.0, 1.5}, Case{-1.0, 300.0, 20.0, 28.0, 1.5},
                          Case{0.25, 0.0, 4.0, 8.0, 4.0}}) {
        SCOPED_TRACE(c.height);
        FoldSpec spec;
        spec.height = c.height;
        spec.level = c.level;
        const auto judged = MeasurePlateauSignificance(MakeFolds(spec), 0.0, 36);
        ASSERT_TRUE(judged);
        EXPECT_GT(judged->m_significance, c.least);
        EXPECT_LT(judged->m_significance, c.most);
        EXPECT_NEAR(judged->m_centre, spec.centre - 0.5, c.place); // bin j holds [j, j + 1)
    }
}

TEST(PlateauSignificance, NoiseAloneStaysLow)
{
    for (unsigned seed = 1; seed <= 10; ++seed) {
        FoldSpec spec;
        spec.seed = seed;
        const auto judged = MeasurePlateauSignificance(MakeFolds(spec), 0.0, 36);
        ASSERT_TRUE(judged);
        EXPECT_LT(judged->m_significance, 4.5) << seed; // the largest of ~14 windows
    }
}

// A drifting plateau lined up at its drift stands out more than left smeared.
TEST(PlateauSignificance, LiningUpAtTheDriftSharpensThePlateau)
{
    FoldSpec spec;
    spec.height = 0.5;
    spec.drift = 2.5e-5; // 3 bins per stretch, 45 bins end to end
    const SegmentFolds folds = MakeFolds(spec);
    const auto smeared = MeasurePlateauSignificance(folds, 0.0, 36);
    const auto lined = MeasurePlateauSignificance(folds, spec.drift, 36);
    ASSERT_TRUE(smeared && lined);
    EXPECT_GT(lined->m_significance, smeared->m_significance * 1.3);
}

TEST(PlateauSignificance, NothingToJudgeIsNotMeasured)
{
    FoldSpec spec;
    spec.noise = 0.0; // no fluctuation at all: no scale to judge by
    spec.level = 100.0;
    EXPECT_FALSE(MeasurePlateauSignificance(MakeFolds(spec), 0.0, 36));
    spec.noise = 1.0;
    spec.bins = 100; // no room beside a plateau of 36
    EXPECT_FALSE(MeasurePlateauSignificance(MakeFolds(spec), 0.0, 36));
    EXPECT_FALSE(MeasurePlateauSignificance(MakeFolds(FoldSpec{}), 0.0, 0));
    EXPECT_FALSE(MeasurePlateauSignificance(MakeFolds(FoldSpec{}), std::nan(""), 36));
}

} // namespace
