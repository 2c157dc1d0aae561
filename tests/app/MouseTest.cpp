// The mouse on a generated recording's panes through real widget events: the wheel zooms
// the spectrum about the frequency under the mouse, a click on the sweep sets the rate
// error, a press and a release on different graphs do nothing, Shift-drag on the spectrum
// moves the calibration curve, a plain drag pans while it moves; the pointer's values in
// the status bar, the panes' tooltips and the spectrum's keys.
#include "AppTestSupport.h"

#include "app/ChildFrame.h"
#include "app/Commands.h"
#include "app/ConsoleDock.h"
#include "app/DocumentHolder.h"
#include "app/DocumentManager.h"
#include "app/MainFrame.h"
#include "app/QuorvaneApp.h"
#include "app/QuorvaneView.h"
#include "calibration/CalibrationTable.h"
#include "document/GenParams.h"
#include "document/PointerReadout.h"
#include "document/ViewParams.h"
#include "graphs/Graph.h"
#include "graphs/GraphHitTest.h"
#include "spectral/ChannelSpectra.h"
#include "symbol/SymbolAnalysis.h"

#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolTip>
#include <QWheelEvent>
#include <QtTest>

#include <cmath>

namespace {

constexpr double START_WIDTH_KHZ = 384; // the spectrum width each case starts from

// Graph coordinates of a pane pixel, as the painted layout gives them.
struct GraphPoint {
    int slot = -1;
    double x = 0.0;
    double y = 0.0;
};

} // namespace

class MouseTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void TheWheelZoomsAboutTheFrequencyUnderTheMouse_data();
    void TheWheelZoomsAboutTheFrequencyUnderTheMouse();
    void AClickOnTheSweepSetsTheRateError();
    void PressAndReleaseOnDifferentGraphsDoNothing_data();
    void PressAndReleaseOnDifferentGraphsDoNothing();
    void ShiftDragMovesTheCalibrationCurve();
    void APressOnTheSpectrumShowsAClosedHand();
    void CtrlShiftClickEmptiesTheCalibrationCurve();
    void TheStatusBarTellsTheValuesUnderThePointer();
    void ADragPansWhileTheMouseMoves();
    void EveryPaneWithAGraphHasATooltipOverItsTitleOnly();
    void KeysZoomPanAndResetTheSpectrumInTheGraphsOnly();

private:
    CQuorvaneDoc& Doc() const { return m_document->Doc(); }
    CQuorvaneView& PaneShowing(int slot) const;
    // The middle of the slot's plot, in its pane's pixels.
    QPoint PlotMiddle(int slot) const;
    GraphPoint At(int slot, QPoint pixel) const;
    // The view dialog, edited as a user would, then the panes painted again.
    void SetView(const std::function<void(CviewParams&)>& edit);
    void Settle();
    void Wheel(CQuorvaneView& pane, QPoint at, int angleDelta);
    static void Move(CQuorvaneView& pane, QPoint at, Qt::MouseButtons buttons);
    QString StatusText() const { return m_app->MainFrame()->statusBar()->currentMessage(); }
    // Hertz of one pixel of the slot's painted graph.
    double HzPerPixel(int slot) const
    {
        return Doc().Analysis().m_spectra->m_displayUnit / PaneShowing(slot).Painted().xScale;
    }

    TestSettings m_settings;
    std::unique_ptr<CQuorvaneApp> m_app;
    ScriptedDialogHost m_host;
    DocumentHolder* m_document = nullptr;
    CChildFrame* m_window = nullptr;
};

void MouseTest::initTestCase()
{
    // One generated recording serves every case; each case sets the view it needs.
    m_app = std::make_unique<CQuorvaneApp>();
    QVERIFY(m_app->InitInstance({QStringLiteral("quorvane")}));
    CMainFrame& frame = *m_app->MainFrame();
    frame.resize(1200, 900);
    frame.SetDialogHost(&m_host);
    m_host.answer = DialogResult::Ok;
    m_host.edit = [](void* params) {
        auto* simulation = static_cast<CgenParams*>(params);
        simulation->m_sampleRateKHz = 1000;
        simulation->m_recordingTime = 0.5;
    };
    frame.OnCommand(CMD_FILE_NEW);
    m_document = frame.Documents().ActiveDocument();
    QVERIFY(m_document);
    m_window = frame.Documents().ActiveChild();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QVERIFY(Doc().Slots().m_spectrumSlot >= 0 && Doc().Slots().m_symbolSlot >= 0 && Doc().Analysis().m_symbolAnalysis);
}

