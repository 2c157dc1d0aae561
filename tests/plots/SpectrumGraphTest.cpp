/*
 * Tests BuildSpectrumGraph, which turns a ChannelSpectra and a SpectrumView into a graph. The
 * graph holds a main trace in the chosen level unit, overlays for noise floor, notching,
 * calibration and the second channel, a centre marker, a band plan, shaded xDSL spans, axis titles
 * and a title describing the transform. SpectrumFixture builds spectra from a short deterministic
 * noise recording and overwrites their values with 10 + i % 5, so the peak is 14 unless a test
 * changes it. Each test then adjusts the spectra or the view and builds again.
 */
#include "SpectralTestSupport.h"

#include "calibration/CalibrationTable.h"
#include "graphs/Graph.h"
#include "platform/Trace.h"
#include "spectral/ChannelSpectra.h"
#include "plots/SpectrumGraph.h"

#include <gtest/gtest.h>
#include <cmath>
#include <string>

namespace {

// Spectra of a short noise recording whose spectrum values the tests then set by hand.
struct SpectrumFixture {
    SpectrumFixture(int channelCount, int fftLength, double sampleRate, double centre)
        : channels(MakeChannels(channelCount, fftLength * 4, sampleRate,
                                [](int c, int32_t i) { return ((i * 7919 + c * 104729) % 2001) - 1000.0; }))
    {
        TraceCapture quiet;
        // The spectra get a pointer to here. It already exists, because members are built in
        // declaration order and here comes before spectra.
        spectra = std::make_unique<ChannelSpectra>(ChannelSpan(channels.data(), channels.size()), channelCount,
                                                   fftLength, centre, false, &here, nullptr, nullptr);
        // Values run from 10 to 14, so the unchanged peak is 14 and every relative level lies
        // within 20 log10(10/14) ≈ -2.92 dB of it.
        for (int i = 0; i < spectra->m_binCount; ++i)
            spectra->m_spectrum[i] = 10.0f + i % 5;
        // The view keeps its centre in MHz and its width in kHz: 7100000 Hz becomes 7.1, and
        // 2000000 Hz becomes 2000.
        view.m_spectrumCentre = centre / 1e6;
        view.m_spectrumWidth = sampleRate / 1000;
    }

    Graph Build(int trimmed = 0)
    {
        Graph graph;
        BuildSpectrumGraph(*spectra, graph, view, {}, trimmed);
        return graph;
    }

    Channels channels;
    CalibrationTable here;
    SpectrumView view;
    std::unique_ptr<ChannelSpectra> spectra;
};

// Finds a trace by its legend name; the first match wins. Returns null when no trace has that
// name.
const GraphTrace* TraceNamed(const Graph& graph, const std::string& name)
{
    for (int t = 0; t < graph.m_traceCount; ++t)
        if (graph.m_traces[t]->m_name == name)
            return graph.m_traces[t].get();
    return nullptr;
}

} // namespace

TEST(SpectrumGraph, MainTraceIsRelativeToThePeakWithBandPlanAndCentreMarker)
{
    SpectrumFixture f(2, 64, 2000000, 7100000);
    // Bin 40 becomes the only peak, so the main trace is scaled to 0 dB there.
    f.spectra->m_spectrum[40] = 1000.0f;
    const Graph graph = f.Build();
    ASSERT_GE(graph.m_traceCount, 1);
    const GraphTrace& main = *graph.m_traces[0];
    EXPECT_EQ(main.m_name, "Full");
    // One point per bin: two channels at fftLength 64 give 64 bins.
    EXPECT_EQ(main.m_count, 64);
    EXPECT_EQ(graph.m_xFormat, "%g M");
    EXPECT_EQ(graph.m_yFormat, "%g dB");
    double top = -1e9;
    for (int i = 0; i < main.m_count; ++i)
        top = std::max(top, main.m_y[i]);
    EXPECT_EQ(top, 0.0);
    // Bin 40 of 64 lies 8 bins above the centre.
    EXPECT_DOUBLE_EQ(main.m_x[40], 7.1 + 8 * 2.0 / 64);
    EXPECT_EQ(main.m_y[40], 0.0);
    ASSERT_EQ(graph.m_markerCount, 1);
    EXPECT_DOUBLE_EQ(graph.m_markerX[0], 7.1);
    ASSERT_EQ(graph.m_bandLabels.size(), 7u) << "added even where they lie outside the view";
    EXPECT_EQ(graph.m_bandLabels.at(3.75).m_shortName, "D1");
    EXPECT_EQ(graph.m_bandLabels.at(23.328).m_longName, "Alias of D3");
    // fileLength 256 is the 4 × 64 recorded samples, sets is 256 / 64, and each bin covers 2000000
    // / 64 = 31250 Hz.
    EXPECT_EQ(graph.m_title, "Spectrum Width =   2000KHz fileLength = 256, fftLength = 64, sets = 4, power per 31250.00Hz");
}

