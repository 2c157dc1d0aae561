// The default analysis gives the same xDSL share wherever the recorder's LO sits against
// the DMT's subcarrier grid, on recordings made independently of the program's generator
// (RadiatedDmt) and with no centre frequency to rotate by.
#include "RadiatedDmt.h"
#include "SymbolTestSupport.h"

#include "platform/Trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

struct Tuned {
    std::optional<double> shareDb; // 10 log10 of the share (%)
    SymbolResults figures;
};

// sweepRange in ppm either way (25 is the default).
Tuned Analyse(RadiatedSpec spec, double offsetHz, bool useRefined, double sweepRange = 25.0)
{
    spec.tuningOffsetHz = offsetHz;
    AnalysisUnderTest run(MakeRadiatedRecording(spec), 2, spec.sampleRate / DMT_TONE_SPACING);
    run.useRefinedPpm = useRefined;
    TraceCapture quiet;
    EXPECT_TRUE(run.Run(5, 0, nullptr, sweepRange, 0.0));
    Tuned tuned;
    tuned.figures = run.outcome.m_figures;
    if (tuned.figures.m_sharePercent && *tuned.figures.m_sharePercent > 0)
        tuned.shareDb = 10 * std::log10(*tuned.figures.m_sharePercent);
    return tuned;
}

// -10 dB: a true share of 9.1 %.
const RadiatedSpec WEAK{RecordingKind::Dmt, 2000000.0, 1.0, 7.5, -10.0, {}, 41};
constexpr double MOST_DB = 0.3; // share off the on-grid one

const Tuned& OnGrid()
{
    static const Tuned onGrid = Analyse(WEAK, 0.0, true);
    return onGrid;
}

class DefaultShareOffTheGrid : public ::testing::TestWithParam<double> {};

TEST_P(DefaultShareOffTheGrid, IsTheShareOnIt)
{
    ASSERT_TRUE(OnGrid().shareDb);
    EXPECT_NEAR(*OnGrid().shareDb, 10 * std::log10(100 / (1 + std::pow(10, 1.0))), 0.5);
    const Tuned off = Analyse(WEAK, GetParam(), true);
    ASSERT_TRUE(off.shareDb);
    EXPECT_NEAR(*off.shareDb, *OnGrid().shareDb, MOST_DB);
    // The rate error in front is the refined one, as close to the truth as it says.
    ASSERT_TRUE(off.figures.m_ppmRefined && off.figures.m_ppmUncertainty);
    EXPECT_LE(std::fabs(*off.figures.m_ppmRefined - WEAK.ppm), 3 * *off.figures.m_ppmUncertainty);
}

// Hz off the grid: an eighth, a quarter and a half of the spacing, and a good part of it below.
INSTANTIATE_TEST_SUITE_P(Offsets, DefaultShareOffTheGrid, ::testing::Values(540.0, 1078.125, 2156.25, -1617.1875),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return (info.param < 0 ? "minus_" : "plus_") +
                                    std::to_string(static_cast<int>(std::fabs(info.param))) + "_Hz";
                         });

// Where the drift gives no rate (here no sweep, so the search reaches only 5 ppm either way of
// 0 and the truth lies beyond it) the measurement works at the sweep's rate, but the plateau's
// measured phase is still taken off: the share does not collapse off the grid as the
// sweep path's does.
TEST(DefaultShareOffTheGridWithoutARefinedRate, KeepsThePlateausPhase)
{
    RadiatedSpec spec = WEAK;
    spec.ppm = 8.0;
    spec.xdslToOtherDb = 0.0;
    const Tuned onGrid = Analyse(spec, 0.0, true, 0.0);
    const Tuned off = Analyse(spec, 1078.125, true, 0.0);
    const Tuned sweepPath = Analyse(spec, 1078.125, false, 0.0);
    for (const Tuned* t : {&onGrid, &off}) {
        EXPECT_FALSE(t->figures.m_ppmRefined);
        EXPECT_TRUE(t->figures.m_plateauPhase);
        ASSERT_TRUE(t->shareDb);
    }
    EXPECT_NEAR(*off.shareDb, *onGrid.shareDb, MOST_DB);
    ASSERT_TRUE(sweepPath.shareDb);
    EXPECT_LT(*sweepPath.shareDb, *onGrid.shareDb - 6.0);
}

// Three quarters of the spacing off the grid the sweep, which reads the real part only,
// lands here at +31 ppm against a true -20, beyond the refinement's reach about it; swept
// again with the plateau's phase taken off it finds the rate, and the share is that on the grid.
TEST(DefaultShareOffTheGridAfterAStraySweep, IsTheShareOnIt)
{
    const RadiatedSpec spec{RecordingKind::Dmt, 2000000.0, 1.0, -19.936, -10.0, {}, 3003};
    const Tuned onGrid = Analyse(spec, 0.0, true);
    const Tuned off = Analyse(spec, 3234.375, true);
    ASSERT_TRUE(onGrid.shareDb && off.shareDb);
    EXPECT_NEAR(*off.shareDb, *onGrid.shareDb, MOST_DB);
    ASSERT_TRUE(off.figures.m_ppmRefined && off.figures.m_ppmUncertainty);
    EXPECT_LE(std::fabs(*off.figures.m_ppmRefined - spec.ppm), 3 * *off.figures.m_ppmUncertainty);
}

} // namespace
