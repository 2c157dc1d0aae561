// Commands reaching the right document: the pane context menu, the frame's default-setting
// commands, File > Open and Save with their failures, closing with unsaved content, and the
// runner that keeps commands one at a time while work runs in the background.
#include "AppTestSupport.h"

#include "app/ChildFrame.h"
#include "app/CommandRunner.h"
#include "app/Commands.h"
#include "app/ConsoleDock.h"
#include "app/DocumentHolder.h"
#include "app/DocumentManager.h"
#include "app/FrameActions.h"
#include "app/MainFrame.h"
#include "app/QuorvaneApp.h"
#include "app/QuorvaneView.h"
#include "app/RecentFileList.h"
#include "document/GenParams.h"
#include "document/Workspace.h"
#include "platform/Trace.h"
#include "support/WavBuilder.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QFileInfo>
#include <QProgressBar>
#include <QStatusBar>
#include <QtTest>

#include <atomic>
#include <thread>

// Like the results fixture, each slot gets a fresh application from init and loses it in cleanup.
class RoutingTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void ContextMenuActsOnThatPanesDocument();
    void FrameCommandsEditTheDefaultsAndDocumentCommandsTheActiveDocument();
    void ARefusedFileIsExplainedAndLeavesNoWindow_data();
    void ARefusedFileIsExplainedAndLeavesNoWindow();
    void AFileThatEndsEarlyLeavesNoDocument();
    void ACutOffRecordingIsReadWhenTheUserSaysSo();
    void OpeningAnOpenFileBringsItsWindowForward();
    void ASaveThatWritesNothingSaysSoAndKeepsTheOldFile();
    void ClosingUnsavedWorkAsksFirst();
    void NewMakesASimulationOrAComparison();
    void WorkRunsOneAtATimeAndItsLinesReachTheConsole();
    void BusySignsGiveWayToTheWorksDialogs();

private:
    // Wraps a document in a holder with the given title and hands it to the document manager,
    // returning the reference that Adopt gives back.
    DocumentHolder& Show(std::unique_ptr<CQuorvaneDoc> doc, const QString& title);
    // Opens the pane's context menu as a right click would and picks the item at `index`.
    void ChooseFromContextMenu(CQuorvaneView& view, int index, QStringList* items);

    // Holds the settings store the application uses, alongside the test's own folder and scripted
    // dialog answers.
    TestSettings m_settings;
    TempFolder m_folder;
    std::unique_ptr<CQuorvaneApp> m_app;
    ScriptedDialogHost m_host;
};

void RoutingTest::init()
{
    // Resets the scripted answers before the application is built, so the new frame starts with no
    // answer or edit left from the last test.
    m_host = ScriptedDialogHost();
    m_app = std::make_unique<CQuorvaneApp>();
    QVERIFY(m_app->InitInstance({QStringLiteral("quorvane")}));
    m_app->MainFrame()->SetDialogHost(&m_host);
}

void RoutingTest::cleanup()
{
    m_app.reset();
}

DocumentHolder& RoutingTest::Show(std::unique_ptr<CQuorvaneDoc> doc, const QString& title)
{
    auto held = std::make_unique<DocumentHolder>(std::move(doc));
    held->SetTitle(title);
    return m_app->MainFrame()->Documents().Adopt(std::move(held));
}

