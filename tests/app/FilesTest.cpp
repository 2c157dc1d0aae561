// Getting recordings in and moving among them: several files at once from Open, a drop or
// the command line; the keys that close and cycle the tabs and open the help; the Open
// dialog's file types; and a comparison of two recordings picked from three.
#include "AppTestSupport.h"

#include "app/ChildFrame.h"
#include "app/Commands.h"
#include "app/DocumentHolder.h"
#include "app/DocumentManager.h"
#include "app/FrameActions.h"
#include "app/MainFrame.h"
#include "app/MouseKeysDialog.h"
#include "app/ParamDialog.h"
#include "app/QtDialogHost.h"
#include "app/QuorvaneApp.h"
#include "app/QuorvaneView.h"
#include "app/ResultsTableWindow.h"
#include "document/CompareParams.h"
#include "export/ResultsTable.h"
#include "graphs/Graph.h"

#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QMdiArea>
#include <QMimeData>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabBar>
#include <QTableView>
#include <QUrl>
#include <QtTest>

#include <algorithm>
#include <fstream>

// init gives each test a fresh application whose dialogs are answered by m_host, so no real dialog
// blocks a test.
class FilesTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void OpenTakesSeveralFilesAndARefusalStopsNoOther();
    void TabsOfRecordingsNamedAlikeStayApartAt1024();
    void FilesDroppedOnTheWindowAreOpened();
    void EveryRecordingOnTheCommandLineIsOpened();
    void CtrlWClosesAndCtrlTabCyclesTheTabs();
    void F1ListsEveryControl();
    void TheOpenDialogListsRecordingsFirst();
    void TheCompareDialogPicksTwoOfThree();
    void AComparisonOfTwoPickedFromThreeIsNamedByThem();
    void AResultsTableSortsByValueAndADoubleClickOpensItsRecording();

private:
    CMainFrame& Frame() const { return *m_app->MainFrame(); }
    // Recording writes a recording file of that name into the temporary folder and returns its
    // full path.
    QString Recording(const std::string& name) const
    {
        return QString::fromStdString(WriteRecording(m_folder, name).string());
    }
    QStringList Titles() const;
    QString ActiveTitle() const;
    void Activate();

    TestSettings m_settings;
    TempFolder m_folder;
    std::unique_ptr<CQuorvaneApp> m_app;
    ScriptedDialogHost m_host;
};

void FilesTest::init()
{
    // The host is reset so an answer or edit set by an earlier test cannot answer this test's
    // dialogs.
    m_host = ScriptedDialogHost();
    m_app = std::make_unique<CQuorvaneApp>();
    QVERIFY(m_app->InitInstance({QStringLiteral("quorvane")}));
    Frame().SetDialogHost(&m_host);
}

void FilesTest::cleanup()
{
    m_app.reset();
}

QStringList FilesTest::Titles() const
{
    QStringList titles;
    // subWindowList gives the windows in the order they were created, which is the order the files
    // were opened.
    for (QMdiSubWindow* window : Frame().MdiArea().subWindowList())
        titles.append(window->windowTitle());
    return titles;
}

QString FilesTest::ActiveTitle() const
{
    const DocumentHolder* document = Frame().Documents().ActiveDocument();
    return document ? document->Title() : QString();
}

// The keyboard tests need the frame active; otherwise the shortcuts would not reach it.
void FilesTest::Activate()
{
    Frame().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Frame()));
}

void FilesTest::OpenTakesSeveralFilesAndARefusalStopsNoOther()
{
    MessageRecorder messages;
    const QStringList files = {Recording("one.wav"), QString::fromStdString((m_folder / "absent.wav").string()),
                               Recording("two.wav")};
    // The missing file in the middle is reported once by name. It does not stop the file after it,
    // so two of the three open, in order.
    QCOMPARE(Frame().Documents().OpenFiles(files), 2);
    QCOMPARE(Titles(), (QStringList{"one.wav", "two.wav"}));
    QCOMPARE(messages.told.size(), 1);
    QVERIFY(messages.told.front().contains(QStringLiteral("absent.wav")));
}

