#include "DocumentFixture.h"
#include "ScriptedHost.h"

#include "calibration/CalibrationTable.h"
#include "document/PaneMouse.h"
#include "document/PointerReadout.h"
#include "graphs/Graph.h"
#include "graphs/GraphHitTest.h"
#include "spectral/ChannelSpectra.h"
#include "symbol/SymbolAnalysis.h"
#include "symbol/SymbolOutcome.h"

#include <cmath>
#include <numbers>

namespace {

class GraphMouseTest : public DocumentTest {
protected:
    void SetUp() override
    {
        m_application.m_analysisDefaults.m_carrierNotchLevel = 0;
        m_application.m_viewDefaults.m_showIqRotate = true;
        ScriptedHost host;
        host.m_gen.edit = [](CgenParams& gen) { gen.m_sampleRateKHz = 200; };
        TraceCapture quiet;
        ASSERT_TRUE(m_doc->OnNewDocument(host, m_application));
        ASSERT_EQ(m_doc->Slots().m_iqRotateSlot, 4);
    }

    // A press and a release at graph coordinates, as the view hands them on.
    void Click(int pressSlot, int releaseSlot, double x, double y, bool ctrl = false, bool shift = false,
               double pressY = 0)
    {
        m_doc->PressGraph(pressSlot, x, pressY);
        TraceCapture quiet;
        m_doc->OnGraphClick(x, y, releaseSlot, ctrl, shift);
    }

    // View values changed as "View Params" changes them.
    void View(const std::function<void(CviewParams&)>& edit)
    {
        CviewParams view = m_doc->ViewParams();
        edit(view);
        TraceCapture quiet;
        m_doc->SetViewParams(view);
    }

    // The simulated recording again, said to be tuned to `centre` (Hz) and, when `rate` is
    // given, sampled at that rate (Hz), or said to be a comparison, then analysed again.
    void Retune(double centre, double rate = 0, bool comparison = false)
    {
        const Recording& was = m_doc->GetRecording();
        Recording retuned;
        retuned.m_header = was.m_header;
        retuned.m_generated = true;
        retuned.m_centreFrequency = centre;
        retuned.m_isComparison = comparison;
        if (rate > 0)
            retuned.m_header.SampleRate = static_cast<uint32_t>(rate);
        for (int c = 0; c < was.m_channelCount; ++c) {
            const SampleChannel& from = *was.m_channels[static_cast<size_t>(c)];
            auto channel = SampleChannel::Create(from.m_count, rate > 0 ? rate : from.m_sampleRate);
            std::copy(from.Samples().begin(), from.Samples().end(), channel->Samples().begin());
            retuned.m_channels[static_cast<size_t>(c)] = std::move(channel);
        }
        retuned.m_channelCount = was.m_channelCount;
        const double peak = m_doc->GenParams().m_peakSignal;
        const CanalysisParams analysis = m_doc->AnalysisParams();
        m_doc->TakeRecording(std::move(retuned), analysis);
        TraceCapture quiet;
        m_doc->RunAnalysis(peak);
    }

    void Wheel(int notches, double x)
    {
        TraceCapture quiet;
        m_doc->OnGraphWheel(120 * notches, m_doc->Slots().m_spectrumSlot, x);
    }

    // The layout a paint of the slot's graph would return, kept as its pane keeps it:
    // column = (x + xOffset) * xScale, row = (yTop - y) * yScale, inside the plot rectangle.
    const PaintedLayout& Lay(int slot, PlotRect plot, double xScale, double xOffset, double yScale, double yTop)
    {
        PaintedLayout& laid = m_laid[static_cast<size_t>(slot)];
        laid = {plot, xScale, xOffset, yScale, yTop};
        return laid;
    }
    const PaintedLayout& Laid(int slot) const { return m_laid[static_cast<size_t>(slot)]; }