TEST(SpectrumGraph, AveragingCountFollowsTheBandwidth)
{
    struct Case {
        double bandwidthInBins;
        const char* powerPer;
    };
    // Bins are 31250 Hz wide.
    for (const Case& c : {Case{0, "power per 31250.00Hz"}, Case{1.49, "power per 31250.00Hz"},
                          Case{1.5, "power per 62500.00Hz"}, Case{1000, "power per 2000000.00Hz"}}) {
        SpectrumFixture f(2, 64, 2000000, 7100000);
        // The bandwidth is given in Hz. 1.49 bins still averages one bin, 1.5 averages two (62500
        // Hz), and 1000 bins stops at the spectrum's 64 bins, 2000000 Hz.
        f.view.m_averagingBandwidth = c.bandwidthInBins * 31250;
        const Graph graph = f.Build();
        EXPECT_NE(graph.m_title.find(c.powerPer), std::string::npos) << c.bandwidthInBins << ": " << graph.m_title;
    }
    // Averaging over the whole band makes every sum the same: a flat 0 dB line.
    SpectrumFixture f(2, 64, 2000000, 7100000);
    f.view.m_averagingBandwidth = 1e9;
    const Graph graph = f.Build();
    for (int i = 0; i < graph.m_traces[0]->m_count; ++i)
        EXPECT_NEAR(graph.m_traces[0]->m_y[i], 0.0, 1e-5);
}

TEST(SpectrumGraph, DisplayUnitSwitchesAtOneMegahertz)
{
    // A centre of exactly 1 MHz already uses MHz; 999999 Hz falls back to kHz.
    SpectrumFixture mega(2, 32, 200000, 1000000);
    EXPECT_EQ(mega.Build().m_xFormat, "%g M");
    EXPECT_EQ(mega.spectra->m_displayUnit, 1e6);
    SpectrumFixture kilo(2, 32, 200000, 999999);
    EXPECT_EQ(kilo.Build().m_xFormat, "%g K");
    EXPECT_EQ(kilo.spectra->m_displayUnit, 1e3);
}