void FilesTest::TabsOfRecordingsNamedAlikeStayApartAt1024()
{
    // Sixteen recordings of a morning, named as SDR# names them: without a least width
    // their tabs would shrink to a few letters each.
    QStringList files;
    // The names differ only in the time part: minute 7 gives "0907" followed by "21", since 7*3 =
    // 21. Minute 0 gives "0900" followed by "00".
    for (int minute = 0; minute < 16; ++minute)
        files.append(Recording(QStringLiteral("SDRSharp_20170125_09%1%2Z_96500000Hz_IQ.wav")
                                   .arg(minute, 2, 10, QLatin1Char('0'))
                                   .arg(minute * 3 % 60, 2, 10, QLatin1Char('0'))
                                   .toStdString()));
    QCOMPARE(Frame().Documents().OpenFiles(files), 16);
    Frame().resize(1024, 768);
    Frame().show();
    QVERIFY(QTest::qWaitForWindowExposed(&Frame()));
    auto* tabs = Frame().findChild<QMdiArea*>()->findChild<QTabBar*>();
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 16);
    QStringList tips;
    for (int i = 0; i < tabs->count(); ++i) {
        // Wide enough for a score of letters beside the close button (Qt alone lets them
        // shrink to about eight).
        QVERIFY2(tabs->tabRect(i).width() >= 20 * tabs->fontMetrics().averageCharWidth(),
                 qPrintable(QString::number(tabs->tabRect(i).width())));
        tips.append(tabs->tabToolTip(i));
    }
    // Each tab's tooltip is the full path in native separators, in the same order the files were
    // opened.
    QStringList paths = files;
    for (QString& path : paths)
        path = QDir::toNativeSeparators(path);
    QCOMPARE(tips, paths);
}

void FilesTest::FilesDroppedOnTheWindowAreOpened()
{
    MessageRecorder messages;
    auto data = std::make_unique<QMimeData>();
    const std::filesystem::path notes = m_folder / "notes.txt";
    std::ofstream(notes) << "not a recording";
    data->setUrls({QUrl::fromLocalFile(Recording("dropped1.wav")), QUrl::fromLocalFile(Recording("dropped2.wav")),
                   QUrl::fromLocalFile(QString::fromStdString(m_folder.Path().string())), // a folder: left out
                   QUrl::fromLocalFile(QString::fromStdString(notes.string())),          // no recording form: left out
                   QUrl(QStringLiteral("https://example.org/remote.wav"))});
    // Of the five URLs, only the two recordings are kept; the folder, the text file and the remote
    // URL are dropped.
    QCOMPARE(CMainFrame::DroppedFiles(*data).size(), 2);

    // A drop over a graph pane reaches the window: no widget between takes it first.
    Frame().Documents().OpenFile(Recording("open.wav"));
    CQuorvaneView* pane = Frame().Documents().ActiveChild()->Pane(0, 0);
    QWidget* target = pane;
    // The walk climbs from the pane to the first ancestor that accepts drops, stopping at a
    // window. It must end at the frame, so no widget in between takes the drop.
    while (target && !target->acceptDrops() && !target->isWindow())
        target = target->parentWidget();
    QVERIFY2(target == &Frame(), target ? target->metaObject()->className() : "none");
    // The document opened for the walk is closed so that the titles checked after the drop are
    // only the dropped files.
    Frame().Documents().CloseAll();

    const QPoint at(Frame().width() / 2, Frame().height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&Frame(), &enter);
    QVERIFY2(enter.isAccepted(), "the window takes recordings");
    // Dropped from another program on X11 the data may read empty by the time of the drop:
    // the files seen at the enter still count.
    QMimeData readEmpty;
    // The drop carries empty data, so the two titles that appear can only come from the files
    // remembered at the enter event.
    QDropEvent drop(QPointF(at), Qt::CopyAction, &readEmpty, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&Frame(), &drop);
    QVERIFY(drop.isAccepted());
    QTRY_COMPARE(Titles(), (QStringList{"dropped1.wav", "dropped2.wav"}));
    QVERIFY(messages.told.isEmpty());

    // Text without files is not taken.
    QMimeData text;
    text.setText(QStringLiteral("not a file"));
    QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // The accepted flag is cleared before sending, so only the frame's handler could set it again.
    refused.setAccepted(false);
    QCoreApplication::sendEvent(&Frame(), &refused);
    QVERIFY(!refused.isAccepted());
}

