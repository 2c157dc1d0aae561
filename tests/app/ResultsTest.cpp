// The Results pane, the console's run headings, the question before a save that would lose
// part of its file or change its samples, and reading a recording again after its maximum
// length changed: all through the main window with real events.
#include "AppTestSupport.h"

#include "app/ChildFrame.h"
#include "app/Commands.h"
#include "app/ConsoleDock.h"
#include "app/DocumentHolder.h"
#include "app/DocumentManager.h"
#include "app/MainFrame.h"
#include "app/QuorvaneApp.h"
#include "app/QuorvaneView.h"
#include "app/ResultRows.h"
#include "app/ResultsPanel.h"
#include "document/DocumentFile.h"
#include "document/GenParams.h"
#include "document/QuorvaneDoc.h"
#include "graphs/Graph.h"
#include "graphs/GraphHitTest.h"
#include "platform/Trace.h"
#include "support/WavBuilder.h"

#include <QClipboard>
#include <QLabel>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <tuple>

#include <chrono>
#include <filesystem>

// Each test slot runs on a fresh application: Qt Test calls init before every slot and cleanup
// after it, so no document, window or setting carries over from one test to the next.
class ResultsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void ThePanelFollowsOpenRerunClickAndTab();
    void ThePanelsPlaceIsKeptAcrossARestart();
    void EachRunsConsoleLinesComeUnderItsRecordingsName();
    void SavingATruncatedRecordingAsksAndCancelKeepsTheFile();
    void CtrlSWritesTheSamplesAsStoredAndAsksBeforeChangingThem();
    void ANewMaximumLengthReadsTheRecordingAgainInPlace();
    void AGeneratedRecordingIsMadeAgainWithItsValues();
    void LongValuesWrapAtSpacesInTheNarrowList();
    void AnUncertaintyBelowTheLastDecimalIsNotShownAsZero();
    void AHundredFramesShowNoFigureInBold();

private:
    // Valid only between init and cleanup, because it dereferences the application's main frame;
    // after cleanup m_app is null.
    CMainFrame& Frame() const { return *m_app->MainFrame(); }
    ResultsPanel& Panel() const { return Frame().Results(); }
    // A generated recording with the given rate error, saved as `name`.
    QString GeneratedFile(const std::string& name, double ppm);
    // Answers the analysis-parameters dialog with Ok after writing `msamples` into its maximum
    // length, given in millions of samples (0.002 reads 2,000 frames), then clears the edit so
    // that later dialogs are left untouched.
    void SetMaxLength(double msamples);
    // Ctrl+S in the main window, its questions answered by `messages`.
    void PressCtrlS();

    // Cleared at the start of each test, before the application is built, so each instance starts
    // from the same settings.
    TestSettings m_settings;
    // Every recording a test writes or generates goes here.
    TempFolder m_folder;
    // Built in init and released in cleanup; the restart test replaces it partway through.
    std::unique_ptr<CQuorvaneApp> m_app;
    // Scripted answers to the frame's dialogs: `answer` decides how a dialog ends and `edit`, when
    // set, changes its parameters first.
    ScriptedDialogHost m_host;
};

void ResultsTest::init()
{
    m_settings.Clear();
    m_app = std::make_unique<CQuorvaneApp>();
    QVERIFY(m_app->InitInstance({QStringLiteral("quorvane")}));
    // A fixed size, so that checks that depend on layout, such as the strip's four values to a
    // line, run at a known width.
    Frame().resize(1400, 900);
    Frame().SetDialogHost(&m_host);
    // Drops any answer or edit left from the last test by assigning to the same object whose
    // address the frame was just given.
    m_host = ScriptedDialogHost();
}

void ResultsTest::cleanup()
{
    m_app.reset();
}

// Generates the recording in a document of its own, outside the frame. It returns an empty string
// when generation fails or nothing is written, and the caller's OpenFile then fails on that empty
// name.
QString ResultsTest::GeneratedFile(const std::string& name, double ppm)
{
    CQuorvaneDoc doc;
    CgenParams gen;
    // 1000 kHz for 0.3 s makes 300,000 frames. The panel shows that as "1.0000 MS/s" and, being
    // under the 3 M sample maximum, as all analysed.
    gen.m_sampleRateKHz = 1000;
    gen.m_recordingTime = 0.3;
    gen.m_sdrPpmError = ppm;
    TraceCapture quiet;
    if (!doc.GenerateRecording(gen, Frame().State()))
        return {};
    const auto path = m_folder / name;
    return SaveRecording(doc, path).written ? QString::fromStdString(path.string()) : QString();
}