    // The chosen-rate line on the sweep: its x for each marker of that colour.
    std::vector<double> ChosenPpmLines() const
    {
        const Graph& sweep = *m_doc->Slots().m_graphs[static_cast<size_t>(m_doc->Slots().m_symbolSlot)];
        std::vector<double> lines;
        for (int i = 0; i < sweep.m_markerCount; ++i)
            if (sweep.m_markerColour[static_cast<size_t>(i)] == Rgb{255, 0, 255})
                lines.push_back(sweep.m_markerX[static_cast<size_t>(i)]);
        return lines;
    }

private:
    std::array<PaintedLayout, GRAPH_SLOTS> m_laid{};
};

} // namespace

TEST_F(GraphMouseTest, ClicksOnTheSymbolGraphsSetRateRotationAndShift)
{
    CQuorvaneDoc& doc = *m_doc;
    const Graph* ceGraph = doc.Slots().m_graphs[doc.Slots().m_symbolSlot + 1].get();
    Click(doc.Slots().m_symbolSlot, doc.Slots().m_symbolSlot, 3.5, 0);
    EXPECT_EQ(doc.Analysis().m_rate.m_pickedPpm, 3.5);
    EXPECT_NE(doc.Slots().m_graphs[doc.Slots().m_symbolSlot + 1].get(), ceGraph) << "the cyclic-extension graph is renewed";
    EXPECT_EQ(doc.Slots().m_pressedSlot, -1);

    Click(doc.Slots().m_iqRotateSlot, doc.Slots().m_iqRotateSlot, 90, 0);
    EXPECT_DOUBLE_EQ(doc.Analysis().m_rate.m_rotation, std::numbers::pi / 2);

    ceGraph = doc.Slots().m_graphs[doc.Slots().m_symbolSlot + 1].get();
    const Graph* iqGraph = doc.Slots().m_graphs[doc.Slots().m_iqRotateSlot].get();
    Click(doc.Slots().m_symbolSlot + 1, doc.Slots().m_symbolSlot + 1, 20, 0);
    EXPECT_EQ(doc.Analysis().m_rate.m_windowShift, 20);
    EXPECT_EQ(doc.Slots().m_graphs[doc.Slots().m_symbolSlot + 1].get(), ceGraph) << "only the I/Q-rotate graph is rebuilt";
    EXPECT_NE(doc.Slots().m_graphs[doc.Slots().m_iqRotateSlot].get(), iqGraph);
}

TEST_F(GraphMouseTest, PressAndReleaseOnDifferentGraphsDoNothing)
{
    CQuorvaneDoc& doc = *m_doc;
    const double ppm = doc.Analysis().m_rate.m_pickedPpm;
    const double centre = doc.ViewParams().m_spectrumCentre;
    const Graph* spectrum = doc.Slots().m_graphs[doc.Slots().m_spectrumSlot].get();
    Click(doc.Slots().m_spectrumSlot, doc.Slots().m_symbolSlot, 7.0, 0);
    EXPECT_EQ(doc.Analysis().m_rate.m_pickedPpm, ppm);
    EXPECT_EQ(doc.ViewParams().m_spectrumCentre, centre);
    EXPECT_EQ(doc.Slots().m_graphs[doc.Slots().m_spectrumSlot].get(), spectrum);
    EXPECT_EQ(doc.Slots().m_pressedSlot, doc.Slots().m_spectrumSlot) << "the press stays until a handled release";
}

TEST_F(GraphMouseTest, MultiLineClicksClearTheHistoryAndRebuildOnlySpectra)
{
    CQuorvaneDoc& doc = *m_doc;
    View([&](CviewParams& v) { v.m_allowMultiLine = true; });
    ASSERT_GE(doc.Analysis().m_symbolOutcome->m_history.m_count, 1);
    const Graph* ceGraph = doc.Slots().m_graphs[doc.Slots().m_symbolSlot + 1].get();
    Click(doc.Slots().m_symbolSlot, doc.Slots().m_symbolSlot, 3.5, 0);
    EXPECT_EQ(doc.Analysis().m_symbolOutcome->m_history.m_count, 0);
    EXPECT_EQ(doc.Slots().m_graphs[doc.Slots().m_symbolSlot + 1].get(), ceGraph);
}

