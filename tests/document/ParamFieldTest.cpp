/*
 * Checks the option tables of the analysis, view and generation parameter sets. Each option name
 * is looked up in the set's Fields() list, and its text is stored through StoreFieldText, which
 * returns a refusal message or nothing when it accepts the text. The cases pin the accepted ranges
 * and exact messages, show that refused text leaves the old value in place, and check the defaults
 * and field order. They also check what CopyFrom and CopyViewValuesFrom carry over.
 */
#include "document/AnalysisParams.h"
#include "document/GenParams.h"
#include "document/ViewParams.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

// Finds the entry for option in Params::Fields() and stores text into the member that entry->value
// selects on params. An unknown option fails the test and returns a refusal of its own, so the
// caller never reads it as accepted.
template <class Params>
std::optional<std::string> Store(Params& params, const std::string& option, const std::string& text)
{
    const auto* entry = FindFieldByOption<Params>(Params::Fields(), option);
    EXPECT_NE(entry, nullptr) << option;
    if (!entry)
        return "no such option";
    return StoreFieldText(entry->field, entry->value(params), text);
}

// One row of the range table; set names the parameter set, and any name other than "analysis" or
// "view" goes to the generation parameters.
struct Case {
    const char* set;
    const char* option;
    const char* text;
    const char* refusal; // nullptr: accepted
};

// Each case stores into freshly default-constructed objects, so no case sees a value left by an
// earlier one.
std::optional<std::string> StoreIn(const Case& c)
{
    CanalysisParams analysis;
    CviewParams view;
    CgenParams gen;
    const std::string set = c.set;
    if (set == "analysis")
        return Store(analysis, c.option, c.text);
    if (set == "view")
        return Store(view, c.option, c.text);
    return Store(gen, c.option, c.text);
}

} // namespace

TEST(ParamField, RangesAndMessagesAreThoseOfTheDialogs)
{
    // Edges are tried on both sides: max-length takes 0.1 and 400 but gives the range message for
    // 0.05 and 400.0001. Non-numeric, empty and "nan" text get the plain number message, while "
    // 2.5 " shows that surrounding spaces are accepted. Integer fields refuse "5.5" and
    // "99999999999" with the integer message, and switches take "on" or "0" but not "2" or
    // "maybe".
    const Case cases[] = {
        {"analysis", "max-length", "0.05", "Enter a number between 0.1 and 400."},
        {"analysis", "max-length", "0.1", nullptr},
        {"analysis", "max-length", "400", nullptr},
        {"analysis", "max-length", "400.0001", "Enter a number between 0.1 and 400."},
        {"analysis", "max-length", "abc", "Enter a number."},
        {"analysis", "max-length", "", "Enter a number."},
        {"analysis", "max-length", "nan", "Enter a number."},
        {"analysis", "max-length", " 2.5 ", nullptr},
        {"analysis", "ce", "1", "Enter an integer between 2 and 16."},
        {"analysis", "ce", "17", "Enter an integer between 2 and 16."},
        {"analysis", "ce", "5.5", "Enter an integer."},
        {"analysis", "ce", "16", nullptr},
        {"analysis", "spacing", "-4312.5", nullptr},
        {"analysis", "ppm-centre", "-10000", nullptr},
        {"analysis", "ppm-centre", "-10001", "Enter a number between -10000 and 10000."},
        {"analysis", "use-refined-ppm", "on", nullptr},
        {"analysis", "use-refined-ppm", "0", nullptr},
        {"analysis", "use-refined-ppm", "2", "Enter on or off."},
        {"view", "width", "0.03", nullptr},
        {"view", "width", "0.02", "Enter a number between 0.03 and 30000."},
        {"view", "averaging", "0", nullptr},
        {"view", "centre", "-7.1", nullptr},
        {"view", "max-hz-per-tone", "-1e6", nullptr},
        {"view", "max-tones-per-mhz", "-3", nullptr},
        {"view", "reveal-masked", "on", nullptr},
        {"view", "reveal-masked", "maybe", "Enter on or off."},
        {"gen", "beta", "16", "Enter an integer between 0 and 15."},
        {"gen", "peak", "32767", nullptr},
        {"gen", "peak", "32768", "Enter a number between 32 and 32767."},
        {"gen", "cw1-khz", "-9.9e7", nullptr},
        {"gen", "cw3-khz", "9.91e7", "Enter a number between -99000000 and 99000000."},
        {"gen", "cw-random", "99999999999", "Enter an integer."},
    };
    for (const Case& c : cases) {
        const auto refusal = StoreIn(c);
        // value_or("accepted") makes an unexpected acceptance show up as that word in the failure
        // output.
        if (c.refusal)
            EXPECT_EQ(refusal.value_or("accepted"), c.refusal) << c.set << " " << c.option << "=" << c.text;
        else
            EXPECT_FALSE(refusal) << c.set << " " << c.option << "=" << c.text << ": " << refusal.value_or("");
    }
}