void ResultsTest::SetMaxLength(double msamples)
{
    m_host.answer = DialogResult::Ok;
    m_host.edit = [msamples](void* params) { static_cast<CanalysisParams*>(params)->m_maxFileLength = msamples; };
    Frame().OnCommand(CMD_SET_ANALYSIS_PARAMS);
    m_host.edit = nullptr;
}

void ResultsTest::ThePanelFollowsOpenRerunClickAndTab()
{
    // With nothing open, the Recording row says so rather than being empty.
    QCOMPARE(Panel().Value(QStringLiteral("Recording")), QStringLiteral("no document open"));
    const QString first = GeneratedFile("first.wav", 20);
    const QString second = GeneratedFile("second.wav", -40);
    QVERIFY(Frame().Documents().OpenFile(first));
    DocumentHolder& one = *Frame().Documents().ActiveDocument();
    // QTRY_COMPARE polls, because the panel fills in only once the opened file has been analysed.
    QTRY_COMPARE(Panel().Value(QStringLiteral("Recording")), QStringLiteral("first.wav"));
    QCOMPARE(Panel().Value(QStringLiteral("Sample rate")), QStringLiteral("1.0000 MS/s"));
    QCOMPARE(Panel().Value(QStringLiteral("Channels")), QStringLiteral("2 (I/Q)"));
    QCOMPARE(Panel().Value(QStringLiteral("Analysed")), QStringLiteral("all 0.3 s analysed (maximum length 3 M samples)"));
    const AnalysisResults results = one.Doc().Results();
    QVERIFY(results.m_symbols.m_sharePercent && results.m_symbols.m_ppm);
    QVERIFY(results.m_symbols.m_shareUncertaintyPercent);
    const double error = *results.m_symbols.m_shareUncertaintyPercent;
    // The share has one decimal, and its uncertainty two decimals below 0.1 and one otherwise:
    // 0.05 shows as "0.05" and 0.3 as "0.3".
    QCOMPARE(Panel().Value(QStringLiteral("xDSL share")), QString::number(*results.m_symbols.m_sharePercent, 'f', 1) +
                                                              " % \u00b1 " + QString::number(error, 'f', error < 0.1 ? 2 : 1) +
                                                              " %");
    QVERIFY(Panel().Value(QStringLiteral("Clippings")).contains(QStringLiteral("% of the bins notched")));
    QVERIFY(results.m_symbols.m_xdslDetected && results.m_symbols.m_ppmRefined && results.m_symbols.m_ppmUncertainty);
    QVERIFY(Panel().Value(QStringLiteral("xDSL detection")).startsWith(QStringLiteral("found (significance ")));
    // A "+" is added only for zero or positive values, since a negative number already carries its
    // own minus; both figures have three decimals.
    QCOMPARE(Panel().Value(QStringLiteral("Refined rate error")),
             QString::number(*results.m_symbols.m_ppmRefined, 'f', 3).prepend(*results.m_symbols.m_ppmRefined >= 0 ? "+" : "") +
                 QStringLiteral(" ppm \u00b1 ") + QString::number(*results.m_symbols.m_ppmUncertainty, 'f', 3) + " ppm");
    // The bold rate error is the refined figure, said in words.
    QCOMPARE(Panel().Value(QStringLiteral("Rate error")),
             Panel().Value(QStringLiteral("Refined rate error")) + " (refined)\n" +
                 QString::fromStdString(ClockInWords(*results.m_symbols.m_ppmRefined)));
    // No row may show a NaN or a '?' placeholder.
    for (const ResultRow& row : Panel().Rows())
        QVERIFY2(!row.value.contains(QStringLiteral("nan"), Qt::CaseInsensitive) && !row.value.contains('?'), qPrintable(row.value));

    // A rerun without suppression: the panel says why clippings are missing.
    m_host.answer = DialogResult::Ok;
    // A notch level of 0 turns the narrowband suppression off, and the Clippings row must then
    // give that as the reason.
    m_host.edit = [](void* params) { static_cast<CanalysisParams*>(params)->m_carrierNotchLevel = 0; };
    Frame().OnCommand(CMD_SET_ANALYSIS_PARAMS);
    QTRY_COMPARE(Panel().Value(QStringLiteral("Clippings")),
                 QStringLiteral("not measurable: narrowband suppression is off (Carrier Notch level 0 dB)"));

    // A click on the sweep picks the rate error.
    CChildFrame& window = *Frame().Documents().ActiveChild();
    // Gives the panes time to paint, since the click position is taken from the plot rectangle
    // recorded at the last paint.
    QTest::qWait(50);
    const int slot = one.Doc().Slots().m_symbolSlot;
    CQuorvaneView* pane = nullptr;
    // Finds the pane that shows the symbol-sweep graph; if several show it, the last one in the
    // scan is used.
    for (int row = 0; row < PANE_ROWS; ++row)
        for (int col = 0; col < PANE_COLS; ++col)
            if (window.Pane(row, col)->m_graphIndex == slot)
                pane = window.Pane(row, col);
    QVERIFY(pane);
    const PlotRect& plot = pane->Painted().plot;
    // A quarter of the way across the plot and halfway down, well inside its area.
    const QPoint at(plot.left + (plot.right - plot.left) / 4, (plot.top + plot.bottom) / 2);
    QTest::mousePress(pane, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(pane, Qt::LeftButton, Qt::NoModifier, at);
    // Read after the click, so this is the picked value; the panel shows it with two decimals and
    // the source "picked on the sweep graph".
    const double picked = *one.Doc().Results().m_symbols.m_ppm;
    QTRY_COMPARE(Panel().Value(QStringLiteral("Rate error")),
                 QString::number(picked, 'f', 2).prepend(picked >= 0 ? "+" : "") + " ppm (picked on the sweep graph)\n" +
                     QString::fromStdString(ClockInWords(picked)));

    // A second tab shows its own figures, and the first its own again when it comes back.
    QVERIFY(Frame().Documents().OpenFile(second));
    QTRY_COMPARE(Panel().Value(QStringLiteral("Recording")), QStringLiteral("second.wav"));
    QVERIFY(Panel().Value(QStringLiteral("Clippings")).contains(QStringLiteral("% of the bins notched")));
    // xDSL 40 dB under the rest is beyond detection: no share or ratio is claimed for it.
    const AnalysisResults faint = Frame().Documents().ActiveDocument()->Doc().Results();
    // The checks only run when detection failed; a detected signal skips the block.
    if (!faint.m_symbols.m_xdslDetected) {
        // With the share this recording could have shown.
        const std::optional<double>& limit = faint.m_symbols.m_shareDetectionLimitPercent;
        QVERIFY(limit && *limit < 100);
        QCOMPARE(Panel().Value(QStringLiteral("xDSL share")),
                 QStringLiteral("no xDSL found (a share above about %1 % would have been found)")
                     .arg(QString::number(*limit, 'g', 2)));
        QCOMPARE(Panel().Value(QStringLiteral("xDSL to other")), QStringLiteral("no xDSL found"));
        QVERIFY(Panel().Value(QStringLiteral("xDSL detection")).startsWith(QStringLiteral("no xDSL found")));
    }
    // Going back to the first window must bring back its own figures, including the rate error
    // picked earlier.
    Frame().MdiArea().setActiveSubWindow(&window);
    QTRY_COMPARE(Panel().Value(QStringLiteral("Recording")), QStringLiteral("first.wav"));
    QVERIFY(Panel().Value(QStringLiteral("Rate error")).contains(QStringLiteral("(picked on the sweep graph)\n")));

    // Copy puts every row on the clipboard.
    Panel().findChild<QAction*>(QStringLiteral("CopyFigures"))->trigger();
    const QString copied = QApplication::clipboard()->text();
    QCOMPARE(copied, ResultRowsText(Panel().Rows()));
    // The leading newline shows that these rows come after at least one other line.
    QVERIFY(copied.contains(QStringLiteral("\nxDSL share: ")) && copied.contains(QStringLiteral("\nxDSL to other: ")));
}

void ResultsTest::ThePanelsPlaceIsKeptAcrossARestart()
{
    // The panel starts on the right, which a fresh settings store gives.
    QCOMPARE(Frame().dockWidgetArea(&Panel()), Qt::RightDockWidgetArea);
    Panel().MoveTo(Qt::BottomDockWidgetArea);
    QVERIFY(Frame().Documents().OpenFile(GeneratedFile("strip.wav", 0)));
    QTRY_COMPARE(Panel().Value(QStringLiteral("Recording")), QStringLiteral("strip.wav"));
    // As a strip the rows lie side by side, four to a line.
    const QList<QLabel*> values = Panel().findChildren<QLabel*>(QRegularExpression(QStringLiteral("^Value:")));
    QCOMPARE(values.size(), static_cast<qsizetype>(Panel().Rows().size()));
    // Counts the value labels whose top edge matches the first label's, which is the number on the
    // first line.
    auto onFirstLine = [&values] {
        int count = 0;
        for (QLabel* value : values)
            count += value->geometry().top() == values.front()->geometry().top() ? 1 : 0;
        return count;
    };
    QTRY_COMPARE(onFirstLine(), 4);
    // Closing has to succeed with nothing asked, and the new instance must then find the panel
    // where this one left it.
    QVERIFY(Frame().close());
    // The new application is constructed before the assignment releases the old one.
    m_app = std::make_unique<CQuorvaneApp>();
    QVERIFY(m_app->InitInstance({QStringLiteral("quorvane")}));
    QCOMPARE(Frame().dockWidgetArea(&Panel()), Qt::BottomDockWidgetArea);
}

void ResultsTest::EachRunsConsoleLinesComeUnderItsRecordingsName()
{
    QVERIFY(Frame().Documents().OpenFile(QString::fromStdString(WriteRecording(m_folder, "a.wav").string())));
    QVERIFY(Frame().Documents().OpenFile(QString::fromStdString(WriteRecording(m_folder, "b.wav").string())));
    // Each heading is the file name between four heavy horizontal line characters on each side,
    // followed by a newline.
    const QString aHeading = QStringLiteral("\u2501\u2501\u2501\u2501 a.wav \u2501\u2501\u2501\u2501\n");
    const QString bHeading = QStringLiteral("\u2501\u2501\u2501\u2501 b.wav \u2501\u2501\u2501\u2501\n");
    // Each recording's console holds its own reading's account under its name, and only that.
    for (const auto& [document, own, other] :
         {std::tuple{Frame().Documents().Documents()[0], aHeading, bHeading},
          std::tuple{Frame().Documents().Documents()[1], bHeading, aHeading}}) {
        const QString text = Frame().Console().TextOf(document);
        QVERIFY2(text.startsWith(own), qPrintable(text.left(200)));
        QVERIFY(!text.contains(other));
        // A result above 0 means the RIFF header line comes after the heading and is not at the
        // very start.
        QVERIFY(text.indexOf(QStringLiteral("ChunkID = 0x46464952 = RIFF")) > 0);
    }
    // The pane shows the active tab's.
    QVERIFY(Frame().Console().Text().startsWith(bHeading));
}

void ResultsTest::SavingATruncatedRecordingAsksAndCancelKeepsTheFile()
{
    // Set before opening, so the read stops after 1,000 frames (0.001 M samples) of the 4,000 in
    // the file.
    Frame().State().m_analysisDefaults.m_maxFileLength = 0.001;
    const auto path = WriteRecording(m_folder, "long.wav");
    const std::string before = ReadWholeFile(path);
    QVERIFY(Frame().Documents().OpenFile(QString::fromStdString(path.string())));
    QCOMPARE(Frame().Documents().ActiveDocument()->Doc().GetRecording().m_channels[0]->m_count, 1000);
    QTRY_VERIFY(Panel().Value(QStringLiteral("Analysed")).startsWith(QStringLiteral("0.0005 s of 0.002 s analysed (maximum length 0.001 M samples)")));

    Frame().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Frame()));
    QString question;
    QString defaultButton;
    // Records the box's text and default button, then presses Escape, which cancels the save.
    WhenModalShows([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        question = box ? box->text() : QString();
        defaultButton = box && box->defaultButton() ? box->defaultButton()->text() : QString();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    // A real Ctrl+S through the shortcut, which is why the frame is made active first.
    QTest::keyClick(&Frame(), Qt::Key_S, Qt::ControlModifier);
    QTRY_VERIFY(!question.isEmpty());
    QVERIFY2(question.startsWith(QStringLiteral("Saving would replace \"long.wav\" with less than it holds.")), qPrintable(question));
    // 4,000 frames less the 1,000 read leaves 3,000 that the save would lose.
    QVERIFY2(question.contains(QStringLiteral("3,000 of its 4,000 frames (only the first 1,000 were read)")), qPrintable(question));
    // The default is Save As…, so pressing Enter cannot overwrite the file.
    QCOMPARE(defaultButton, QStringLiteral("Save As\u2026"));
    QCOMPARE(ReadWholeFile(path), before);

    // Replacing writes what was read; the file then holds all of it, so no more question.
    MessageRecorder messages;
    messages.lossAnswer = LossAnswer::Replace;
    Frame().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Frame()));
    QTest::keyClick(&Frame(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(messages.asked.size(), 1);
    // A 44-byte header plus 1,000 frames × 2 channels × 2 bytes makes 4,044 bytes.
    QCOMPARE(ReadWholeFile(path).size(), size_t{44 + 1000 * 2 * 2});
    QTest::keyClick(&Frame(), Qt::Key_S, Qt::ControlModifier);
    // The file now holds everything that was read, so a second save asks nothing and the count
    // stays at 1.
    QCOMPARE(messages.asked.size(), 1);
}

void ResultsTest::PressCtrlS()
{
    // The shortcut only reaches the frame once it is the active window. If the wait fails, QVERIFY
    // returns from this helper only.
    Frame().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Frame()));
    QTest::keyClick(&Frame(), Qt::Key_S, Qt::ControlModifier);
}