TEST_F(GraphMouseTest, DragPansTheSpectrumWithinTheBand)
{
    CQuorvaneDoc& doc = *m_doc;
    Retune(100e6, 2000000);
    ASSERT_EQ(doc.Analysis().m_spectra->m_displayUnit, 1e6) << "the rebuilds keep the MHz axis";
    View([&](CviewParams& v) { v.m_spectrumWidth = 384; v.m_spectrumCentre = 100; });
    doc.PressGraph(doc.Slots().m_spectrumSlot, 100.0, 0.0);
    TraceCapture quiet;
    doc.OnGraphClick(99.9, 0, doc.Slots().m_spectrumSlot, false, false); // dragged 100 kHz down: centre goes up
    EXPECT_DOUBLE_EQ(doc.ViewParams().m_spectrumCentre, 100.1);
    doc.PressGraph(doc.Slots().m_spectrumSlot, 100.0, 0.0);
    doc.OnGraphClick(95.0, 0, doc.Slots().m_spectrumSlot, false, false);
    EXPECT_DOUBLE_EQ(doc.ViewParams().m_spectrumCentre, 100.808) << "stops 808 kHz from the centre";
}

TEST_F(GraphMouseTest, WheelZoomsInTheStepSequence)
{
    CQuorvaneDoc& doc = *m_doc;
    Retune(0, 2000000);
    struct Case {
        double from; // kHz
        int notches; // positive: away from the user
        double to;
    };
    for (const Case& c : {Case{384, 1, 200}, Case{384, -1, 500}, Case{384, 2, 150}, Case{2, 1, 2}, Case{1000, -1, 1500},
                          Case{1500, -1, 2000}, Case{2000, -1, 2000}, Case{7, -1, 10}, Case{10, 1, 7}}) {
        View([&](CviewParams& v) { v.m_spectrumWidth = c.from; v.m_spectrumCentre = 0.01; });
        Wheel(c.notches, 50);
        EXPECT_DOUBLE_EQ(doc.ViewParams().m_spectrumWidth, c.to) << c.from << " kHz, " << c.notches;
    }
    // The frequency under the mouse stays in place; beyond the sample rate the whole band.
    View([&](CviewParams& v) { v.m_spectrumWidth = 1000; v.m_spectrumCentre = 0; });
    const double unit = doc.Analysis().m_spectra->m_displayUnit;
    Wheel(-1, 400000 / unit);
    EXPECT_NEAR(doc.ViewParams().m_spectrumCentre * 1e6, 400000 - 400000 * 1.5, 1e-6);
    View([&](CviewParams& v) { v.m_spectrumWidth = 2000; v.m_spectrumCentre = 0.3; });
    Wheel(-1, 0);
    EXPECT_EQ(doc.ViewParams().m_spectrumCentre, doc.GetRecording().m_centreFrequency / 1e6);
}

TEST_F(GraphMouseTest, CalibrationEditsWithShiftAndCtrl)
{
    CQuorvaneDoc& doc = *m_doc;
    View([&](CviewParams& v) { v.m_showCalibration = true; v.m_spectrumWidth = 32; }); // tolerance 1000 Hz
    CalibrationTable& table = *doc.GetRecording().m_hereCalibration;
    const double unit = doc.Analysis().m_spectra->m_displayUnit;

    // Shift-drag from -10 to -7 where the curve reads 2 dB asks for 5 dB there.
    table.SetPoints({{20000, 2.0}});
    Click(doc.Slots().m_spectrumSlot, doc.Slots().m_spectrumSlot, 20000 / unit, -7, false, true, -10);
    EXPECT_DOUBLE_EQ(table.Interpolate(20000), 5.0);

    // Ctrl-click farther than a 32nd of the width from every point changes nothing.
    table.SetPoints({{10000, 1.0}, {20000, 2.0}});
    Click(doc.Slots().m_spectrumSlot, doc.Slots().m_spectrumSlot, 15000 / unit, 0, true);
    EXPECT_EQ(table.Points().size(), 2u);
    // Near a point it removes that one.
    Click(doc.Slots().m_spectrumSlot, doc.Slots().m_spectrumSlot, 19500 / unit, 0, true);
    ASSERT_EQ(table.Points().size(), 1u);
    EXPECT_EQ(table.Points().begin()->first, 10000);
    // With one point left Ctrl-click removes it; Ctrl+Shift empties the curve.
    Click(doc.Slots().m_spectrumSlot, doc.Slots().m_spectrumSlot, 90000 / unit, 0, true);
    EXPECT_TRUE(table.Points().empty());
    table.SetPoints({{10000, 1.0}, {20000, 2.0}, {30000, 3.0}});
    Click(doc.Slots().m_spectrumSlot, doc.Slots().m_spectrumSlot, 0, 0, true, true);
    EXPECT_TRUE(table.Points().empty());
    EXPECT_EQ(table.m_tolerance, 0);
}