void FilesTest::EveryRecordingOnTheCommandLineIsOpened()
{
    MessageRecorder messages;
    // The fixture's application is dropped first so that only the one built here exists during
    // this test.
    m_app.reset();
    CQuorvaneApp app;
    QVERIFY(app.InitInstance({QStringLiteral("quorvane"), Recording("first.wav"),
                              QString::fromStdString((m_folder / "missing.wav").string()), Recording("second.wav")}));
    QCOMPARE(app.MainFrame()->Documents().Documents().size(), size_t{2});
    QCOMPARE(messages.told.size(), 1); // the missing file, named
    QVERIFY(messages.told.front().contains(QStringLiteral("missing.wav")));
    // Only when nothing named could be opened does start-up fail.
    CQuorvaneApp none;
    // A start-up whose only named file is missing returns false.
    QVERIFY(!none.InitInstance({QStringLiteral("quorvane"), QString::fromStdString((m_folder / "missing.wav").string())}));
}

void FilesTest::CtrlWClosesAndCtrlTabCyclesTheTabs()
{
    QCOMPARE(Frame().Documents().OpenFiles({Recording("a.wav"), Recording("b.wav"), Recording("c.wav")}), 3);
    Activate();
    // The last file opened is the active one. Ctrl+Tab wraps from c to a and then moves to b,
    // Ctrl+Shift+Tab steps back to a, and Ctrl+Shift+Backtab steps back again to c.
    QCOMPARE(ActiveTitle(), QStringLiteral("c.wav"));
    QTest::keyClick(&Frame(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(ActiveTitle(), QStringLiteral("a.wav"));
    QTest::keyClick(&Frame(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(ActiveTitle(), QStringLiteral("b.wav"));
    QTest::keyClick(&Frame(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(ActiveTitle(), QStringLiteral("a.wav"));
    QTest::keyClick(&Frame(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(ActiveTitle(), QStringLiteral("c.wav"));

    QTest::keyClick(&Frame(), Qt::Key_W, Qt::ControlModifier);
    // Ctrl+W closes the active tab, c, so a and b remain. QTRY waits because the window may close
    // after the key event returns.
    QTRY_COMPARE(Titles(), (QStringList{"a.wav", "b.wav"}));
    QTest::keyClick(&Frame(), Qt::Key_W, Qt::ControlModifier);
    QTest::keyClick(&Frame(), Qt::Key_W, Qt::ControlModifier);
    QTRY_VERIFY(Titles().isEmpty());
}

void FilesTest::F1ListsEveryControl()
{
    Activate();
    QTest::keyClick(&Frame(), Qt::Key_F1);
    auto* help = Frame().findChild<MouseKeysDialog*>();
    QVERIFY(help);
    QTRY_VERIFY(help->isVisible());
    QCOMPARE(help->windowTitle(), QStringLiteral("Mouse and keys"));
    // The first field of a row may list several keys joined by ", ", so each shortcut is looked
    // for among the split parts.
    const QList<QPair<QString, QString>> rows = MouseKeysDialog::Rows(Frame().Actions());
    // Every key of every command has its row, and the mouse on each kind of graph.
    for (const auto& [command, action] : Frame().Actions().All())
        for (const QKeySequence& key : action->shortcuts()) {
            const QString text = key.toString(QKeySequence::NativeText);
            const bool listed = std::any_of(rows.begin(), rows.end(), [&](const auto& row) {
                return row.first.split(QStringLiteral(", ")).contains(text);
            });
            QVERIFY2(listed, qPrintable(text));
        }
    for (const char* control : {"Drag on a spectrum", "Wheel over a spectrum", "Click on the PPM sweep",
                                "Click on the I/Q-rotate graph", "Click on the cyclic-extension fold"})
        QVERIFY2(std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return row.first == control; }), control);
    // F1 again brings the same window forward.
    QTest::keyClick(&Frame(), Qt::Key_F1);
    // Pressing F1 again must not create a second help dialog.
    QCOMPARE(Frame().findChildren<MouseKeysDialog*>().size(), 1);
}

void FilesTest::TheOpenDialogListsRecordingsFirst()
{
    // The filter groups are joined by ";;". Recordings come first, so they are the dialog's
    // default, and "All files (*)" comes last.
    const QStringList filters = CMainFrame::OpenFilter().split(QStringLiteral(";;"));
    QVERIFY(filters.front().startsWith(QStringLiteral("Recordings (")));
    QCOMPARE(filters.back(), QStringLiteral("All files (*)"));
    QVERIFY(filters.contains(QStringLiteral("Results tables of batch (*.csv *.jsonl)")));
    for (const char* pattern : {"*.wav", "*.sigmf-meta", "*.sigmf", "*.sigmf-data", "*.cf32", "*.cs16", "*.cs8", "*.cu8", "*.raw"})
        QVERIFY2(filters.front().contains(QString::fromLatin1(pattern)), pattern);
}

void FilesTest::TheCompareDialogPicksTwoOfThree()
{
    CompareParams params;
    params.Offer({"a.wav", "b.wav", "c.wav"});
    auto dialog = QtDialogHost::MakeDialog(params, nullptr);
    auto* first = dialog->findChild<QComboBox*>(QStringLiteral("CompareFirst"));
    auto* second = dialog->findChild<QComboBox*>(QStringLiteral("CompareSecond"));
    QVERIFY(first && second);
    QCOMPARE(first->count(), 3);
    QCOMPARE(second->itemText(2), QStringLiteral("c.wav"));
    auto* compare = qobject_cast<QPushButton*>(dialog->Control(1));
    QVERIFY(compare && compare->isEnabled());
    // With both combos on index 0, one recording would be compared with itself, so Compare is
    // disabled.
    second->setCurrentIndex(0);
    QVERIFY2(!compare->isEnabled(), "one recording against itself");
    first->setCurrentIndex(2);
    QVERIFY(compare->isEnabled());
    dialog->show();
    compare->click();
    // The picks are stored only by the click: index 2 is c.wav and index 0 is a.wav.
    QCOMPARE(params.m_first, 2);
    QCOMPARE(params.m_second, 0);

    // With two there is nothing to pick.
    CompareParams two;
    two.Offer({"a.wav", "b.wav"});
    // With exactly two recordings offered, the dialog builds no combo at all.
    QVERIFY(QtDialogHost::MakeDialog(two, nullptr)->findChild<QComboBox*>() == nullptr);
}

void FilesTest::AComparisonOfTwoPickedFromThreeIsNamedByThem()
{
    QCOMPARE(Frame().Documents().OpenFiles({Recording("a.wav"), Recording("b.wav"), Recording("c.wav")}), 3);
    m_host.answer = DialogResult::Ok;
    // The scripted host answers the compare dialog with first = 2 and second = 0, so the
    // comparison is c.wav against a.wav.
    m_host.edit = [](void* params) {
        auto* compare = static_cast<CompareParams*>(params);
        compare->m_first = 2;
        compare->m_second = 0;
    };
    Frame().OnCommand(CMD_FILE_NEW);
    DocumentHolder* comparison = Frame().Documents().ActiveDocument();
    QVERIFY(comparison && comparison->Doc().GetRecording().m_isComparison);
    // Both the title and the trace names follow the picked order, first then second, not the order
    // the files were opened.
    QCOMPARE(comparison->Title(), QStringLiteral("Compare c.wav with a.wav"));
    const Graph& spectrum = *comparison->Doc().GraphIn(0);
    QCOMPARE(QString::fromStdString(spectrum.m_traces[0]->m_name), QStringLiteral("Here(first): c.wav"));
    QCOMPARE(QString::fromStdString(spectrum.m_traces[1]->m_name), QStringLiteral("There(second): a.wav"));
}

// The test defined below QTEST_MAIN still runs, because its slot is declared in the class that
// QTEST_MAIN runs.
QTEST_MAIN(FilesTest)
#include "FilesTest.moc"

void FilesTest::AResultsTableSortsByValueAndADoubleClickOpensItsRecording()
{
    MessageRecorder messages;
    // Only near.wav is written, so the double-click can open its row while far.wav stays just a
    // table entry.
    Recording("near.wav");
    // Sizes that sort one way as numbers and the other as text; names relative to the
    // table's folder, as a batch run there writes them.
    std::string rows;
    // The sizes 10000 and 900 sort the other way as text: "10000" comes before "900". Sorting by
    // value must put 900 first.
    for (const auto& [file, size] : {std::pair<const char*, uint64_t>{"near.wav", 10000}, {"far.wav", 900}})
        rows += JsonLine(UndoneRow(TableSource{file, size, "2026-01-01T00:00:00.000000000Z", "wav"}, RowStatus::Refused,
                                   "cut short"));
    m_folder.Write("survey.jsonl", rows);
    // The path names survey.csv although only survey.jsonl was written; the table is read from its
    // JSON Lines twin.
    ResultsTableWindow* window = Frame().OpenResultsTable(QString::fromStdString((m_folder / "survey.csv").string()));
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTableView& view = window->View();
    // The table's order until a header is clicked.
    QCOMPARE(view.model()->index(0, 0).data().toString(), QStringLiteral("near.wav"));
    // Column 1 is the size column; sorting it ascending moves far.wav (900) above near.wav
    // (10000).
    view.sortByColumn(1, Qt::AscendingOrder);
    QCOMPARE(view.model()->rowCount(), 2);
    QCOMPARE(view.model()->index(0, 0).data().toString(), QStringLiteral("far.wav"));
    QCOMPARE(view.model()->index(1, 1).data().toLongLong(), 10000);
    const auto& columns = TableColumns();
    // The reason column is located by name in TableColumns rather than by a fixed index.
    const auto reason = std::find(columns.begin(), columns.end(), "reason") - columns.begin();
    QCOMPARE(view.model()->index(1, static_cast<int>(reason)).data().toString(), QStringLiteral("cut short"));

    const QRect near = view.visualRect(view.model()->index(1, 0));
    // After sorting, row 1 is near.wav; the single click selects it and the double-click opens it
    // as a recording tab.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, near.center());
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, near.center());
    QCOMPARE(Titles(), QStringList{QStringLiteral("near.wav")});
    QVERIFY(messages.told.isEmpty());

    // A CSV without its JSON Lines twin is refused with the reason, and no window stays.
    m_folder.Write("lone.csv", "file\n");
    // lone.csv has no lone.jsonl beside it, so opening it fails, no window is returned, and the
    // one message names the missing twin.
    QVERIFY(!Frame().OpenResultsTable(QString::fromStdString((m_folder / "lone.csv").string())));
    QCOMPARE(messages.told.size(), 1);
    QVERIFY(messages.told.front().contains(QStringLiteral("lone.jsonl")));
    window->close();
}
