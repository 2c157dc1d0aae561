// The window while a document's work runs in the background: other tabs take clicks and
// repaint, the status bar says what runs and how far it has come, Cancel (its button or Esc)
// stops the work and leaves the figures from before, marked; a busy document closes once
// its work has stopped; and the Console pane follows the active tab. All with real events.
#include "AppTestSupport.h"

#include "app/ChildFrame.h"
#include "app/CommandRunner.h"
#include "app/Commands.h"
#include "app/ConsoleDock.h"
#include "app/DocumentHolder.h"
#include "app/DocumentManager.h"
#include "app/MainFrame.h"
#include "app/QuorvaneApp.h"
#include "app/QuorvaneView.h"
#include "app/ResultsPanel.h"
#include "document/QuorvaneDoc.h"
#include "platform/Progress.h"
#include "platform/Trace.h"

#include <QLabel>
#include <QMdiArea>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Counts the paints a widget gets.
class PaintCounter : public QObject {
public:
    // Installed on construction. Returning false lets every event, paints included, go on to the
    // widget, so counting changes nothing it shows.
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

constexpr int PATIENCE_MS = 20000; // for what is bound to happen; never a measure of speed

// Work that reports progress as an analysis does until it is released or cancelled.
void ReportUntil(const std::atomic<bool>& release)
{
    // One stage of 1,000,000 units advanced 1000 every 2 ms is 0.1 % per step. A full run would
    // take at least 2 s, long enough for the status bar to show a percentage.
    ProgressStage("spectra", 1000000);
    // The loop reads only release and this deadline of 4 × PATIENCE_MS = 80 s. A run whose release
    // never comes still ends.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(4 * PATIENCE_MS);
    while (!release && std::chrono::steady_clock::now() < giveUp) {
        ProgressAdd(1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace

// Each test shows an active main window whose dialogs are answered by a ScriptedDialogHost, then
// starts work through Frame().Runner(). It acts on the window from zero-delay timers, which fire
// only once Run waits in an event loop, so the actions happen while the work is under way.
class ResponsiveTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void AnotherTabTakesClicksAndRepaintsWhileADocumentWorks();
    void TheStatusBarSaysWhatRunsAndItsCancelButtonStopsIt();
    void EscCancelsAnAnalysisAndTheFiguresFromBeforeStayMarked();
    void ABusyDocumentAsksThenClosesOnceItsWorkHasStopped();
    void TheConsoleFollowsTheActiveTab();

private:
    CMainFrame& Frame() const { return *m_app->MainFrame(); }
    DocumentHolder& Show(std::unique_ptr<CQuorvaneDoc> doc, const QString& title);
    // Assumes the MDI area shows its windows as tabs; the first QTabBar child found is taken.
    QTabBar& Tabs() const { return *Frame().MdiArea().findChild<QTabBar*>(); }
    void ClickTab(int index);

    TestSettings m_settings;
    TempFolder m_folder;
    std::unique_ptr<CQuorvaneApp> m_app;
    ScriptedDialogHost m_host;
};

void ResponsiveTest::init()
{
    m_settings.Clear();
    // A fresh host drops any answer and edit callback that an earlier test scripted.
    m_host = ScriptedDialogHost();
    m_app = std::make_unique<CQuorvaneApp>();
    QVERIFY(m_app->InitInstance({QStringLiteral("quorvane")}));
    Frame().resize(1200, 800);
    Frame().SetDialogHost(&m_host);
    Frame().show();
    QVERIFY(QTest::qWaitForWindowExposed(&Frame()));
    // Tab clicks and the Esc key in the tests need the frame to be the active window.
    Frame().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Frame()));
}

void ResponsiveTest::cleanup()
{
    m_app.reset();
}

// Adopting hands ownership to the document manager, which opens the document's window. The
// returned reference is to the holder the manager now keeps.
DocumentHolder& ResponsiveTest::Show(std::unique_ptr<CQuorvaneDoc> doc, const QString& title)
{
    auto held = std::make_unique<DocumentHolder>(std::move(doc));
    held->SetTitle(title);
    return Frame().Documents().Adopt(std::move(held));
}

void ResponsiveTest::ClickTab(int index)
{
    // The click lands at the centre of the tab's rectangle, so activation goes through the tab
    // bar's own mouse handling.
    QTest::mouseClick(&Tabs(), Qt::LeftButton, Qt::NoModifier, Tabs().tabRect(index).center());
}

void ResponsiveTest::AnotherTabTakesClicksAndRepaintsWhileADocumentWorks()
{
    DocumentHolder& busy = Show(DocumentWithGraphs(2), QStringLiteral("busy"));
    DocumentHolder& other = Show(DocumentWithGraphs(3), QStringLiteral("other"));
    // Tab 0 is made active first so that clicking tab 1 during the work is a real change of tab.
    ClickTab(0);
    QTRY_COMPARE_WITH_TIMEOUT(Frame().Documents().ActiveDocument(), &busy, PATIENCE_MS);
    CQuorvaneView& otherPane = *Frame().Documents().WindowsOf(other).front()->Pane(0, 0);
    // Counting starts before the run, so any paint of the other document's first pane during the
    // work is seen.
    PaintCounter counter(otherPane);

    std::atomic<bool> release{false};
    bool switched = false;
    bool repainted = false;
    bool busyMeanwhile = false;
    QString resultsTitle;
    // The lambda runs inside Run's wait. It records the busy flag, switches tabs, waits for a
    // paint, then sets release so ReportUntil returns and Run can end.
    QTimer::singleShot(0, [&] {
        busyMeanwhile = busy.IsBusy();
        ClickTab(1);
        switched = QTest::qWaitFor([&] { return Frame().Documents().ActiveDocument() == &other; }, PATIENCE_MS);
        repainted = QTest::qWaitFor([&] { return counter.paints > 0; }, PATIENCE_MS);
        resultsTitle = Frame().Results().Value(QStringLiteral("Recording"));
        release = true;
    });
    QVERIFY(Frame().Runner().Run(QStringLiteral("Analysing busy..."), {&busy}, [&](DialogHost&) { ReportUntil(release); },
                                 CommandRunner::Kind::Cancellable));
    // The document was busy while its work ran. The checks that follow show the other document
    // never was, and that ending by release does not count as a cancel.
    QVERIFY(busyMeanwhile);
    QVERIFY(switched);
    QVERIFY(repainted);
    QVERIFY(!other.IsBusy());
    QVERIFY(!Frame().Runner().Cancelled());
    QCOMPARE(Frame().Documents().ActiveDocument(), &other);
}

void ResponsiveTest::TheStatusBarSaysWhatRunsAndItsCancelButtonStopsIt()
{
    DocumentHolder& document = Show(DocumentWithGraphs(1), QStringLiteral("long.wav"));
    auto* cancel = Frame().findChild<QToolButton*>(QStringLiteral("CancelWork"));
    auto* status = Frame().findChild<QLabel*>(QStringLiteral("StatusText"));
    QVERIFY(cancel && status);
    QCOMPARE(status->text(), QStringLiteral("Ready"));
    std::atomic<bool> release{false};
    QString shown;
    bool staleMeanwhile = false;
    QTimer::singleShot(0, [&] {
        // Waits until the cancel button is visible and the status ends in " %", meaning progress
        // was reported. If that never happens, release is set instead so that Run still returns
        // and the checks below fail.
        const bool up = QTest::qWaitFor([&] { return cancel->isVisible() && status->text().endsWith(QStringLiteral(" %")); },
                                        PATIENCE_MS);
        shown = status->text();
        staleMeanwhile = Frame().Results().Banner().startsWith(QStringLiteral("Recomputing"));
        if (up)
            QTest::mouseClick(cancel, Qt::LeftButton);
        else
            release = true;
    });
    QVERIFY(Frame().Runner().Run(QStringLiteral("Analysing long.wav..."), {&document},
                                 [&](DialogHost&) { ReportUntil(release); }, CommandRunner::Kind::Cancellable));
    // The status joins the run's title without its dots, the stage name and a whole percentage,
    // for example "Analysing long.wav: spectra 37 %".
    QVERIFY2(QRegularExpression(QStringLiteral("^Analysing long\\.wav: spectra \\d{1,3} %$")).match(shown).hasMatch(),
             qPrintable(shown));
    QVERIFY(staleMeanwhile);
    // release still false shows the click, not release, ended the run. Afterwards the status is
    // Ready again, the button hides, and the message names the cancelled run without its dots.
    QVERIFY(!release);
    QVERIFY(Frame().Runner().Cancelled());
    QCOMPARE(status->text(), QStringLiteral("Ready"));
    QVERIFY(!cancel->isVisible());
    QCOMPARE(Frame().statusBar()->currentMessage(), QStringLiteral("Cancelled: Analysing long.wav"));
}

void ResponsiveTest::EscCancelsAnAnalysisAndTheFiguresFromBeforeStayMarked()
{
    QVERIFY(Frame().Documents().OpenFile(QString::fromStdString(WriteRecording(m_folder, "kept.wav").string())));
    DocumentHolder& document = *Frame().Documents().ActiveDocument();
    const CQuorvaneDoc& doc = document.Doc();
    QVERIFY(doc.SlotCount() > 0);
    // Graph pointers are kept so the check below proves the very same objects remain, not equal
    // copies.
    std::vector<const Graph*> graphs;
    for (int slot = 0; slot < doc.SlotCount(); ++slot)
        graphs.push_back(doc.GraphIn(slot));
    const std::vector<ResultRow> rows = Frame().Results().Rows();
    // Read before the edit so that its restoration after the cancel can be checked.
    const double range = doc.AnalysisParams().m_ppmSweepRange;

    // The user changes a value, and presses Esc as the analysis begins.
    m_host.answer = DialogResult::Ok;
    // The scripted dialog edits the parameters and presses Esc before returning Ok, so Esc reaches
    // the frame while the command that runs the analysis is still under way.
    m_host.edit = [&](void* params) {
        static_cast<CanalysisParams*>(params)->m_ppmSweepRange = range + 5;
        QTest::keyClick(&Frame(), Qt::Key_Escape);
    };
    Frame().OnCommand(CMD_SET_ANALYSIS_PARAMS);
    QVERIFY(Frame().Runner().Cancelled());
    QVERIFY(document.WasCancelled());
    // The very graphs and figures from before, with the values they were computed with.
    for (int slot = 0; slot < doc.SlotCount(); ++slot)
        QCOMPARE(doc.GraphIn(slot), graphs[static_cast<size_t>(slot)]);
    QCOMPARE(doc.SlotCount(), static_cast<int>(graphs.size()));
    // The parameters are back at range, matching the kept figures that were computed with them.
    QCOMPARE(doc.AnalysisParams().m_ppmSweepRange, range);
    QTRY_COMPARE_WITH_TIMEOUT(Frame().Results().Banner(), QStringLiteral("Cancelled: the figures are from the previous run"),
                              PATIENCE_MS);
    QCOMPARE(Frame().Results().Rows().size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        QCOMPARE(Frame().Results().Rows()[i].value, rows[i].value);
    QVERIFY(Frame().statusBar()->currentMessage().startsWith(QStringLiteral("Cancelled: Analysing kept.wav")));

    // Run to its end, the analysis takes the mark away.
    m_host.edit = [&](void* params) { static_cast<CanalysisParams*>(params)->m_ppmSweepRange = range + 5; };
    Frame().OnCommand(CMD_SET_ANALYSIS_PARAMS);
    QVERIFY(!Frame().Runner().Cancelled());
    QVERIFY(!document.WasCancelled());
    QCOMPARE(doc.AnalysisParams().m_ppmSweepRange, range + 5);
    QTRY_VERIFY_WITH_TIMEOUT(Frame().Results().Banner().isEmpty(), PATIENCE_MS);
}

void ResponsiveTest::ABusyDocumentAsksThenClosesOnceItsWorkHasStopped()
{
    MessageRecorder messages;
    // Yes answers the busy question, so the close goes ahead.
    messages.yes = true;
    DocumentHolder& document = Show(DocumentWithGraphs(1), QStringLiteral("closing"));
    std::atomic<bool> release{false};
    bool openMeanwhile = false;
    bool busyMeanwhile = false;
    QTimer::singleShot(0, [&] {
        busyMeanwhile = document.IsBusy();
        // The close asks first and stops the work. The count read straight after shows the
        // document was not removed while its work still ran.
        Frame().OnCommand(CMD_FILE_CLOSE);
        // Not closed under the running work: that stops first.
        openMeanwhile = Frame().Documents().Documents().size() == 1;
    });
    QVERIFY(Frame().Runner().Run(QStringLiteral("Analysing closing..."), {&document},
                                 [&](DialogHost&) { ReportUntil(release); }, CommandRunner::Kind::Cancellable));
    QVERIFY(busyMeanwhile);
    QVERIFY(openMeanwhile);
    QCOMPARE(messages.asked.size(), 1);
    QVERIFY2(messages.asked[0].startsWith(QStringLiteral("closing is busy: Analysing closing")), qPrintable(messages.asked[0]));
    QVERIFY(Frame().Runner().Cancelled());
    // Removal follows only after the cancelled work has stopped, so it is waited for.
    QTRY_VERIFY_WITH_TIMEOUT(Frame().Documents().Documents().empty(), PATIENCE_MS);
}

void ResponsiveTest::TheConsoleFollowsTheActiveTab()
{
    DocumentHolder& first = Show(DocumentWithGraphs(1), QStringLiteral("first"));
    DocumentHolder& second = Show(DocumentWithGraphs(1), QStringLiteral("second"));
    // Each run traces one line on behalf of its own document, and the Console keeps that text per
    // document.
    for (DocumentHolder* document : {&first, &second})
        QVERIFY(Frame().Runner().Run(QStringLiteral("Tracing"), {document}, [document](DialogHost&) {
            Trace("line of %s\n", document->Title().toUtf8().constData());
        }));
    ClickTab(0);
    QTRY_COMPARE_WITH_TIMEOUT(Frame().Documents().ActiveDocument(), &first, PATIENCE_MS);
    QString text = Frame().Console().Text();
    // Only the active document's line shows, and the other title appears nowhere.
    QVERIFY2(text.contains(QStringLiteral("line of first\n")) && !text.contains(QStringLiteral("second")), qPrintable(text));
    ClickTab(1);
    QTRY_COMPARE_WITH_TIMEOUT(Frame().Documents().ActiveDocument(), &second, PATIENCE_MS);
    text = Frame().Console().Text();
    QVERIFY2(text.contains(QStringLiteral("line of second\n")) && !text.contains(QStringLiteral("first")), qPrintable(text));
    // A line of the user-interface thread joins the console on show.
    Trace("a line of the window\n");
    QVERIFY(Frame().Console().Text().endsWith(QStringLiteral("a line of the window\n")));
    QVERIFY(!Frame().Console().TextOf(&first).contains(QStringLiteral("a line of the window")));
}

QTEST_MAIN(ResponsiveTest)
#include "ResponsiveTest.moc"