TEST_F(GraphMouseTest, ComparisonClicksOnlyPanAndEdit)
{
    CQuorvaneDoc& doc = *m_doc;
    Retune(0, 0, true);
    ASSERT_GE(doc.Slots().m_symbolSlot, 0);
    const double ppm = doc.Analysis().m_rate.m_pickedPpm;
    Click(doc.Slots().m_symbolSlot, doc.Slots().m_symbolSlot, 3.5, 0);
    EXPECT_EQ(doc.Analysis().m_rate.m_pickedPpm, ppm);
    EXPECT_EQ(doc.Slots().m_pressedSlot, -1);
}

TEST_F(GraphMouseTest, HitTestReadsThePaintedLayout)
{
    CQuorvaneDoc& doc = *m_doc;
    const GraphSlots& slots = doc.Slots();
    const PaintedLayout laid = Lay(1, {10, 20, 110, 220}, 2.0, -5.0, 4.0, 50.0);
    double x = 0, y = 0;
    EXPECT_EQ(FindGraphAt(slots.m_graphs, slots.m_slotCount, 1, laid, 110, 220, &x, &y), 1) << "edges included";
    EXPECT_DOUBLE_EQ(x, 110 / 2.0 + 5.0);
    EXPECT_DOUBLE_EQ(y, 50.0 - 220 / 4.0);
    EXPECT_EQ(FindGraphAt(slots.m_graphs, slots.m_slotCount, 1, laid, 111, 220, &x, &y), -1);
    // A pane not painted yet, one without a slot, and slots that hold no graph hit nothing.
    for (int graphIndex : {-2, -1, slots.m_slotCount, GRAPH_SLOTS})
        EXPECT_EQ(FindGraphAt(slots.m_graphs, slots.m_slotCount, graphIndex, laid, 50, 50, &x, &y), -1) << graphIndex;
    const PaintedLayout fresh;
    EXPECT_FALSE(fresh.plot.Contains(0, 0));
    EXPECT_EQ(FindGraphAt(slots.m_graphs, slots.m_slotCount, 1, fresh, 0, 0, &x, &y), -1);

    // Press and release through the pane: a click with the console lines.
    PaneMouse pane;
    TraceCapture capture;
    pane.Press(doc, 1, laid, 60, 120);
    pane.Release(doc, 1, laid, 60, 120, false, false);
    EXPECT_EQ(capture.Text().substr(0, capture.Text().find('\n') + 1),
              "Click down point found, graph 1, x=35.000000, y=20.000000\n");
    EXPECT_NE(capture.Text().find("Click up point found, graph 1, x=35.000000, y=20.000000\n"), std::string::npos);
    EXPECT_FALSE(pane.m_buttonDown);
}