// The handler logs each action as "data text", where separators show as "0 ". It then presses Down
// index + 1 times, since the first Down selects the first item and separators are skipped, and
// finishes with Return.
void RoutingTest::ChooseFromContextMenu(CQuorvaneView& view, int index, QStringList* items)
{
    WhenModalShows([index, items](QWidget* popup) {
        auto* menu = qobject_cast<QMenu*>(popup);
        QVERIFY(menu);
        for (QAction* action : menu->actions())
            items->append(QStringLiteral("%1 %2").arg(action->data().toInt()).arg(action->text()));
        for (int i = 0; i <= index; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // The event is sent directly to the view at (10, 10) in its own coordinates, with the matching
    // screen position.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), view.mapToGlobal(QPoint(10, 10)));
    QCoreApplication::sendEvent(&view, &event);
}

void RoutingTest::ContextMenuActsOnThatPanesDocument()
{
    DocumentHolder& first = Show(DocumentWithGraphs(2), QStringLiteral("first"));
    DocumentHolder& second = Show(DocumentWithGraphs(3), QStringLiteral("second"));
    // Second was shown last, so it is the active document. Using the first window's pane checks
    // that the menu follows the pane and not the active tab.
    CChildFrame& firstWindow = *m_app->MainFrame()->Documents().WindowsOf(first).front();
    CChildFrame& secondWindow = *m_app->MainFrame()->Documents().WindowsOf(second).front();

    QStringList items;
    ChooseFromContextMenu(*firstWindow.Pane(1, 0), 0, &items);
    // Each item's data is its command ID; the "0 " entries are separators.
    QCOMPARE(items, (QStringList{"32771 View Params", "32772 Analysis Params", "0 ", "32790 Reset View", "0 ",
                                 "57634 Copy Image", "32800 Export PNG...", "32801 Export SVG...", "32802 Export CSV..."}));
    // `shown` records the address of each parameter object passed to a dialog, so this shows which
    // document's settings were edited.
    QCOMPARE(m_host.shown, (std::vector<const void*>{&first.Doc().ViewParams()}));

    items.clear();
    ChooseFromContextMenu(*secondWindow.Pane(0, 1), 1, &items);
    QCOMPARE(m_host.shown.back(), static_cast<const void*>(&second.Doc().AnalysisParams()));
}

void RoutingTest::FrameCommandsEditTheDefaultsAndDocumentCommandsTheActiveDocument()
{
    CMainFrame& frame = *m_app->MainFrame();
    // Both defaults commands edit the frame's shared defaults, not a document's own settings.
    frame.OnCommand(CMD_SET_VIEW_DEFAULTS);
    frame.OnCommand(CMD_SET_ANALYSIS_DEFAULTS);
    QCOMPARE(m_host.shown, (std::vector<const void*>{&frame.State().m_viewDefaults, &frame.State().m_analysisDefaults}));

    // A recording read afterwards starts from the defaults the user set.
    m_host.answer = DialogResult::Ok;
    // Only the view defaults are changed here; the file opened next must start with the changed
    // value.
    m_host.edit = [](void* params) { static_cast<CviewParams*>(params)->m_revealMasked = true; };
    frame.OnCommand(CMD_SET_VIEW_DEFAULTS);
    m_host.edit = nullptr;
    QVERIFY(frame.Documents().OpenFile(QString::fromStdString(WriteRecording(m_folder, "after.wav").string())));
    QVERIFY(frame.Documents().ActiveDocument()->Doc().ViewParams().m_revealMasked);
    // and is listed in the frame's recordings, for a comparison.
    QCOMPARE(frame.State().m_recordings.Documents(),
             (std::vector<CQuorvaneDoc*>{&frame.Documents().ActiveDocument()->Doc()}));

    Show(DocumentWithGraphs(1), QStringLiteral("first"));
    // The document shown last becomes active, and the per-document commands must act on it.
    DocumentHolder& active = Show(DocumentWithGraphs(1), QStringLiteral("second"));
    m_host.shown.clear();
    frame.OnCommand(CMD_SET_VIEW_PARAMS);
    frame.OnCommand(CMD_SET_ANALYSIS_PARAMS);
    QCOMPARE(m_host.shown, (std::vector<const void*>{&active.Doc().ViewParams(), &active.Doc().AnalysisParams()}));
}

void RoutingTest::ARefusedFileIsExplainedAndLeavesNoWindow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("line");  // the reader's refusal line on the console
    QTest::addColumn<QString>("plain"); // the start of its explanation in the box
    // 2,000 samples of value 5; the 27-byte row uses only the start of this valid file.
    const std::vector<uint8_t> wav = WavBuilder().Samples16(std::vector<int16_t>(2000, 5)).Bytes();
    const QByteArray recording(reinterpret_cast<const char*>(wav.data()), static_cast<qsizetype>(wav.size()));
    WavBuilder wide;
    // 48 bits per sample over 96 data bytes, which is two samples.
    wide.bitsPerSample = 48;
    wide.data.assign(96, 1);
    const std::vector<uint8_t> wideBytes = wide.Bytes();
    const QString notWav = QStringLiteral(
        "Invalid file extension. notes.txt is of no form read (WAV, RF64 and BW64 .wav; SigMF .sigmf-meta, .sigmf, "
        ".sigmf-data; SDRangel .sdriq; Raw I/Q .cf32, .cs16, .cs8, .cu8, .raw, .bin, .complex, .complex16s, "
        ".complex16u, .complex32s, .complex32u); raw I/Q samples under another name are read with their sample type "
        "given (--format)");
    // Refused because of the .txt extension, before its contents are looked at.
    QTest::newRow("text file") << "notes.txt" << QByteArray(100, 'x') << notWav << "Only recordings are read: .wav files";
    // Too short for a .wav header: refused as that, whatever the name says (REC.WAV, in
    // upper case, is read as any .wav file is).
    const QString tooShort = QStringLiteral("The file is too short to be a .wav recording");
    QTest::newRow("empty file") << "empty.wav" << QByteArray()
                                << "Rejected as the file holds 0 bytes, fewer than the 44 of a .wav header" << tooShort;
    // The upper-case .WAV name is accepted and the file is then refused for its size.
    QTest::newRow("27-byte file") << "notes.WAV" << recording.left(27)
                                  << "Rejected as the file holds 27 bytes, fewer than the 44 of a .wav header" << tooShort;
    QTest::newRow("48-bit") << "wide.wav" << QByteArray(reinterpret_cast<const char*>(wideBytes.data()), static_cast<qsizetype>(wideBytes.size()))
                            << "Rejected as its a 48 bit integer format (not 16 / 24 bits)"
                            << "Only 8-, 16-, 24- and 32-bit integer samples";
}

void RoutingTest::ARefusedFileIsExplainedAndLeavesNoWindow()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, line);
    QFETCH(QString, plain);
    const auto path = m_folder.Write(name.toStdString(), bytes.toStdString());
    CMainFrame& frame = *m_app->MainFrame();
    QString shown;
    // Takes the refusal box's text and dismisses it with Escape.
    WhenModalShows([&shown](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        shown = box ? box->text() : QStringLiteral("not a message box");
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    QVERIFY(!frame.Documents().OpenFile(QString::fromStdString(path.string())));
    // The box names the file, explains the refusal, and ends by quoting the reader's own line.
    QVERIFY2(shown.startsWith(QStringLiteral("Quorvane could not read \"%1\".\n\n%2").arg(name, plain)), qPrintable(shown));
    QVERIFY2(shown.endsWith(QStringLiteral("\n\nThe reader said: ") + line), qPrintable(shown));
    QVERIFY(frame.Documents().Documents().empty());
    QVERIFY(frame.MdiArea().subWindowList().isEmpty());
    // A refused file leaves nothing behind: no document, window, recording entry or recent-file
    // entry, and only its line on the console.
    QVERIFY(frame.State().m_recordings.Empty());
    QVERIFY(!frame.RecentFiles().Files().contains(QFileInfo(QString::fromStdString(path.string())).absoluteFilePath()));
    QVERIFY(frame.Console().Text().contains(line + QStringLiteral("\n")));
}

void RoutingTest::AFileThatEndsEarlyLeavesNoDocument()
{
    MessageRecorder messages;
    // Four extra fmt bytes count as remaining file, so a data chunk 4 bytes longer than the
    // file passes the size check and the file ends inside the samples.
    WavBuilder wav;
    wav.Samples16(std::vector<int16_t>(4000, 100));
    wav.fmtExtra = std::vector<uint8_t>(4, 0);
    // The declared data size is 4 bytes more than the samples actually written.
    wav.dataSizeOverride = static_cast<int64_t>(wav.data.size()) + 4;
    const auto path = m_folder.Write("short.wav", wav.Bytes());
    CMainFrame& frame = *m_app->MainFrame();
    QVERIFY(!frame.Documents().OpenFile(QString::fromStdString(path.string())));
    // Only "Unexpected file format." is given, with none of the reader's details.
    QCOMPARE(messages.told, QStringList{"Quorvane could not read \"short.wav\".\n\nUnexpected file format."});
    QVERIFY(frame.Documents().Documents().empty());
    QVERIFY(frame.MdiArea().subWindowList().isEmpty());
    QVERIFY(frame.State().m_recordings.Empty());
}

void RoutingTest::ACutOffRecordingIsReadWhenTheUserSaysSo()
{
    WavBuilder wav;
    wav.Samples16(std::vector<int16_t>(2 * 4000, 100));
    std::vector<uint8_t> bytes = wav.Bytes();
    // 8,000 samples make 4,000 stereo frames. The file is cut to 2,500 whole frames plus 3 bytes
    // of the next one.
    bytes.resize(44 + 4 * 2500 + 3);
    CMainFrame& frame = *m_app->MainFrame();
    // The first pass declines the question and the second accepts it, each with a file of its own.
    for (const bool yes : {false, true}) {
        const auto path = m_folder.Write(yes ? "cut-yes.wav" : "cut-no.wav", bytes);
        MessageRecorder messages;
        messages.yes = yes;
        const size_t before = frame.Documents().Documents().size();
        // Declined, nothing is read and no window is left; accepted, the whole frames are.
        QCOMPARE(frame.Documents().OpenFile(QString::fromStdString(path.string())), yes);
        // The question is asked in both passes, and no failure is reported in either.
        QCOMPARE(messages.asked, QStringList{"The recording appears cut off: read 2,500 of 4,000 frames?"});
        QVERIFY(messages.told.isEmpty());
        QCOMPARE(frame.Documents().Documents().size(), before + (yes ? 1 : 0));
        if (yes) {
            const CQuorvaneDoc& doc = frame.Documents().Documents().back()->Doc();
            QCOMPARE(doc.GetRecording().m_channelCount, 2);
            QCOMPARE(doc.GetRecording().m_channels[0]->m_count, 2500);
        }
        // Reading a cut-off file never changes it on disk.
        QCOMPARE(ReadWholeFile(path), std::string(bytes.begin(), bytes.end()));
    }
}

void RoutingTest::OpeningAnOpenFileBringsItsWindowForward()
{
    const QString first = QString::fromStdString(WriteRecording(m_folder, "a.wav").string());
    const QString second = QString::fromStdString(WriteRecording(m_folder, "b.wav").string());
    DocumentManager& documents = m_app->MainFrame()->Documents();
    QVERIFY(documents.OpenFile(first));
    QVERIFY(documents.OpenFile(second));
    QCOMPARE(documents.ActiveDocument()->Title(), QStringLiteral("b.wav"));
    // Opening a file that is already open adds no document and no recording, and makes its window
    // active.
    QVERIFY(documents.OpenFile(first));
    QCOMPARE(documents.Documents().size(), size_t{2});
    QCOMPARE(documents.ActiveDocument()->Title(), QStringLiteral("a.wav"));
    QCOMPARE(m_app->MainFrame()->State().m_recordings.Size(), size_t{2});
}

void RoutingTest::ASaveThatWritesNothingSaysSoAndKeepsTheOldFile()
{
    MessageRecorder messages;
    DocumentManager& documents = m_app->MainFrame()->Documents();
    QVERIFY(documents.OpenFile(QString::fromStdString(WriteRecording(m_folder, "rec.wav").string())));
    DocumentHolder& document = *documents.ActiveDocument();
    const auto old = m_folder.Write("old.txt", std::string("keep me"));
    // A name without .wav is refused before anything is written, so the existing file and the
    // document's title are left as they were.
    QVERIFY(!documents.SaveAs(document, QString::fromStdString(old.string())));
    QCOMPARE(messages.told, QStringList{"Nothing was written: the file name must end in .wav."});
    QCOMPARE(ReadWholeFile(old), std::string("keep me"));
    QCOMPARE(document.Title(), QStringLiteral("rec.wav"));

    const QString copy = QString::fromStdString((m_folder / "copy.wav").string());
    // A successful Save As gives the document its new name and path.
    QVERIFY(documents.SaveAs(document, copy));
    QCOMPARE(document.Title(), QStringLiteral("copy.wav"));
    QCOMPARE(document.Path(), copy);

    // A document without a recording has nothing to write.
    DocumentHolder& empty = Show(std::make_unique<CQuorvaneDoc>(), QStringLiteral("empty"));
    messages.told.clear();
    QVERIFY(!documents.SaveAs(empty, QString::fromStdString((m_folder / "empty.wav").string())));
    QCOMPARE(messages.told, QStringList{"Nothing was written: the document holds no recording."});
}

void RoutingTest::ClosingUnsavedWorkAsksFirst()
{
    MessageRecorder messages;
    DocumentManager& documents = m_app->MainFrame()->Documents();
    DocumentHolder& document = Show(DocumentWithGraphs(1), QStringLiteral("Quorvane1"));
    // Marked modified, so both closing the document and closing the frame must ask first.
    document.SetModified(true);
    messages.answer = SaveAnswer::Cancel;
    QVERIFY(!documents.CloseDocument(document));
    QVERIFY(!m_app->MainFrame()->close());
    // Cancel stops each close after one question, so the same question is asked twice and the
    // document stays.
    QCOMPARE(messages.asked, (QStringList{"Save changes to Quorvane1?", "Save changes to Quorvane1?"}));
    QCOMPARE(documents.Documents().size(), size_t{1});

    messages.answer = SaveAnswer::Discard;
    QVERIFY(documents.CloseDocument(document));
    // QTRY_VERIFY, because the document may only be removed once events have been processed.
    QTRY_VERIFY(documents.Documents().empty());
}

void RoutingTest::NewMakesASimulationOrAComparison()
{
    CMainFrame& frame = *m_app->MainFrame();
    DocumentManager& documents = frame.Documents();
    // Cancelled: nothing is made.
    m_host.answer = DialogResult::Cancel;
    frame.OnCommand(CMD_FILE_NEW);
    QVERIFY(documents.Documents().empty());

    m_host.answer = DialogResult::Ok;
    m_host.edit = [](void* params) {
        // Only the simulation dialog is shown while no recording is open.
        auto* simulation = static_cast<CgenParams*>(params);
        simulation->m_sampleRateKHz = 100;
        simulation->m_recordingTime = 1;
    };
    frame.OnCommand(CMD_FILE_NEW);
    QCOMPARE(documents.Documents().size(), size_t{1});
    DocumentHolder& simulated = *documents.ActiveDocument();
    // A simulation is named Quorvane1, starts modified, and gives its title to the frame's window.
    QCOMPARE(simulated.Title(), QStringLiteral("Quorvane1"));
    QCOMPARE(simulated.Doc().GetRecording().m_channelCount, 2);
    QVERIFY(simulated.IsModified());
    QCOMPARE(frame.windowTitle(), QStringLiteral("Quorvane1 - Quorvane"));

    // With a recording open, New offers the comparison first.
    m_host.edit = nullptr;
    QVERIFY(documents.OpenFile(QString::fromStdString(WriteRecording(m_folder, "here.wav").string())));
    m_host.shown.clear();
    frame.OnCommand(CMD_FILE_NEW);
    // With a recording open, only the comparison dialog is shown.
    QCOMPARE(m_host.shown.size(), size_t{1});
    DocumentHolder& comparison = *documents.ActiveDocument();
    QCOMPARE(m_host.shown.front(), static_cast<const void*>(&comparison.Doc().CompareDialog()));
    QVERIFY(comparison.Doc().GetRecording().m_isComparison);
    QCOMPARE(comparison.Title(), QStringLiteral("Compare here.wav"));
    // Unlike a simulation, a new comparison starts unmodified and is named after its recording.
    QVERIFY(!comparison.IsModified());
}

void RoutingTest::WorkRunsOneAtATimeAndItsLinesReachTheConsole()
{
    CMainFrame& frame = *m_app->MainFrame();
    DocumentHolder& document = Show(DocumentWithGraphs(1), QStringLiteral("busy"));
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    int newCommands = 0;
    // Counts how often the New action fires, including while work is running and the command is
    // refused.
    connect(frame.Actions().Action(CMD_FILE_NEW), &QAction::triggered, [&] { ++newCommands; });

    std::atomic<bool> release{false};
    bool busyMeanwhile = false;
    bool secondRefused = false;
    QString refusal;
    // Fires on the GUI thread while `first` runs. The worker waits on `release`, and only this
    // timer sets it, so Run must keep processing events while it waits, or it would never return.
    QTimer::singleShot(20, [&] {
        busyMeanwhile = frame.Runner().IsBusy() && document.IsBusy();
        // A second Run is refused while the first is still busy.
        secondRefused = !frame.Runner().Run(QStringLiteral("second"), {}, [](DialogHost&) {});
        // Keys reach the window while the work runs, and a command that would start other
        // work is refused with the reason in the status bar.
        QTest::keyClick(&frame, Qt::Key_N, Qt::ControlModifier);
        refusal = frame.statusBar()->currentMessage();
        release = true;
    });
    bool ranOnWorker = false;
    const auto guiThread = std::this_thread::get_id();
    QVERIFY(frame.Runner().Run(QStringLiteral("first"), {&document}, [&](DialogHost&) {
        ranOnWorker = std::this_thread::get_id() != guiThread;
        // A line traced on the worker must reach the console.
        Trace("worker line %d\n", 42);
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }));
    QVERIFY(ranOnWorker);
    QVERIFY(busyMeanwhile);
    QVERIFY(secondRefused);
    QVERIFY(!document.IsBusy());
    // The key reached the New action once, but the refusal meant no document was made.
    QCOMPARE(newCommands, 1);
    QVERIFY2(refusal.startsWith(QStringLiteral("Making a new document must wait: first")), qPrintable(refusal));
    QCOMPARE(frame.Documents().Documents().size(), size_t{1});
    QVERIFY(frame.Console().Text().contains(QStringLiteral("worker line 42\n")));

    // Afterwards the same key makes a new document (cancelled here in its dialog).
    m_host.answer = DialogResult::Cancel;
    m_host.shown.clear();
    QTest::keyClick(&frame, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(newCommands, 2);
    QVERIFY(!m_host.shown.empty());
}

void RoutingTest::BusySignsGiveWayToTheWorksDialogs()
{
    CMainFrame& frame = *m_app->MainFrame();
    auto* indicator = frame.findChild<QProgressBar*>(QStringLiteral("BusyIndicator"));
    QVERIFY(indicator);
    // The busy signs count as up only when both the indicator bar and an override cursor are
    // showing.
    auto busySigns = [&] { return indicator->isVisible() && QApplication::overrideCursor() != nullptr; };

    // The work waits until its busy signs are up, then asks a dialog.
    std::atomic<bool> signsUp{false};
    bool busyBeforeDialog = false;
    // Twice the indicator's delay, so by then the signs should be showing; only after this check
    // does the worker go on.
    QTimer::singleShot(2 * CommandRunner::INDICATOR_DELAY_MS, [&] {
        busyBeforeDialog = busySigns();
        signsUp = true;
    });
    bool busyDuringDialog = true;
    // Runs while the dialog is showing, and records whether either busy sign was still visible.
    m_host.edit = [&](void*) { busyDuringDialog = indicator->isVisible() || QApplication::overrideCursor(); };
    bool busyAfterDialog = false;
    CgenParams params;
    QVERIFY(frame.Runner().Run(QStringLiteral("asking"), {}, [&](DialogHost& host) {
        while (!signsUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        host.ShowModal(params);
        // A blocking queued call runs the check on the frame's thread and waits for it, which only
        // finishes because Run keeps processing events.
        QMetaObject::invokeMethod(&frame, [&] { busyAfterDialog = busySigns(); }, Qt::BlockingQueuedConnection);
    }));
    QVERIFY(busyBeforeDialog);
    QVERIFY(!busyDuringDialog);
    QVERIFY(busyAfterDialog);
    // Once Run returns, the bar is hidden and no override cursor remains.
    QVERIFY(!indicator->isVisible());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// QTEST_MAIN supplies main(), and the moc include builds the Q_OBJECT class declared in this file.
QTEST_MAIN(RoutingTest)
#include "RoutingTest.moc"
