/*
 * Checks ChooseRate against a table of cases, each starting from a prior RateChoice, the analysis
 * figures, the use-refined option and a RateClick, and compares all six result fields with an
 * Expected row. A ppm click replaces the rate and clears refinement, rotation and window-shift
 * clicks change only their own field, and the refined rate is taken only with the option on and a
 * refined figure present.
 */
#include "symbol/RateChoice.h"
#include "symbol/SymbolResults.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The six RateChoice fields a case must end with, in the table's order.
struct Expected {
    double ppm;
    bool refined;
    double pickedPpm;
    bool byClick;
    double rotation;
    double windowShift;
};

// Builds a click with only the given parts set; an empty optional leaves that part of the choice
// as it was.
RateClick ClickOf(std::optional<double> ppm, std::optional<double> rotation, std::optional<double> windowShift)
{
    RateClick click;
    click.m_ppm = ppm;
    click.m_rotation = rotation;
    click.m_windowShift = windowShift;
    return click;
}

} // namespace

// Which rate is in use, from the rate the sweep picked, the refinement, the option and the
// clicks; the rotation and the window shift ride along.
TEST(RateChoice, ComesFromThePickedRateTheRefinementTheOptionAndTheClicks)
{
    SymbolResults refinedFigures;
    refinedFigures.m_ppmRefined = 2.75;
    const SymbolResults noRefinement;
    RateChoice swept;
    swept.m_pickedPpm = 3.0;
    swept.m_rotation = 0.25;
    swept.m_windowShift = 15.0;
    // The sweep's choice with refinedFigures' 2.75 ppm in use; m_pickedPpm keeps the swept 3.0.
    RateChoice refinedInUse = swept;
    refinedInUse.m_ppm = 2.75;
    refinedInUse.m_refined = true;
    // A rate clicked earlier: both m_ppm and m_pickedPpm hold the click's 1.5.
    RateChoice clicked = swept;
    clicked.m_ppm = 1.5;
    clicked.m_pickedPpm = 1.5;
    clicked.m_byClick = true;

    struct Case {
        const char* what;
        RateChoice before;
        const SymbolResults* figures;
        bool useRefined;
        RateClick click;
        Expected expected;
    };
    const Case cases[] = {
        {"option off", swept, &refinedFigures, false, {}, {3.0, false, 3.0, false, 0.25, 15.0}},
        {"option on", swept, &refinedFigures, true, {}, {2.75, true, 3.0, false, 0.25, 15.0}},
        {"option on, nothing refined", swept, &noRefinement, true, {}, {3.0, false, 3.0, false, 0.25, 15.0}},
        {"a click on the sweep", refinedInUse, &refinedFigures, true, ClickOf(1.5, {}, {}),
         {1.5, false, 1.5, true, 0.25, 15.0}},
        // The rate the refinement started from, clicked: still the click's own rate.
        {"a click at the swept rate", refinedInUse, &refinedFigures, true, ClickOf(3.0, {}, {}),
         {3.0, false, 3.0, true, 0.25, 15.0}},
        {"a clicked rate stays", clicked, &refinedFigures, true, {}, {1.5, false, 1.5, true, 0.25, 15.0}},
        {"a rotation click keeps the refined rate", refinedInUse, &refinedFigures, false, ClickOf({}, 0.5, {}),
         {2.75, true, 3.0, false, 0.5, 15.0}},
        {"a rotation beyond degrees is none", swept, &refinedFigures, false, ClickOf({}, 1e307, {}),
         {3.0, false, 3.0, false, 0.0, 15.0}},
        {"a window-shift click", refinedInUse, &refinedFigures, true, ClickOf({}, {}, -40.0),
         {2.75, true, 3.0, false, 0.25, -40.0}},
    };
    for (const Case& c : cases) {
        // All cases run in one test, so the trace names the case that failed.
        SCOPED_TRACE(c.what);
        const RateChoice rate = ChooseRate(c.before, *c.figures, c.useRefined, c.click);
        EXPECT_EQ(rate.m_ppm, c.expected.ppm);
        EXPECT_EQ(rate.m_refined, c.expected.refined);
        EXPECT_EQ(rate.m_pickedPpm, c.expected.pickedPpm);
        EXPECT_EQ(rate.m_byClick, c.expected.byClick);
        EXPECT_EQ(rate.m_rotation, c.expected.rotation);
        EXPECT_EQ(rate.m_windowShift, c.expected.windowShift);
    }
}