void ResultsTest::CtrlSWritesTheSamplesAsStoredAndAsksBeforeChangingThem()
{
    // Stereo 16-bit with a DC offset on each channel, which the analysis takes off.
    std::vector<int16_t> frames;
    // 4,000 stereo frames. Channel 1 runs from -700 to 1299 around an offset near 300, and channel
    // 2 has an offset near -41.
    for (int i = 0; i < 4000; ++i) {
        frames.push_back(static_cast<int16_t>((i * 37) % 2000 - 1000 + 300));
        frames.push_back(static_cast<int16_t>((i * 53) % 2000 - 1000 - 41));
    }
    std::vector<int16_t> clamped = frames;
    clamped[0] = -32768; // the mean stays near 300: -32768 less it is clamped
    std::vector<uint8_t> cut = WavBuilder().Samples16(frames).Bytes();
    // 2,500 whole four-byte frames plus one stray byte, so the data ends partway through a frame.
    cut.resize(44 + 4 * 2500 + 1);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* loss; // named in the question; none: saved without one
    };
    // `offset.wav` loses nothing, because the DC removal is not written into the samples. The
    // other two each name their loss in the question.
    const Case cases[] = {
        {"offset.wav", WavBuilder().Samples16(frames).Bytes(), nullptr},
        {"clamped.wav", WavBuilder().Samples16(clamped).Bytes(),
         "the exact samples of channel 1 (taking off its DC offset of 291 clamped some at full scale)"},
        {"cut.wav", cut, "its cut-off end (it would be written as a whole recording of the 2,500 frames read)"},
    };
    for (const Case& c : cases) {
        const auto path = m_folder.Write(c.name, c.bytes);
        const std::string before = ReadWholeFile(path);
        // An old date, so that a write shows.
        const auto old = std::filesystem::last_write_time(path) - std::chrono::hours(24);
        std::filesystem::last_write_time(path, old);
        MessageRecorder messages;
        // Answers the question that only cut.wav raises when it is opened, so its 2,500 frames are
        // read.
        messages.yes = true; // read the cut-off recording
        QVERIFY2(Frame().Documents().OpenFile(QString::fromStdString(path.string())), c.name);
        // Cleared, so only questions raised by Ctrl+S are counted below.
        messages.asked.clear();
        PressCtrlS();
        if (!c.loss) {
            QVERIFY2(messages.asked.isEmpty(), qPrintable(messages.asked.join(QLatin1Char('\n'))));
            // With no loss, the save writes the file without asking.
            QVERIFY2(std::filesystem::last_write_time(path) != old, c.name);
        } else {
            QCOMPARE(messages.asked.size(), 1);
            QVERIFY2(messages.asked.front().contains(QString::fromUtf8(c.loss)), qPrintable(messages.asked.front()));
            // With a loss the recorder declines, and the file is not written.
            QCOMPARE(std::filesystem::last_write_time(path), old);
        }
        // In every case the bytes are unchanged; for offset.wav, rewriting the stored samples
        // gives the same file.
        QVERIFY2(ReadWholeFile(path) == before, c.name);
    }
}