TEST(SpectrumGraph, MaskedBinsLeaveGapsFlaggedOnTheNextPoint)
{
    SpectrumFixture f(2, 16, 16000, 0);
    // A mask value of 0 hides a bin; here bins 5 and 6 are hidden.
    f.spectra->m_displayMask = std::make_unique<float[]>(16);
    for (int i = 0; i < 16; ++i)
        f.spectra->m_displayMask[i] = (i == 5 || i == 6) ? 0.0f : 1.0f;
    const Graph hidden = f.Build();
    const GraphTrace& main = *hidden.m_traces[0];
    EXPECT_EQ(main.m_name, "Notched");
    // Two hidden bins leave 14 points. Trace point 5 is bin 7, the first after the gap, and only
    // it carries flag 1.
    ASSERT_EQ(main.m_count, 14);
    for (int i = 0; i < main.m_count; ++i)
        EXPECT_EQ(main.m_altFlags[i], i == 5 ? 1 : 0) << i;

    // Revealing draws all 16 bins and flags none of them.
    f.view.m_revealMasked = true;
    const Graph revealed = f.Build();
    ASSERT_EQ(revealed.m_traces[0]->m_count, 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(revealed.m_traces[0]->m_altFlags[i], 0);
}

TEST(SpectrumGraph, OverlaysOnlyWithoutAveraging)
{
    SpectrumFixture f(2, 32, 32000, 0);
    // With a noise floor and a notch result, the plain build adds both overlays; 12.5 percent
    // appears as "12% Notched".
    f.spectra->m_noiseFloor = std::make_unique<double[]>(32);
    for (int i = 0; i < 32; ++i)
        f.spectra->m_noiseFloor[i] = 5.0;
    f.spectra->m_notchThreshold = 2.0;
    f.spectra->m_notchedPercent = 12.5;
    const Graph plain = f.Build();
    EXPECT_TRUE(TraceNamed(plain, "Noise floor"));
    EXPECT_TRUE(TraceNamed(plain, "12% Notched"));
    // 2000 Hz covers two of the 1000 Hz bins, so the spectrum is averaged, the overlays are
    // dropped and only the main trace remains.
    f.view.m_averagingBandwidth = 2000;
    const Graph averaged = f.Build();
    EXPECT_FALSE(TraceNamed(averaged, "Noise floor"));
    EXPECT_EQ(averaged.m_traceCount, 1);
}

TEST(SpectrumGraph, CalibrationCurveNameAndValues)
{
    SpectrumFixture f(2, 32, 32000, 0);
    // A flat 3 dB curve across the ±16000 Hz span of the 32000 Hz recording.
    f.here.SetPoints({{-16000, 3.0}, {16000, 3.0}});
    f.view.m_showCalibration = true;
    const Graph graph = f.Build();
    const GraphTrace* curve = TraceNamed(graph, "View Calibration");
    ASSERT_TRUE(curve);
    for (int i = 0; i < curve->m_count; ++i)
        EXPECT_NEAR(curve->m_y[i], 3.0, 1e-4);
    // With calibration the peak bin reads 0 dB plus its calibration.
    double top = -1e9;
    for (int i = 0; i < graph.m_traces[0]->m_count; ++i)
        top = std::max(top, graph.m_traces[0]->m_y[i]);
    EXPECT_NEAR(top, 3.0, 1e-9);
}

TEST(SpectrumGraph, NothingVisibleGivesTitleAndFormatOnly)
{
    SpectrumFixture f(2, 32, 32000, 0);
    f.view.m_spectrumCentre = 500; // far away from the recording's band
    const Graph graph = f.Build(123);
    EXPECT_EQ(graph.m_traceCount, 0);
    // Nothing is in view, so there is no marker or band label either, yet the x format and title
    // are still set.
    EXPECT_EQ(graph.m_markerCount, 0);
    EXPECT_TRUE(graph.m_bandLabels.empty());
    EXPECT_EQ(graph.m_xFormat, "%g K");
    EXPECT_EQ(graph.m_title.rfind("Spectrum Width = ", 0), 0u);
    EXPECT_NE(graph.m_title.find("trimmedLength = 128"), std::string::npos) << graph.m_title;
}

TEST(SpectrumGraph, AllZeroSpectrumStaysFinite)
{
    SpectrumFixture f(2, 32, 32000, 0);
    // An all-zero spectrum has no peak to scale to. Main-trace bins go to SPECTRUM_FLOOR_DB, and
    // with calibration on, every trace must stay finite.
    for (int i = 0; i < 32; ++i)
        f.spectra->m_spectrum[i] = 0.0f;
    f.view.m_showCalibration = true;
    const Graph graph = f.Build();
    ASSERT_GE(graph.m_traceCount, 1);
    for (int t = 0; t < graph.m_traceCount; ++t)
        for (int i = 0; i < graph.m_traces[t]->m_count; ++i)
            ASSERT_TRUE(std::isfinite(graph.m_traces[t]->m_y[i])) << graph.m_traces[t]->m_name;
    EXPECT_EQ(graph.m_traces[0]->m_y[0], SPECTRUM_FLOOR_DB);
}

TEST(SpectrumGraph, OneChannelThereOverlayStartsAtTheCentre)
{
    SpectrumFixture f(1, 32, 32000, 0);
    // One real channel at fftLength 32 gives 16 bins, half the two-channel count.
    ASSERT_EQ(f.spectra->m_binCount, 16);
    f.spectra->m_thereSpectrum = std::make_unique<float[]>(32);
    for (int i = 0; i < 32; ++i)
        f.spectra->m_thereSpectrum[i] = i < 16 ? 12.0f : 1e9f; // values past the bins must not show
    // m_thereBins limits the overlay to 16 values. Any of the 1e9 entries beyond them would break
    // the y < 1 check if drawn.
    f.spectra->m_thereBins = 16;
    const Graph graph = f.Build();
    EXPECT_EQ(graph.m_traces[0]->m_name, "Here(first)");
    const GraphTrace* there = TraceNamed(graph, "There(second)");
    ASSERT_TRUE(there);
    EXPECT_EQ(there->m_count, 16);
    for (int i = 0; i < there->m_count; ++i) {
        // Bins are 32000 / 32 = 1000 Hz wide, so bin i lies i kHz above the centre.
        EXPECT_DOUBLE_EQ(there->m_x[i], i * 1.0) << "kHz above the centre";
        EXPECT_LT(there->m_y[i], 1.0);
    }
}

// The band plan only where the frequencies are absolute; without a centre a note says why it
// is missing. The xDSL spans are shaded either way, where the spectrum shows them.
TEST(SpectrumGraph, BandPlanNeedsAKnownCentreAndSpansAreShaded)
{
    struct Case {
        const char* name;
        int channels;
        double centre;
        DmtSpan span;
        bool bandPlan;
        double low, high; // the shaded span, graph x units
    };
    // A DmtSpan's first two values are in Hz. The shaded span is in kHz from the centre when the
    // I/Q centre is unknown or the channel is real, and in MHz when the I/Q centre is known.
    const Case cases[] = {
        {"I/Q, centre unknown", 2, 0.0, {-300000.0, -120000.0, false, {}, 42}, false, -300.0, -120.0},
        {"I/Q, centre known", 2, 7100000.0, {7000000.0, 7400000.0, true, {"D2"}, 93}, true, 7.0, 7.4},
        {"one real channel", 1, 0.0, {150000.0, 400000.0, true, {"D1"}, 58}, true, 150.0, 400.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpectrumFixture f(c.channels, 64, 2000000, c.centre);
        Graph graph;
        const DmtSpan spans[] = {c.span};
        // The same arguments Build passes, plus the spans.
        BuildSpectrumGraph(*f.spectra, graph, f.view, {}, 0, spans);
        ASSERT_GE(graph.m_traceCount, 1);
        EXPECT_EQ(graph.m_bandLabels.size(), c.bandPlan ? 7u : 0u);
        EXPECT_EQ(graph.m_note, c.bandPlan ? "" : NO_BAND_PLAN_NOTE);
        ASSERT_EQ(graph.m_shadedSpans.size(), 1u);
        EXPECT_DOUBLE_EQ(graph.m_shadedSpans[0].m_low, c.low);
        EXPECT_DOUBLE_EQ(graph.m_shadedSpans[0].m_high, c.high);
        EXPECT_EQ(graph.m_shadedSpans[0].m_name, "xDSL");
    }
}

// Each level unit: the main trace's values, whether the view curve is added, the tick format
// and the y axis' title; the calibrated unit falls back to dBFS/Hz without a curve, and every
// absolute unit to the relative scale without a full scale.
TEST(SpectrumGraph, LevelUnitsScaleTheTraceAndNameTheAxis)
{
    struct Case {
        LevelUnit wanted;
        double fullScale;
        bool curve;
        LevelUnit drawn;
        const char* unit;
    };
    const Case cases[] = {
        {LevelUnit::Relative, 32767, true, LevelUnit::Relative, "dB"},
        {LevelUnit::Dbfs, 32767, true, LevelUnit::Dbfs, "dBFS"},
        {LevelUnit::DbfsPerHz, 32767, true, LevelUnit::DbfsPerHz, "dBFS/Hz"},
        {LevelUnit::Calibrated, 32767, true, LevelUnit::Calibrated, "dB/Hz"},
        {LevelUnit::Calibrated, 32767, false, LevelUnit::DbfsPerHz, "dBFS/Hz"},
        {LevelUnit::Dbfs, 0, true, LevelUnit::Relative, "dB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(LevelUnitOption(c.wanted)) + (c.curve ? " with a curve" : ""));
        SpectrumFixture f(2, 32, 32000, 0);
        f.spectra->m_level.fullScale = c.fullScale;
        if (c.curve)
            f.here.SetPoints({{-16000, 3.0}, {16000, 3.0}});
        f.view.m_levelUnit = c.wanted;
        // DrawnLevelUnit gives the unit the graph actually uses, which the table lists as drawn.
        EXPECT_EQ(DrawnLevelUnit(*f.spectra, c.wanted), c.drawn);
        const Graph graph = f.Build();
        ASSERT_GE(graph.m_traceCount, 1);
        EXPECT_EQ(graph.m_yTitle.m_unit, c.unit);
        EXPECT_EQ(graph.m_xTitle.Text(), "Frequency from centre (kHz)");
        // Only the relative scale puts dB in the tick labels; the other units name themselves in
        // the y axis title.
        EXPECT_EQ(graph.m_yFormat, c.drawn == LevelUnit::Relative ? "%g dB" : "%g");
        const bool calibrated = c.curve && (c.drawn == LevelUnit::Relative || c.drawn == LevelUnit::Calibrated);
        const GraphTrace& main = *graph.m_traces[0];
        ASSERT_EQ(main.m_count, f.spectra->m_binCount);
        for (int i = 0; i < main.m_count; ++i) {
            const double value = f.spectra->m_spectrum[i];
            // Relative levels are 20 log10 of the value over the peak 14; a value of 10 gives ≈
            // -2.92 dB. Absolute levels scale the value by AbsoluteLevelFactor for the drawn unit.
            const double level = c.drawn == LevelUnit::Relative
                                     ? 20 * std::log10(value / 14.0)
                                     : 20 * std::log10(value * *AbsoluteLevelFactor(f.spectra->m_level, c.drawn));
            // The 3 dB curve is added only when the drawn unit is relative or calibrated.
            EXPECT_NEAR(main.m_y[i], level + (calibrated ? 3.0 : 0.0), 1e-4) << i;
        }
    }
}