void MouseTest::cleanupTestCase()
{
    m_app.reset();
}

void MouseTest::init()
{
    SetView([&](CviewParams& view) {
        view.m_spectrumWidth = START_WIDTH_KHZ;
        view.m_spectrumCentre = Doc().GetRecording().m_centreFrequency / 1e6;
        view.m_showCalibration = false;
    });
    Doc().GetRecording().m_hereCalibration->RemoveAllPoints();
}

void MouseTest::Settle()
{
    // A paint asks for the layout, the layout brings another paint.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(10);
    }
}

void MouseTest::SetView(const std::function<void(CviewParams&)>& edit)
{
    m_host.edit = [edit](void* params) { edit(*static_cast<CviewParams*>(params)); };
    m_app->MainFrame()->OnCommand(CMD_SET_VIEW_PARAMS);
    Settle();
}

CQuorvaneView& MouseTest::PaneShowing(int slot) const
{
    for (int row = 0; row < PANE_ROWS; ++row)
        for (int col = 0; col < PANE_COLS; ++col)
            if (CQuorvaneView* pane = m_window->Pane(row, col); pane->m_graphIndex == slot)
                return *pane;
    qFatal("no pane shows slot %d", slot);
}

QPoint MouseTest::PlotMiddle(int slot) const
{
    const PlotRect& plot = PaneShowing(slot).Painted().plot;
    return {(plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2};
}

GraphPoint MouseTest::At(int slot, QPoint pixel) const
{
    GraphPoint point;
    point.slot = FindGraphAt(Doc().Slots().m_graphs, Doc().Slots().m_slotCount, slot, PaneShowing(slot).Painted(), pixel.x(),
                             pixel.y(), &point.x, &point.y);
    return point;
}

void MouseTest::Wheel(CQuorvaneView& pane, QPoint at, int angleDelta)
{
    QWheelEvent event(at, pane.mapToGlobal(at), QPoint(), QPoint(0, angleDelta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&pane, &event);
}

void MouseTest::TheWheelZoomsAboutTheFrequencyUnderTheMouse_data()
{
    QTest::addColumn<QList<int>>("turns");
    QTest::addColumn<double>("width");
    QTest::newRow("one notch away from the user") << QList<int>{120} << 200.0;
    QTest::newRow("one notch towards the user") << QList<int>{-120} << 500.0;
    QTest::newRow("two notches at once") << QList<int>{240} << 150.0;
    QTest::newRow("a notch in eighths") << QList<int>(8, 15) << 200.0;
    QTest::newRow("less than a notch") << QList<int>{90} << START_WIDTH_KHZ;
    QTest::newRow("a part turned back is forgotten") << QList<int>{60, -60, -60} << 500.0;
}

void MouseTest::TheWheelZoomsAboutTheFrequencyUnderTheMouse()
{
    QFETCH(QList<int>, turns);
    QFETCH(double, width);
    const int slot = Doc().Slots().m_spectrumSlot;
    CQuorvaneView& pane = PaneShowing(slot);
    const PlotRect& plot = pane.Painted().plot;
    // A quarter of the way across, so that keeping the frequency in place moves the centre.
    const QPoint at((3 * plot.left + plot.right) / 4, PlotMiddle(slot).y());
    const GraphPoint before = At(slot, at);
    QCOMPARE(before.slot, slot);
    const double centre = Doc().ViewParams().m_spectrumCentre;
    // The mouse comes in from elsewhere: no part of a notch is left over.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&pane, &leave);
    for (int turn : turns)
        Wheel(pane, at, turn);
    Settle();
    QCOMPARE(Doc().ViewParams().m_spectrumWidth, width);
    // The frequency under the mouse keeps its place across the width shown.
    const double unit = Doc().Analysis().m_spectra->m_displayUnit;
    const double frequency = before.x * unit;
    const double placeBefore = (frequency - centre * 1e6) / (START_WIDTH_KHZ * 1e3);
    const double placeAfter = (frequency - Doc().ViewParams().m_spectrumCentre * 1e6) / (width * 1e3);
    QVERIFY2(std::abs(placeAfter - placeBefore) < 1e-9, qPrintable(QStringLiteral("%1 became %2").arg(placeBefore).arg(placeAfter)));
    QVERIFY(placeBefore < -0.1);
}

void MouseTest::AClickOnTheSweepSetsTheRateError()
{
    const int slot = Doc().Slots().m_symbolSlot;
    CQuorvaneView& pane = PaneShowing(slot);
    const PlotRect& plot = pane.Painted().plot;
    const QPoint at(plot.left + (plot.right - plot.left) / 3, PlotMiddle(slot).y());
    const GraphPoint expected = At(slot, at);
    const Graph* ceGraph = Doc().Slots().m_graphs[static_cast<size_t>(slot + 1)].get();
    // The rebuild runs in the background as the document's commands do, the document busy.
    bool askedFromWorker = false;
    bool busyMeanwhile = true;
    const auto watch = connect(
        m_document, &DocumentHolder::RepaintRequested, m_document,
        [&] {
            if (QThread::currentThread() == qApp->thread())
                return;
            askedFromWorker = true;
            busyMeanwhile = busyMeanwhile && m_document->IsBusy();
        },
        Qt::DirectConnection);
    QTest::mousePress(&pane, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(&pane, Qt::LeftButton, Qt::NoModifier, at);
    disconnect(watch);
    QVERIFY(askedFromWorker);
    QVERIFY(busyMeanwhile);
    QCOMPARE(Doc().Analysis().m_rate.m_pickedPpm, expected.x);
    QVERIFY2(Doc().Slots().m_graphs[static_cast<size_t>(slot + 1)].get() != ceGraph, "the cyclic-extension graph is renewed");
    QCOMPARE(Doc().Slots().m_pressedSlot, -1);
    const QString console = m_app->MainFrame()->Console().Text();
    for (const char* format : {"Click down point found, graph %d, x=%f, y=%f\n", "Click up point found, graph %d, x=%f, y=%f\n"})
        QVERIFY(console.contains(QString::asprintf(format, slot, expected.x, expected.y)));
    QVERIFY(!m_document->IsBusy());
}

void MouseTest::PressAndReleaseOnDifferentGraphsDoNothing_data()
{
    // Qt gives the release to the pane that took the press, wherever the mouse is; a release
    // that reaches the other pane must not count either.
    QTest::addColumn<bool>("releaseToPressedPane");
    QTest::newRow("release to the pane of the press") << true;
    QTest::newRow("release to the pane under the mouse") << false;
}

void MouseTest::PressAndReleaseOnDifferentGraphsDoNothing()
{
    QFETCH(bool, releaseToPressedPane);
    const int spectrumSlot = Doc().Slots().m_spectrumSlot;
    const int sweepSlot = Doc().Slots().m_symbolSlot;
    CQuorvaneView& spectrum = PaneShowing(spectrumSlot);
    CQuorvaneView& sweep = PaneShowing(sweepSlot);
    const double ppm = Doc().Analysis().m_rate.m_pickedPpm;
    const double centre = Doc().ViewParams().m_spectrumCentre;
    const Graph* spectrumGraph = Doc().Slots().m_graphs[static_cast<size_t>(spectrumSlot)].get();
    const Graph* sweepGraph = Doc().Slots().m_graphs[static_cast<size_t>(sweepSlot)].get();

    const QPoint pressAt = PlotMiddle(spectrumSlot);
    const QPoint releaseAt = PlotMiddle(sweepSlot) + QPoint(17, 0);
    QTest::mousePress(&spectrum, Qt::LeftButton, Qt::NoModifier, pressAt);
    if (releaseToPressedPane)
        QTest::mouseRelease(&spectrum, Qt::LeftButton, Qt::NoModifier, spectrum.mapFromGlobal(sweep.mapToGlobal(releaseAt)));
    else
        QTest::mouseRelease(&sweep, Qt::LeftButton, Qt::NoModifier, releaseAt);
    Settle();
    QCOMPARE(Doc().Analysis().m_rate.m_pickedPpm, ppm);
    QCOMPARE(Doc().ViewParams().m_spectrumCentre, centre);
    QCOMPARE(Doc().Slots().m_graphs[static_cast<size_t>(spectrumSlot)].get(), spectrumGraph);
    QCOMPARE(Doc().Slots().m_graphs[static_cast<size_t>(sweepSlot)].get(), sweepGraph);
}

void MouseTest::ShiftDragMovesTheCalibrationCurve()
{
    SetView([](CviewParams& view) { view.m_showCalibration = true; });
    const int slot = Doc().Slots().m_spectrumSlot;
    CQuorvaneView& pane = PaneShowing(slot);
    const QPoint pressAt = PlotMiddle(slot);
    const QPoint releaseAt = pressAt + QPoint(0, -30);
    const GraphPoint press = At(slot, pressAt);
    const GraphPoint release = At(slot, releaseAt);
    QVERIFY(release.y > press.y);
    const double centre = Doc().ViewParams().m_spectrumCentre;
    CalibrationTable& table = *Doc().GetRecording().m_hereCalibration;
    const Graph* before = Doc().Slots().m_graphs[static_cast<size_t>(slot)].get();

    QTest::mousePress(&pane, Qt::LeftButton, Qt::ShiftModifier, pressAt);
    QTest::mouseRelease(&pane, Qt::LeftButton, Qt::ShiftModifier, releaseAt);
    // A straight vertical drag does not pan; the curve at the release frequency rises by it.
    QCOMPARE(Doc().ViewParams().m_spectrumCentre, centre);
    QCOMPARE(table.Points().size(), size_t{1});
    QCOMPARE(table.Points().begin()->first, release.x * Doc().Analysis().m_spectra->m_displayUnit);
    QCOMPARE(table.Points().begin()->second, release.y - press.y);
    QVERIFY(Doc().Slots().m_graphs[static_cast<size_t>(slot)].get() != before);
}

void MouseTest::APressOnTheSpectrumShowsAClosedHand()
{
    for (int slot : {Doc().Slots().m_spectrumSlot, Doc().Slots().m_symbolSlot}) {
        CQuorvaneView& pane = PaneShowing(slot);
        const QPoint at = PlotMiddle(slot);
        QCOMPARE(pane.cursor().shape(), Qt::CrossCursor);
        QTest::mousePress(&pane, Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(pane.cursor().shape(), slot == Doc().Slots().m_spectrumSlot ? Qt::ClosedHandCursor : Qt::CrossCursor);
        QTest::mouseRelease(&pane, Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(pane.cursor().shape(), Qt::CrossCursor);
        Settle();
    }
}

void MouseTest::CtrlShiftClickEmptiesTheCalibrationCurve()
{
    SetView([](CviewParams& view) { view.m_showCalibration = true; });
    const int slot = Doc().Slots().m_spectrumSlot;
    CQuorvaneView& pane = PaneShowing(slot);
    CalibrationTable& table = *Doc().GetRecording().m_hereCalibration;
    const QPoint at = PlotMiddle(slot);
    QTest::mousePress(&pane, Qt::LeftButton, Qt::ShiftModifier, at);
    QTest::mouseRelease(&pane, Qt::LeftButton, Qt::ShiftModifier, at + QPoint(0, 20));
    QVERIFY(!table.Points().empty());
    Settle();
    QTest::mousePress(&pane, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, at);
    QTest::mouseRelease(&pane, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, at);
    QVERIFY(table.Points().empty());
}

void MouseTest::Move(CQuorvaneView& pane, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(pane.mapToGlobal(at)), Qt::NoButton, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&pane, &event);
}

void MouseTest::TheStatusBarTellsTheValuesUnderThePointer()
{
    struct Expected {
        int slot;
        const char* start;
    };
    for (const Expected& e : {Expected{Doc().Slots().m_spectrumSlot, "Spectrum: "},
                              Expected{Doc().Slots().m_symbolSlot, "PPM sweep: "},
                              Expected{Doc().Slots().m_symbolSlot + 1, "Cyclic-extension fold: "}}) {
        CQuorvaneView& pane = PaneShowing(e.slot);
        const QPoint at = PlotMiddle(e.slot) + QPoint(13, -7);
        Move(pane, at, Qt::NoButton);
        QCOMPARE(StatusText(), QString::fromStdString(PointerReadout(Doc(), e.slot, pane.Painted(), at.x(), at.y())));
        QVERIFY2(StatusText().startsWith(QString::fromLatin1(e.start)), qPrintable(StatusText()));
        // Off the plot, and out of the pane, the status bar has nothing to tell.
        Move(pane, QPoint(1, 1), Qt::NoButton);
        QCOMPARE(StatusText(), QString());
        Move(pane, at, Qt::NoButton);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&pane, &leave);
        QCOMPARE(StatusText(), QString());
    }
}

void MouseTest::ADragPansWhileTheMouseMoves()
{
    const int slot = Doc().Slots().m_spectrumSlot;
    CQuorvaneView& pane = PaneShowing(slot);
    const QPoint pressAt = PlotMiddle(slot);
    const double centre = Doc().ViewParams().m_spectrumCentre;
    const double hzPerPixel = HzPerPixel(slot); // as pressed
    const PaintedLayout pressed = pane.Painted();
    QTest::mousePress(&pane, Qt::LeftButton, Qt::NoModifier, pressAt);
    const QPoint moveTo = pressAt + QPoint(60, 5);
    Move(pane, moveTo, Qt::LeftButton);
    // Before any release the view has moved down in frequency by the 60 pixels pressed on...
    QVERIFY(std::abs((centre - Doc().ViewParams().m_spectrumCentre) * 1e6 - 60 * hzPerPixel) < 1e-3);
    // ...and the pane shows it already: painted at once, the new graph laid out anew.
    QVERIFY(!pane.Painted().plot.IsEmpty());
    QVERIFY(!(pane.Painted() == pressed));
    QVERIFY2(StatusText().startsWith(QStringLiteral("Spectrum: ")), qPrintable(StatusText()));
    const double moved = Doc().ViewParams().m_spectrumCentre;
    QTest::mouseRelease(&pane, Qt::LeftButton, Qt::NoModifier, moveTo);
    Settle();
    // The release ends where the drag showed the view, with no second pan.
    QVERIFY(std::abs(Doc().ViewParams().m_spectrumCentre - moved) * 1e6 < 1e-3);
    QCOMPARE(Doc().Slots().m_pressedSlot, -1);
    QCOMPARE(pane.cursor().shape(), Qt::CrossCursor);
}

void MouseTest::EveryPaneWithAGraphHasATooltipOverItsTitleOnly()
{
    int withGraph = 0;
    for (int row = 0; row < PANE_ROWS; ++row)
        for (int col = 0; col < PANE_COLS; ++col) {
            CQuorvaneView& pane = *m_window->Pane(row, col);
            if (pane.m_graphIndex < 0 || pane.m_graphIndex >= Doc().SlotCount())
                continue;
            ++withGraph;
            QCOMPARE(pane.toolTip(), QString::fromStdString(PaneHint(Doc().RoleOf(pane.m_graphIndex))));
            QVERIFY(!pane.toolTip().isEmpty());
            // Shown over the title, never over the traces the status bar is reading.
            const PlotRect plot = pane.Painted().plot;
            const auto shownAt = [&pane](QPoint at) {
                QToolTip::hideText(); // hides after a short delay
                if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
                    return QStringLiteral("(a tooltip that did not hide)");
                QHelpEvent help(QEvent::ToolTip, at, pane.mapToGlobal(at));
                QCoreApplication::sendEvent(&pane, &help);
                return QToolTip::isVisible() ? QToolTip::text() : QString();
            };
            QCOMPARE(shownAt(QPoint((plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2)), QString());
            QCOMPARE(shownAt(QPoint((plot.left + plot.right) / 2, plot.top / 2)), pane.toolTip());
        }
    QToolTip::hideText();
    QCOMPARE(withGraph, Doc().SlotCount());
}

void MouseTest::KeysZoomPanAndResetTheSpectrumInTheGraphsOnly()
{
    CMainFrame& frame = *m_app->MainFrame();
    frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    CQuorvaneView& pane = PaneShowing(Doc().Slots().m_symbolSlot); // any pane will do
    pane.setFocus();
    QTRY_VERIFY(pane.hasFocus());
    const CviewParams& view = Doc().ViewParams();
    QTest::keyClick(&pane, Qt::Key_Minus);
    QTRY_COMPARE(view.m_spectrumWidth, 500.0);
    QTest::keyClick(&pane, Qt::Key_Plus);
    QTRY_COMPARE(view.m_spectrumWidth, 300.0);
    const double centre = view.m_spectrumCentre;
    QTest::keyClick(&pane, Qt::Key_Right);
    QTRY_VERIFY(std::abs(view.m_spectrumCentre - (centre + 0.03)) < 1e-9);
    QTest::keyClick(&pane, Qt::Key_Left);
    QTRY_VERIFY(std::abs(view.m_spectrumCentre - centre) < 1e-9);

    // In the Console the keys keep their own meaning.
    auto* console = frame.findChild<QPlainTextEdit*>();
    QVERIFY(console);
    console->setFocus();
    QTRY_VERIFY(console->hasFocus());
    QTest::keyClick(console, Qt::Key_Home);
    Settle();
    QCOMPARE(view.m_spectrumWidth, 300.0);

    pane.setFocus();
    QTRY_VERIFY(pane.hasFocus());
    QTest::keyClick(&pane, Qt::Key_Home);
    QTRY_COMPARE(view.m_spectrumWidth, 1000.0);
    QCOMPARE(view.m_spectrumCentre, Doc().GetRecording().m_centreFrequency / 1e6);
}

QTEST_MAIN(MouseTest)
#include "MouseTest.moc"
