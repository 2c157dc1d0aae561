// The refined rate error and the xDSL verdict on recordings made independently of the
// program's generator (RadiatedDmt): DMT at several levels under noise and carriers, and
// recordings without DMT that must not be taken for it.
#include "RadiatedDmt.h"
#include "SymbolTestSupport.h"

#include "platform/Trace.h"
#include "symbol/SymbolText.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <utility>

namespace {

enum class Expect {
    Found,    // detected, refined within tolerancePpm (0: no fixed tolerance) and within three of its standard errors
    Detected, // DMT at -20 dB whose plateau barely stands out of the fold: detected, the rate not claimed
    Nothing,  // no DMT: not detected, no refined rate
};

struct RefineCase {
    const char* name;
    RadiatedSpec spec;
    Expect expect;
    double tolerancePpm;
};

std::vector<RefineCase> Cases()
{
    using K = RecordingKind;
    return {
        {"+10 dB, 2 MS/s", {K::Dmt, 2000000.0, 1.0, 3.7, 10.0, {}, 11}, Expect::Found, 0.2},
        {"0 dB, 1.92 MS/s", {K::Dmt, 1920000.0, 1.0, -12.3, 0.0, {}, 12}, Expect::Found, 0.2},
        {"-5 dB with carriers", {K::Dmt, 2000000.0, 1.2, 21.6, -5.0, {150000.0, -310000.0}, 13}, Expect::Found, 0.2},
        // The carrier blinds the sweep (it stays at 0 ppm); the refinement's search finds the rate.
        {"-10 dB, 1.92 MS/s, carrier", {K::Dmt, 1920000.0, 1.5, -7.45, -10.0, {220000.0}, 14}, Expect::Found, 0.2},
        {"-10 dB, 2 MS/s", {K::Dmt, 2000000.0, 1.0, 0.8, -10.0, {}, 15}, Expect::Found, 0.2},
        // An LO a quarter of the tone spacing off the grid turns the correlation by a quarter
        // turn, which leaves nothing of the plateau in its real part.
        {"-10 dB, LO a quarter tone off", {K::Dmt, 2000000.0, 1.0, 0.8, -10.0, {}, 15, 1078.125}, Expect::Found, 0.2},
        {"-5 dB, LO 2.7 tones off", {K::Dmt, 1920000.0, 1.2, -16.4, -5.0, {150000.0}, 19, 11700.0}, Expect::Found, 0.2},
        {"-15 dB, 2 MS/s", {K::Dmt, 2000000.0, 1.5, 15.2, -15.0, {}, 16}, Expect::Found, 0.0},
        {"-20 dB, 2 MS/s", {K::Dmt, 2000000.0, 1.5, -4.1, -20.0, {}, 17}, Expect::Found, 0.0},
        // Detected, but a hill of noise 10 ppm away outweighs the weak plateau's own.
        {"-20 dB, 1.92 MS/s, carrier", {K::Dmt, 1920000.0, 1.5, 9.9, -20.0, {-410000.0}, 18}, Expect::Detected, 0.0},
        {"noise alone", {K::NoiseOnly, 2000000.0, 1.0, 0.0, 0.0, {}, 21}, Expect::Nothing, 0.0},
        {"noise and two carriers", {K::NoiseOnly, 2000000.0, 1.0, 0.0, 0.0, {120000.0, -275000.0}, 22}, Expect::Nothing, 0.0},
        // 460 kHz apart: a whole 115 extended-symbol rates, so their product stands still in the fold.
        {"noise and two carriers on the symbol grid", {K::NoiseOnly, 1920000.0, 1.5, 0.0, 0.0, {150000.0, -310000.0}, 25},
         Expect::Nothing, 0.0},
        {"noise alone, 1.92 MS/s", {K::NoiseOnly, 1920000.0, 1.5, 0.0, 0.0, {}, 24}, Expect::Nothing, 0.0},
        {"audio-like, 44.1 kHz", {K::AudioLike, 44100.0, 1.5, 0.0, 0.0, {}, 23}, Expect::Nothing, 0.0},
    };
}

class RefinedPpm : public ::testing::TestWithParam<RefineCase> {};

// One row of the table of cases: truth, sweep, refined rate, its uncertainty, the
// significance and the verdict.
void PrintRow(const RefineCase& c, double swept, const SymbolResults& r)
{
    const auto figure = [](const std::optional<double>& v, const char* format) {
        char text[32] = "-";
        if (v)
            std::snprintf(text, sizeof text, format, *v);
        return std::string(text);
    };
    std::printf("| %s | %+.2f | %+.2f | %s | %s | %s | %s |\n", c.name, c.spec.ppm, swept,
                figure(r.m_ppmRefined, "%+.3f").c_str(), figure(r.m_ppmUncertainty, "%.3f").c_str(),
                figure(r.m_detectionSignificance, "%.2f").c_str(), r.m_xdslDetected ? "found" : "no xDSL found");
}

TEST_P(RefinedPpm, MeetsItsTolerances)
{
    const RefineCase& c = GetParam();
    const RadiatedSpec& spec = c.spec;
    AnalysisUnderTest run(MakeRadiatedRecording(spec), 2, spec.sampleRate / 4312.5);
    TraceCapture console;
    ASSERT_TRUE(run.Run(5, 0, nullptr, 25.0, 0.0));
    const SymbolResults& r = run.outcome.m_figures;
    PrintRow(c, run.rate.m_pickedPpm, r);
    // The sweep's own figure is what it always was: the refinement only adds.
    EXPECT_EQ(*r.m_ppm, run.rate.m_pickedPpm);
    if (c.expect == Expect::Nothing) {
        EXPECT_FALSE(r.m_xdslDetected) << console.Text();
        EXPECT_FALSE(r.m_ppmRefined);
        EXPECT_TRUE(console.Contains("Refined sample-rate error is not measurable: no xDSL found\n"));
        return;
    }
    ASSERT_TRUE(r.m_detectionSignificance);
    EXPECT_TRUE(r.m_xdslDetected) << console.Text();
    if (c.expect == Expect::Detected)
        return;
    ASSERT_TRUE(r.m_ppmRefined && r.m_ppmUncertainty);
    EXPECT_GT(*r.m_ppmUncertainty, 0.0);
    // How often the error stays within two standard errors is a matter of many recordings
    // (PlateauFit.StandardErrorMatchesTheScatter); one recording may pass two, not three.
    const double error = std::fabs(*r.m_ppmRefined - spec.ppm);
    EXPECT_LE(error, 3 * *r.m_ppmUncertainty);
    if (c.tolerancePpm > 0) {
        EXPECT_LE(error, c.tolerancePpm);
        // Finer than the sweep: closer to the truth than the sweep's grid point.
        EXPECT_LT(error, std::fabs(run.rate.m_pickedPpm - spec.ppm));
    }
}

// Each case named after its description, letters and digits only ("m20_dB_2_MS_s").
std::string CaseName(const ::testing::TestParamInfo<RefineCase>& info)
{
    std::string name;
    for (const char* c = info.param.name; *c; ++c) {
        if ((*c == '-' || *c == '+') && std::isdigit(static_cast<unsigned char>(c[1])))
            name += *c == '-' ? 'm' : 'p';
        else if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
}

INSTANTIATE_TEST_SUITE_P(Recordings, RefinedPpm, ::testing::ValuesIn(Cases()), CaseName);

// The figures and the console say the same, and nothing that was there before moves.
TEST(RefinedPpmRun, ConsoleLinesFollowTheFigures)
{
    const RadiatedSpec spec{RecordingKind::Dmt, 2000000.0, 1.0, 3.7, 10.0, {}, 11};
    AnalysisUnderTest run(MakeRadiatedRecording(spec), 2, spec.sampleRate / 4312.5);
    TraceCapture console;
    ASSERT_TRUE(run.Run(5, 0, nullptr, 25.0, 0.0));
    const SymbolResults& r = run.outcome.m_figures;
    ASSERT_TRUE(r.m_ppmRefined && r.m_ppmUncertainty && r.m_detectionSignificance);
    char line[200];
    std::snprintf(line, sizeof line, "xDSL detection: significance %.1f, threshold %.1f (false alarm about 1 in %d): found\n",
                  *r.m_detectionSignificance, SymbolAnalysis::DETECTION_THRESHOLD, SymbolAnalysis::DETECTION_FALSE_ALARM);
    EXPECT_TRUE(console.Contains(line)) << console.Text();
    std::snprintf(line, sizeof line, "Refined sample-rate error = %+.3f ppm +- %.3f ppm\n", *r.m_ppmRefined,
                  *r.m_ppmUncertainty);
    EXPECT_TRUE(console.Contains(line)) << console.Text();
    // The new lines come last; the sweep's figure is untouched.
    const std::string& text = console.Text();
    EXPECT_GT(text.find("xDSL detection:"), text.find("intOffset = "));
    EXPECT_EQ(*r.m_ppm, run.rate.m_pickedPpm);
    EXPECT_TRUE(r.m_ppmFromSweep);
}

// With "Use refined PPM" the noise measurement, the rotation and the FFT correlation work
// at the refined rate; the sweep's m_ppm stays, and a rate picked later by hand wins.
TEST(RefinedPpmRun, TheSwitchPassesTheRefinedRateOn)
{
    // The sweep lands 1.2 ppm off here, so the two rates differ in the title's tenths.
    const RadiatedSpec spec{RecordingKind::Dmt, 2000000.0, 1.0, 3.7, 0.0, {}, 11};
    constexpr double CENTRE = 4312.5 * 1646;
    std::array<std::optional<double>, 2> share;
    std::array<std::string, 2> title;
    std::array<double, 2> swept{};
    std::array<std::optional<double>, 2> refined;
    for (int on = 0; on < 2; ++on) {
        // Tuned to a multiple of the tone spacing, as the recording's tones are: the LO turns
        // the grid by only what the rate error makes of 1646 tones.
        AnalysisUnderTest run(MakeRadiatedRecording(spec), 2, spec.sampleRate / 4312.5, CENTRE);
        run.useRefinedPpm = on == 1;
        TraceCapture console;
        ASSERT_TRUE(run.Run(5, 0, nullptr, 25.0, 0.0));
        share[on] = run.outcome.m_figures.m_sharePercent;
        title[on] = run.ce.m_title;
        swept[on] = run.rate.m_pickedPpm;
        refined[on] = run.outcome.m_figures.m_ppmRefined;
        ASSERT_TRUE(refined[on]);
        // The alignment that goes with the rate in use puts the plateau's middle (half-way
        // between its half-height edges) at 0 degrees of the cyclic-extension graph.
        ASSERT_EQ(run.ce.m_traceCount, 1);
        const GraphTrace& fold = *run.ce.m_traces[0];
        double rising = 90;
        double falling = -90;
        for (int i = 0; i < fold.m_count; ++i) {
            if (std::fabs(fold.m_x[i]) < 90 && fold.m_y[i] > 50) {
                rising = std::min(rising, fold.m_x[i]);
                falling = std::max(falling, fold.m_x[i]);
            }
        }
        EXPECT_NEAR(falling - rising, 2 * 5.0 / 69 * 180, 4.0); // the plateau spans the extension
        EXPECT_NEAR((rising + falling) / 2, 0.0, 3.0);
        EXPECT_EQ(run.rate.m_ppm, on ? *refined[on] : run.rate.m_pickedPpm);
        if (on) {
            // The rotation after the run is the one that takes the plateau's measured phase
            // off. The recorder here resamples but has no LO of its own, so the tones keep
            // their grid at the recording's baseband and that is about no rotation at all,
            // while the centre's rotation at the refined rate would be 2.2 degrees.
            const double factor = *refined[on] / 1e6 + 1;
            const double cycles = CENTRE * run->Geometry().m_symWidth / (factor * spec.sampleRate);
            EXPECT_NEAR(-2 * std::numbers::pi * (cycles - std::floor(cycles + 0.5)), 0.0385, 0.001);
            EXPECT_NEAR(run.rate.m_rotation, 0.0, 0.02);
            RateClick click; // on the sweep graph
            click.m_ppm = 1.5;
            run.Click(click);
            EXPECT_EQ(run.rate.m_ppm, 1.5);
            EXPECT_FALSE(run.rate.m_refined);
        }
    }
    EXPECT_EQ(swept[0], swept[1]);
    EXPECT_EQ(*refined[0], *refined[1]);
    EXPECT_NE(swept[0], *refined[0]);
    char expected[100];
    std::snprintf(expected, sizeof expected, "Frequency error =%+6.1f ppm", swept[0]);
    EXPECT_NE(title[0].find(expected), std::string::npos) << title[0];
    std::snprintf(expected, sizeof expected, "Frequency error =%+6.1f ppm", *refined[1]);
    EXPECT_NE(title[1].find(expected), std::string::npos) << title[1];
    ASSERT_TRUE(share[0] && share[1]);
}

// An LO a quarter of the tone spacing off the grid turns the correlation by a quarter turn:
// the noise measurement, which reads the real part, loses the plateau; with the refined
// figures in use the measured phase is taken off and the share is that of a recording
// tuned on the grid.
TEST(RefinedPpmRun, TheSwitchTakesOffTheLoPhase)
{
    const auto shareOf = [](double offsetHz, bool useRefined) {
        RadiatedSpec spec{RecordingKind::Dmt, 2000000.0, 1.0, 3.7, -5.0, {}, 31};
        spec.tuningOffsetHz = offsetHz;
        AnalysisUnderTest run(MakeRadiatedRecording(spec), 2, spec.sampleRate / 4312.5);
        run.useRefinedPpm = useRefined;
        TraceCapture console;
        EXPECT_TRUE(run.Run(5, 0, nullptr, 25.0, 0.0));
        EXPECT_TRUE(run.outcome.m_figures.m_xdslDetected);
        return run.outcome.m_figures.m_sharePercent.value_or(-1.0);
    };
    const double onGrid = shareOf(0.0, false);
    EXPECT_GT(onGrid, 15.0); // -5 dB: about a quarter of the power
    EXPECT_LT(shareOf(1078.125, false), onGrid / 4);
    EXPECT_NEAR(shareOf(1078.125, true), onGrid, onGrid * 0.1);
}

// Recordings that cannot say anything: "not measurable" lines, empty figures, no NaN.
TEST(RefinedPpmRun, NothingToMeasureIsSaidSo)
{
    struct Case {
        const char* name;
        int32_t samples;
        int16_t value; // every sample
        bool noise;    // white noise instead of the constant
    };
    for (const Case& c : {Case{"silent", 200000, 0, false}, Case{"too short", 3000, 0, true},
                          Case{"constant", 200000, 1200, false}}) {
        SCOPED_TRACE(c.name);
        Channels channels = ConstantChannels(c.samples, c.value, c.value);
        if (c.noise) {
            std::mt19937 generator(5);
            std::uniform_int_distribution<int> uniform(-3000, 3000);
            for (auto& channel : {channels[0].get(), channels[1].get()})
                for (int32_t n = 0; n < c.samples; ++n)
                    channel->m_samples[n] = static_cast<int16_t>(uniform(generator));
        }
        AnalysisUnderTest run(std::move(channels), 2, 2000000.0 / 4312.5);
        TraceCapture console;
        ASSERT_TRUE(run.Run(5, 0, nullptr, 25.0, 0.0));
        const SymbolResults& r = run.outcome.m_figures;
        EXPECT_FALSE(r.m_xdslDetected);
        EXPECT_FALSE(r.m_detectionSignificance);
        EXPECT_FALSE(r.m_ppmRefined);
        EXPECT_FALSE(r.m_ppmUncertainty);
        EXPECT_TRUE(console.Contains("xDSL detection: not measurable")) << console.Text();
        EXPECT_TRUE(console.Contains("Refined sample-rate error is not measurable: no xDSL found\n")) << console.Text();
        EXPECT_FALSE(console.Contains("nan")) << console.Text();
        EXPECT_FALSE(console.Contains("inf")) << console.Text();
    }
}

// A symbol under a sample (a very low rate) is refused before anything is measured.
TEST(RefinedPpmRun, ASymbolUnderASampleMeasuresNothing)
{
    AnalysisUnderTest run(ConstantChannels(5000, 100, -100, 4000.0), 2, 4000.0 / 4312.5);
    TraceCapture console;
    EXPECT_FALSE(run.Run(5, 0, nullptr, 25.0, 0.0));
    EXPECT_FALSE(run.outcome.m_figures.m_detectionSignificance);
    EXPECT_FALSE(run.outcome.m_figures.m_ppmRefined);
    EXPECT_FALSE(run.outcome.m_figures.m_xdslDetected);
    EXPECT_FALSE(console.Contains("nan")) << console.Text();
}

} // namespace

// A recorder whose clock runs fast takes its samples too often, so a symbol spans more of
// them and the rate error reads negative; the words say which way the clock is off, on
// recordings resampled to a recorder clock that is off each way.
TEST(ClockInWords, SayWhichWayTheRecordersClockIsOff)
{
    struct Case {
        double clockPpm; // the recorder's clock rate over its nominal rate, less 1, ppm
        const char* way;
    };
    for (const Case& c : {Case{10.0, "fast"}, Case{-10.0, "slow"}}) {
        RadiatedSpec spec;
        spec.xdslToOtherDb = 10.0;
        spec.seed = 31;
        // Samples come (1 + clock) times as often as nominal: a symbol spans nominal x (1 + clock).
        spec.ppm = (1.0 / (1.0 + c.clockPpm * 1e-6) - 1.0) * 1e6;
        AnalysisUnderTest run(MakeRadiatedRecording(spec), 2, spec.sampleRate / DMT_TONE_SPACING);
        TraceCapture console;
        ASSERT_TRUE(run.Run(5, 0, nullptr, 25.0, 0.0));
        const std::optional<double>& refined = run.outcome.m_figures.m_ppmRefined;
        ASSERT_TRUE(refined);
        const std::string words = ClockInWords(*refined);
        double said = 0.0;
        char way[8] = {};
        ASSERT_EQ(std::sscanf(words.c_str(), "the recorder's clock runs %lf ppm %7s", &said, way), 2) << words;
        EXPECT_STREQ(way, c.way) << words;
        EXPECT_NEAR(said, std::fabs(c.clockPpm), 0.2) << words;
    }
}

TEST(ClockInWords, ReadsEachFigureAsTheClockItMeans)
{
    const std::pair<double, std::string> cases[] = {
        {-9.95, "the recorder's clock runs 9.95 ppm fast (its samples come 9.95 ppm too often)"},
        {12.0, "the recorder's clock runs 12.00 ppm slow (its samples come 12.00 ppm too seldom)"},
        {0.004, "the recorder's clock runs at its nominal rate (within 0.005 ppm)"},
        {std::nan(""), ""},
        {-1e6, ""}, // no clock rate reads that
    };
    for (const auto& [ppm, words] : cases)
        EXPECT_EQ(ClockInWords(ppm), words) << ppm;
}