void ResultsTest::ANewMaximumLengthReadsTheRecordingAgainInPlace()
{
    // The document starts with only 1,000 of the file's frames read.
    Frame().State().m_analysisDefaults.m_maxFileLength = 0.001;
    const auto path = WriteRecording(m_folder, "again.wav");
    const QString name = QString::fromStdString(path.string());
    QVERIFY(Frame().Documents().OpenFile(name));
    CChildFrame* window = Frame().Documents().ActiveChild();
    DocumentHolder& document = *Frame().Documents().ActiveDocument();

    // 0.002 M samples reads 2,000 frames into the same window and document, with no second tab.
    SetMaxLength(0.002);
    QCOMPARE(Frame().Documents().ActiveChild(), window);
    QCOMPARE(Frame().Documents().Documents().size(), size_t{1});
    QCOMPARE(document.Doc().GetRecording().m_channels[0]->m_count, 2000);
    QTRY_COMPARE(Panel().Value(QStringLiteral("Analysed")), QStringLiteral("0.001 s of 0.002 s analysed (maximum length 0.002 M samples)"));
    // The new length is the application's default now, and the recording is listed once.
    QCOMPARE(Frame().State().m_analysisDefaults.m_maxFileLength, 0.002);
    QCOMPARE(Frame().State().m_recordings.Documents(), (std::vector<CQuorvaneDoc*>{&document.Doc()}));

    // A file that has become unreadable is explained and leaves the window empty; opening
    // it again once it is back reads it into that window.
    MessageRecorder messages;
    // Ten 'x' bytes replace the recording, so the next read fails.
    m_folder.Write("again.wav", std::string(10, 'x'));
    SetMaxLength(0.003);
    // A single message explains the failure, and the document stays open with no channels.
    QCOMPARE(messages.told.size(), 1);
    QVERIFY2(messages.told.front().startsWith(QStringLiteral("Quorvane could not read \"again.wav\".")), qPrintable(messages.told.front()));
    QCOMPARE(document.Doc().GetRecording().m_channelCount, 0);
    WriteRecording(m_folder, "again.wav");
    // Opening the same path again fills that same window, now with the 0.003 M maximum: 3,000
    // frames.
    QVERIFY(Frame().Documents().OpenFile(name));
    QCOMPARE(Frame().Documents().Documents().size(), size_t{1});
    QCOMPARE(Frame().Documents().ActiveChild(), window);
    QCOMPARE(document.Doc().GetRecording().m_channels[0]->m_count, 3000);
}