TEST_F(GraphMouseTest, ReadoutNamesTheValuesUnderThePointer)
{
    CQuorvaneDoc& doc = *m_doc;
    const GraphSlots& slots = doc.Slots();
    Retune(5000); // the spectrum's x is absolute frequency in kHz
    ASSERT_EQ(doc.Analysis().m_spectra->m_displayUnit, 1000.0);
    const PlotRect plot{10, 20, 410, 320};
    struct Case {
        const char* what;
        int slot;
        double xScale, xOffset, yScale, yTop; // the layout painted
        int px, py;
        std::string expected;
    };
    const Case cases[] = {
        // 500 Hz a pixel: 4 decimals of MHz, 1 of kHz; 0.25 dB a pixel: 1 decimal.
        {"spectrum below the centre", slots.m_spectrumSlot, 2, 60, 4, 0, 100, 40,
         "Spectrum: -0.0100 MHz, -15.0 kHz from the centre, -10.0 dB"},
        {"spectrum above the centre", slots.m_spectrumSlot, 2, 60, 4, 0, 300, 20,
         "Spectrum: 0.0900 MHz, +85.0 kHz from the centre, -5.0 dB"},
        // 2 Hz a pixel: every hertz counts.
        {"spectrum zoomed in", slots.m_spectrumSlot, 500, -4, 0.5, 10, 260, 320,
         "Spectrum: 0.004520 MHz, -0.480 kHz from the centre, -630 dB"},
        {"plot edge included", slots.m_spectrumSlot, 2, 60, 4, 0, 410, 320,
         "Spectrum: 0.1450 MHz, +140.0 kHz from the centre, -80.0 dB"},
        {"PPM sweep", slots.m_symbolSlot, 20, 10, 2, 100, 150, 110, "PPM sweep: -2.50 ppm, 45.0 %"},
        {"PPM sweep, positive", slots.m_symbolSlot, 20, 10, 2, 100, 270, 20, "PPM sweep: +3.50 ppm, 90.0 %"},
        {"cyclic-extension fold", slots.m_symbolSlot + 1, 1, 200, 3, 100, 245, 170,
         "Cyclic-extension fold: 45 degrees, 43.3 %"},
        {"I/Q rotate", slots.m_iqRotateSlot, 1, 180, 100, 2, 270, 120, "I/Q rotate: 90 degrees, correlation 0.8"},
        {"FFT of FFT", slots.m_fftOfFftSlot, 0.5, 0, 4, 0, 200, 100, "FFT of FFT: 400 tones per MHz, -25.0 dB"},
        {"left of the plot", slots.m_spectrumSlot, 2, 60, 4, 0, 9, 40, ""},
        {"below the plot", slots.m_symbolSlot, 20, 10, 2, 100, 150, 321, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PointerReadout(doc, c.slot, Lay(c.slot, plot, c.xScale, c.xOffset, c.yScale, c.yTop), c.px, c.py),
                  c.expected)
            << c.what;
    }
    // Only the pane's own slot counts, and a pane without a graph says nothing.
    EXPECT_EQ(PointerReadout(doc, slots.m_symbolSlot, Laid(slots.m_symbolSlot), 100, 40).substr(0, 10), "PPM sweep:");
    EXPECT_EQ(PointerReadout(doc, -1, Laid(slots.m_symbolSlot), 100, 40), "");
}

TEST_F(GraphMouseTest, ReadoutOfADegenerateLayoutIsEmptyNotANumber)
{
    CQuorvaneDoc& doc = *m_doc;
    // A graph painted too small to scale, and one whose offset is not a number.
    const int slot = doc.Slots().m_spectrumSlot;
    EXPECT_EQ(PointerReadout(doc, slot, Lay(slot, {0, 0, 100, 100}, 0, 0, 1, 0), 50, 50), "");
    EXPECT_EQ(PointerReadout(doc, slot, Lay(slot, {0, 0, 100, 100}, 1, std::nan(""), 1, 0), 50, 50), "");
}

TEST_F(GraphMouseTest, EveryPaneRoleHasAHint)
{
    for (SlotRole role : {SlotRole::Spectrum, SlotRole::FftOfFft, SlotRole::SuppressedSpectrum,
                          SlotRole::SuppressedFftOfFft, SlotRole::IqRotate, SlotRole::PpmSweep,
                          SlotRole::CyclicExtension})
        EXPECT_FALSE(PaneHint(role).empty()) << SlotRoleName(role);
    EXPECT_EQ(PaneHint(SlotRole::None), "");
}