TEST(ParamField, RefusedTextLeavesTheValueAndAcceptedTextStoresIt)
{
    CanalysisParams params;
    // A refusal returns the message, hence EXPECT_TRUE, and max-length keeps its default of 3.
    EXPECT_TRUE(Store(params, "max-length", "0.05"));
    EXPECT_EQ(params.m_maxFileLength, 3.0);
    EXPECT_FALSE(Store(params, "max-length", "12.5"));
    EXPECT_EQ(params.m_maxFileLength, 12.5);
    EXPECT_FALSE(Store(params, "ce", "9"));
    EXPECT_EQ(params.m_cyclicExtension, 9);
    // "no" is accepted text for a switch and turns it off.
    EXPECT_FALSE(Store(params, "use-refined-ppm", "no")); // on by default
    EXPECT_FALSE(params.m_useRefinedPpm);
    CanalysisParams copy;
    copy.CopyFrom(params); // a new document takes the defaults, switch included
    EXPECT_FALSE(copy.m_useRefinedPpm);
    EXPECT_EQ(copy.m_cyclicExtension, 9);

    CgenParams gen;
    // cw2-khz maps to index 1 of m_cwFrequency, and index 0 keeps its default of 0.
    EXPECT_FALSE(Store(gen, "cw2-khz", "150.5"));
    EXPECT_EQ(gen.m_cwFrequency[1], 150.5);
    EXPECT_EQ(gen.m_cwFrequency[0], 0.0);
}

TEST(ParamField, DefaultsAndDialogOrder)
{
    const CanalysisParams analysis;
    EXPECT_EQ(analysis.m_maxFileLength, 3.0);
    EXPECT_EQ(analysis.m_rawFftBandwidth, 250.0);
    EXPECT_EQ(analysis.m_carrierNotchLevel, 6.0);
    EXPECT_EQ(analysis.m_cyclicExtension, 5);
    EXPECT_EQ(analysis.m_subcarrierSpacing, 4312.5);
    EXPECT_EQ(analysis.m_ppmSweepRange, 25.0);
    EXPECT_EQ(analysis.m_ppmCentre, 0.0);
    EXPECT_TRUE(analysis.m_useRefinedPpm);
    // Eight analysis fields, the last of them a Switch.
    const auto analysisFields = CanalysisParams::Fields();
    ASSERT_EQ(analysisFields.size(), 8u);
    EXPECT_EQ(analysisFields[7].field.kind, FieldKind::Switch);

    const CgenParams gen;
    EXPECT_EQ(gen.m_sampleRateKHz, 2001.0);
    EXPECT_EQ(gen.m_peakSignal, 16383.0);
    // "Beta" is exchanged before "CW db above (total)".
    const auto fields = CgenParams::Fields();
    ASSERT_EQ(fields.size(), 13u);
    EXPECT_EQ(fields[7].field.control, 1008);
    EXPECT_EQ(fields[8].field.control, 1007);

    const CviewParams view;
    EXPECT_EQ(view.m_spectrumWidth, 384.0);
    EXPECT_EQ(view.m_maxHzPerTone, 9000.0);
    EXPECT_EQ(view.m_maxTonesPerMHz, 1000.0);
    EXPECT_FALSE(view.m_showIqRotate);
}

TEST(ParamField, ViewCopyLeavesCalibrationSwitchesAndTables)
{
    CviewParams defaults;
    defaults.m_spectrumWidth = 1000;
    defaults.m_revealMasked = true;
    defaults.m_showIqRotate = true;
    defaults.m_showCalibration = true;
    defaults.m_useThere = true;
    // Any non-null address serves here, since the check is only that the copy leaves m_hereTable
    // null.
    defaults.m_hereTable = reinterpret_cast<CalibrationTable*>(&defaults);

    CviewParams view;
    // The width, reveal-masked and I/Q-rotate values come across, while the calibration switches
    // and the table pointer keep the receiving object's defaults.
    view.CopyViewValuesFrom(defaults);
    EXPECT_EQ(view.m_spectrumWidth, 1000);
    EXPECT_TRUE(view.m_revealMasked);
    EXPECT_TRUE(view.m_showIqRotate);
    EXPECT_FALSE(view.m_showCalibration);
    EXPECT_FALSE(view.m_useThere);
    EXPECT_EQ(view.m_hereTable, nullptr);
}