void ResultsTest::AGeneratedRecordingIsMadeAgainWithItsValues()
{
    // The simulation dialog is answered with 500 kHz, 0.2 s and 15 ppm: 100,000 frames.
    m_host.answer = DialogResult::Ok;
    m_host.edit = [](void* params) {
        auto* simulation = static_cast<CgenParams*>(params);
        simulation->m_sampleRateKHz = 500;
        simulation->m_recordingTime = 0.2;
        simulation->m_sdrPpmError = 15;
    };
    // With no recording open, New shows only the simulation dialog.
    Frame().OnCommand(CMD_FILE_NEW);
    DocumentHolder& document = *Frame().Documents().ActiveDocument();
    const int32_t frames = document.Doc().GetRecording().m_channels[0]->m_count;
    // Changing the maximum length makes the recording again from its stored values; at 2 M samples
    // the frame count, the channels and the ppm error all stay the same.
    SetMaxLength(2);
    QCOMPARE(Frame().Documents().Documents().size(), size_t{1});
    QCOMPARE(document.Doc().GetRecording().m_channelCount, 2);
    QCOMPARE(document.Doc().GetRecording().m_channels[0]->m_count, frames);
    QCOMPARE(document.Doc().GenParams().m_sdrPpmError, 15.0);
    QVERIFY(document.Doc().Results().m_symbols.m_sharePercent.has_value());
}