TEST_F(GraphMouseTest, DragPansWhileItMovesAndTheReleaseEndsWhereTheDragShowed)
{
    CQuorvaneDoc& doc = *m_doc;
    const int slot = doc.Slots().m_spectrumSlot;
    View([&](CviewParams& v) { v.m_spectrumWidth = 50; v.m_spectrumCentre = 0; }); // kHz of the 200 kHz band
    const double unit = doc.Analysis().m_spectra->m_displayUnit;
    // As painted for the view centred on 0: 4 pixels a kHz, -25 kHz at column 0.
    Lay(slot, {0, 0, 200, 100}, 4000 / unit, 25000 / unit, 1, 0);
    const auto centreKHz = [&] { return doc.ViewParams().m_spectrumCentre * 1000; };
    PaneMouse pane;
    TraceCapture capture;
    EXPECT_FALSE(pane.Drag(doc, 120)) << "no button held";
    pane.Press(doc, slot, Laid(slot), 100, 50); // at 0 kHz
    const Graph* pressed = doc.Slots().m_graphs[static_cast<size_t>(slot)].get();

    // 40 pixels to the right: the spectrum follows, 10 kHz lower frequencies come in.
    EXPECT_TRUE(pane.Drag(doc, 140));
    EXPECT_NEAR(centreKHz(), -10, 1e-9);
    EXPECT_NE(doc.Slots().m_graphs[static_cast<size_t>(slot)].get(), pressed) << "rebuilt while moving";
    // Each move counts from the press, on the graph as it was pressed.
    EXPECT_TRUE(pane.Drag(doc, 60));
    EXPECT_NEAR(centreKHz(), 10, 1e-9);
    EXPECT_FALSE(pane.Drag(doc, 60)) << "the same place moves nothing";
    // Far beyond the pane the view stops at the band edge: 100 kHz less half the width.
    EXPECT_TRUE(pane.Drag(doc, -1000));
    EXPECT_NEAR(centreKHz(), 75, 1e-9);
    EXPECT_TRUE(pane.Drag(doc, 60));

    // The release is the click of the press and this place: the view stays as the drag showed it.
    capture.Clear();
    pane.Release(doc, slot, Laid(slot), 60, 50, false, false);
    EXPECT_NEAR(centreKHz(), 10, 1e-9);
    EXPECT_EQ(capture.Text(), "Click up point found, graph 0, x=-10.000000, y=-50.000000\n");
    EXPECT_EQ(doc.Slots().m_pressedSlot, -1) << "a handled click";
    EXPECT_FALSE(pane.Drag(doc, 100)) << "the button is up";

    // Let go off the plot, the view stays where the drag took it, and there is no click.
    Lay(slot, {0, 0, 200, 100}, 4000 / unit, 15000 / unit, 1, 0); // painted at 10 kHz
    pane.Press(doc, slot, Laid(slot), 100, 50);
    EXPECT_TRUE(pane.Drag(doc, 140));
    pane.Release(doc, slot, Laid(slot), 500, 50, false, false);
    EXPECT_NEAR(centreKHz(), 0, 1e-9);
    EXPECT_EQ(doc.Slots().m_pressedSlot, slot);

    // A press on another graph never pans.
    pane.Press(doc, doc.Slots().m_symbolSlot, Lay(doc.Slots().m_symbolSlot, {0, 0, 200, 100}, 1, 0, 1, 0), 100, 50);
    EXPECT_FALSE(pane.Drag(doc, 150));
    EXPECT_NEAR(centreKHz(), 0, 1e-9);
}

