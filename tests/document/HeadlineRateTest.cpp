// Which rate error a document puts in front: a pick on the sweep graph, else the refined
// figure with its uncertainty, else what the sweep measured (unless detection found no
// xDSL); nothing when nothing was.
#include "document/AnalysisResults.h"

#include <gtest/gtest.h>

// Each case builds a fresh SymbolResults and asks HeadlineRateError which figure leads. The
// expected order is a pick, then a refined figure that has its uncertainty, then the sweep's
// figure. When detection found no xDSL, or the share was not measured, only a pick still gives a
// figure.
TEST(HeadlineRateError, PickedThenRefinedThenSweep)
{
    struct Case {
        const char* what;
        std::optional<double> ppm;
        bool fromSweep;
        std::optional<double> refined;
        std::optional<double> uncertainty;
        bool picked;
        std::optional<RateError> expected;
        std::optional<double> significance = std::nullopt;
        bool detected = true;
        bool noShare = false;                       // the noise measurement measured nothing
        const char* shareNotMeasurable = nullptr;   // it measured, but no share
    };
    using S = RateErrorSource;
    // Members are given by position, and any left off take their defaults: no significance,
    // detected, and a share of 12 %. For example, "swept over noise" and "picked over noise" both
    // set significance 3.3 and detected false; only the pick still yields a figure.
    const Case cases[] = {
        {"swept and refined", 6.25, true, 7.47, 0.16, false, RateError{7.47, 0.16, S::Refined}},
        {"swept only (detection not judged)", 6.25, true, {}, {}, false, RateError{6.25, {}, S::Sweep}},
        {"swept, but the noise measurement measured nothing", -25.0, true, {}, {}, false, std::nullopt, {}, false, true},
        {"swept over a fold whose share is above 100 %", -25.0, true, {}, {}, false, std::nullopt, {}, false, false,
         "the xDSL plateau exceeds the total power"},
        {"swept over noise: no xDSL found", 6.25, true, {}, {}, false, std::nullopt, 3.3, false},
        {"picked over noise", 3.5, true, {}, {}, true, RateError{3.5, {}, S::Picked}, 3.3, false},
        {"picked after a refinement", 3.5, true, 7.47, 0.16, true, RateError{3.5, {}, S::Picked}},
        {"a refined figure without its uncertainty is not one", 6.25, true, 7.47, {}, false, RateError{6.25, {}, S::Sweep}},
        {"the sweep centre, not measured", 0.0, false, {}, {}, false, std::nullopt},
        {"no analysis", {}, false, {}, {}, false, std::nullopt},
        {"no analysis, a stale pick", {}, false, {}, {}, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SymbolResults symbols;
        symbols.m_ppm = c.ppm;
        symbols.m_ppmFromSweep = c.fromSweep;
        symbols.m_ppmRefined = c.refined;
        symbols.m_ppmUncertainty = c.uncertainty;
        symbols.m_detectionSignificance = c.significance;
        symbols.m_xdslDetected = c.detected;
        // Only cases that set noShare leave the share unset, so every other case has a measured
        // share of 12 %.
        if (!c.noShare)
            symbols.m_sharePercent = 12.0;
        symbols.m_shareNotMeasurable = c.shareNotMeasurable;
        // The pick flag is passed apart from the results, so a stale pick with no m_ppm must still
        // give nothing.
        const std::optional<RateError> got = HeadlineRateError(symbols, c.picked);
        // The presence of a value is checked with ASSERT first, so got and expected are only
        // dereferenced below when both hold one.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
        if (!got)
            continue;
        EXPECT_EQ(got->m_ppm, c.expected->m_ppm) << c.what;
        EXPECT_EQ(got->m_uncertainty, c.expected->m_uncertainty) << c.what;
        EXPECT_EQ(got->m_source, c.expected->m_source) << c.what;
    }
    // These are the names the three sources are shown by.
    EXPECT_STREQ(RateErrorSourceName(S::Refined), "refined");
    EXPECT_STREQ(RateErrorSourceName(S::Sweep), "sweep");
    EXPECT_STREQ(RateErrorSourceName(S::Picked), "picked");
}