void ResultsTest::LongValuesWrapAtSpacesInTheNarrowList()
{
    struct Case {
        const char* value;
        const char* wrapped;
    };
    const Case cases[] = {
        {"+6.0 dB", "+6.0 dB"},
        {"all 1.0 s analysed (maximum length 3 M samples)", "all 1.0 s analysed\n(maximum length 3 M samples)"},
        {"not measurable: a comparison of spectra has no symbol analysis",
         "not measurable: a comparison\nof spectra has no symbol\nanalysis"},
        {"exactly thirty characters long", "exactly thirty characters long"},
        {"a_single_word_longer_than_thirty_characters stays", "a_single_word_longer_than_thirty_characters\nstays"},
        // A line break of the value's own starts the count again.
        {"+7.474 ppm (refined)\nthe recorder's clock runs 7.47 ppm slow",
         "+7.474 ppm\n(refined)\nthe recorder's clock runs 7.47\nppm slow"},
    };
    // Lines break at spaces to keep within 30 characters: "not measurable: a comparison" is 28,
    // and adding " of" would make 31. A single word longer than 30 stays whole on its own line. In
    // these cases a parenthesised part also starts a new line even where it would fit.
    for (const Case& c : cases)
        QCOMPARE(WrappedValue(QString::fromLatin1(c.value), 30), QString::fromLatin1(c.wrapped));
}