TEST_F(GraphMouseTest, KeysZoomPanAndResetTheSpectrumView)
{
    CQuorvaneDoc& doc = *m_doc;
    const double fullWidth = doc.ViewParams().m_spectrumWidth;
    ASSERT_EQ(fullWidth, 200);
    View([&](CviewParams& v) { v.m_spectrumWidth = 50; v.m_spectrumCentre = 0.01; });
    TraceCapture quiet;
    EXPECT_TRUE(doc.PanSpectrum(0.1));
    EXPECT_NEAR(doc.ViewParams().m_spectrumCentre, 0.015, 1e-12) << "a tenth of the width up";
    EXPECT_TRUE(doc.PanSpectrum(-0.2));
    EXPECT_NEAR(doc.ViewParams().m_spectrumCentre, 0.005, 1e-12);
    doc.ZoomSpectrum(1);
    EXPECT_EQ(doc.ViewParams().m_spectrumWidth, 30) << "one step narrower";
    EXPECT_NEAR(doc.ViewParams().m_spectrumCentre, 0.005, 1e-12) << "about the middle of the view";
    doc.ZoomSpectrum(-2);
    EXPECT_EQ(doc.ViewParams().m_spectrumWidth, 70);
    // At the band edge a pan goes no further.
    View([&](CviewParams& v) { v.m_spectrumCentre = 0.065; });
    EXPECT_FALSE(doc.PanSpectrum(0.5));
    EXPECT_NEAR(doc.ViewParams().m_spectrumCentre, 0.065, 1e-12);

    const Graph* before = doc.Slots().m_graphs[static_cast<size_t>(doc.Slots().m_spectrumSlot)].get();
    doc.ResetSpectrumView();
    EXPECT_EQ(doc.ViewParams().m_spectrumWidth, fullWidth);
    EXPECT_EQ(doc.ViewParams().m_spectrumCentre, doc.GetRecording().m_centreFrequency / 1e6);
    EXPECT_NE(doc.Slots().m_graphs[static_cast<size_t>(doc.Slots().m_spectrumSlot)].get(), before);
}

TEST_F(GraphMouseTest, TheSweepMarksTheRateErrorInUse)
{
    CQuorvaneDoc& doc = *m_doc;
    EXPECT_EQ(ChosenPpmLines(), std::vector<double>{doc.Analysis().m_rate.m_pickedPpm}) << "after the analysis";
    const Graph* sweep = doc.Slots().m_graphs[static_cast<size_t>(doc.Slots().m_symbolSlot)].get();
    Click(doc.Slots().m_symbolSlot, doc.Slots().m_symbolSlot, 3.5, 0);
    EXPECT_NE(doc.Slots().m_graphs[static_cast<size_t>(doc.Slots().m_symbolSlot)].get(), sweep)
        << "the sweep graph is rebuilt, not edited";
    Click(doc.Slots().m_symbolSlot, doc.Slots().m_symbolSlot, -1.25, 0);
    EXPECT_EQ(ChosenPpmLines(), std::vector<double>{-1.25}) << "one line, moved by each click";
}

// With the refined figures in use the run rotates by the phase it measured, not by what the
// centre frequency predicts (this simulated recording's tones keep their grid at baseband,
// whatever centre it is said to be tuned to); a click on the cyclic-extension graph redoes
// the FFT correlation at that same rotation.
TEST_F(GraphMouseTest, AClickKeepsTheRotationTheRefinedRunMeasured)
{
    CQuorvaneDoc& doc = *m_doc;
    Retune(7103000.0);
    ScriptedHost refined;
    refined.m_analysis.edit = [](CanalysisParams& a) { a.m_useRefinedPpm = true; };
    {
        TraceCapture quiet;
        ASSERT_EQ(doc.OnAnalysisParams(refined), AnalysisParamsOutcome::Analysed);
    }
    SymbolAnalysis& analysis = *doc.Analysis().m_symbolAnalysis;
    const SymbolOutcome& outcome = *doc.Analysis().m_symbolOutcome;
    ASSERT_TRUE(outcome.m_figures.m_plateauPhase);
    ASSERT_TRUE(doc.Analysis().m_rate.m_refined);
    ASSERT_TRUE(outcome.m_figures.m_loRotation);
    const double measured = *outcome.m_figures.m_loRotation;
    EXPECT_GT(std::fabs(std::remainder(analysis.LoRotation(doc.Analysis().m_rate.m_ppm) - measured,
                                       2 * std::numbers::pi)),
              0.1);
    EXPECT_EQ(doc.Analysis().m_rate.m_rotation, measured);
    Click(doc.Slots().m_symbolSlot + 1, doc.Slots().m_symbolSlot + 1, 10.0, 0.0);
    EXPECT_EQ(doc.Analysis().m_rate.m_rotation, measured);
    EXPECT_EQ(outcome.m_figures.m_loRotation, measured);
    EXPECT_TRUE(doc.Analysis().m_rate.m_refined) << "a click off the sweep keeps the refined rate";
}