void ResultsTest::AnUncertaintyBelowTheLastDecimalIsNotShownAsZero()
{
    // Builds results that hold only a refined rate error and returns the first line of the
    // headline row that mentions "refined".
    const auto rateRow = [](double uncertainty) {
        AnalysisResults results;
        results.m_rateError = RateError{.m_ppm = 7.5, .m_uncertainty = uncertainty, .m_source = RateErrorSource::Refined};
        for (const ResultRow& row : ResultRows(results, QStringLiteral("long.wav")))
            if (row.headline && row.value.contains(QStringLiteral("refined")))
                return row.value.section(QLatin1Char('\n'), 0, 0);
        return QString();
    };
    // 0.0004 rounds to 0.000 at three decimals, so it is shown as "< 0.001"; 0.0006 rounds up to
    // 0.001 and is shown as it is.
    QCOMPARE(rateRow(0.0004), QStringLiteral("+7.500 ppm \u00b1 < 0.001 ppm (refined)"));
    QCOMPARE(rateRow(0.0006), QStringLiteral("+7.500 ppm \u00b1 0.001 ppm (refined)"));
}

// A hundred frames at 44.1 kHz: the fold works out a share, the sweep a rate at its edge;
// neither is a measurement, and the bold rows say why instead of showing a number.
void ResultsTest::AHundredFramesShowNoFigureInBold()
{
    // 100 stereo frames, which at 44.1 kHz is about 2.3 ms.
    std::vector<int16_t> frames;
    for (int i = 0; i < 100; ++i) {
        frames.push_back(static_cast<int16_t>((i * 37) % 2000 - 1000));
        frames.push_back(static_cast<int16_t>((i * 53) % 2000 - 1000));
    }
    WavBuilder wav;
    wav.sampleRate = 44100;
    wav.Samples16(frames);
    QVERIFY(Frame().Documents().OpenFile(QString::fromStdString(m_folder.Write("hundred.wav", wav.Bytes()).string())));
    QTRY_COMPARE(Panel().Value(QStringLiteral("Recording")), QStringLiteral("hundred.wav"));
    const AnalysisResults results = Frame().Documents().ActiveDocument()->Doc().Results();
    // A share was computed but flagged as not measurable, and no rate error was produced at all.
    QVERIFY(results.m_symbols.m_sharePercent && results.m_symbols.m_shareNotMeasurable);
    QVERIFY(!results.m_rateError);
    const QString why = QStringLiteral("not measurable: ") + QString::fromLatin1(results.m_symbols.m_shareNotMeasurable);
    // Every bold row gives a reason instead of a number, and each one other than Rate error gives
    // the share's reason word for word.
    for (const ResultRow& row : Panel().Rows()) {
        if (!row.headline)
            continue;
        QVERIFY2(row.value.startsWith(QStringLiteral("not measurable: ")), qPrintable(row.label + ": " + row.value));
        if (row.label != QStringLiteral("Rate error"))
            QCOMPARE(row.value, why);
    }
    // The Rate error row also gives the share's reason.
    QCOMPARE(Panel().Value(QStringLiteral("Rate error")), why);
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(ResultsTest)
#include "ResultsTest.moc"
