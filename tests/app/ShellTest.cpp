// The shell: menus and their texts, accelerators, toolbar, status bar, about box, window
// looks kept across a restart, and start-up with and without a file.
#include "AppTestSupport.h"

#include "app/AboutDlg.h"
#include "app/AppLook.h"
#include "app/Commands.h"
#include "app/ConsoleDock.h"
#include "app/DocumentHolder.h"
#include "app/DocumentManager.h"
#include "app/FrameActions.h"
#include "app/LockIndicators.h"
#include "app/MainFrame.h"
#include "app/QuorvaneApp.h"
#include "app/RecentFileList.h"
#include "platform/Trace.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QStatusBar>
#include <QToolButton>
#include <QWidgetAction>
#include <QCheckBox>
#include <QtTest>

#include <algorithm>

#include <map>
#include <set>

namespace {

// One line per visible item: "57600 &New\tCtrl+N", "---", "> &Application Look", or the
// text alone for an item without a command number.
QStringList Describe(const QMenu& menu)
{
    // Hidden actions are skipped, so the list holds only what a user would see; a submenu adds
    // just its title after "> ", and its own items are described by calling Describe on that
    // submenu.
    QStringList lines;
    for (QAction* action : menu.actions()) {
        if (!action->isVisible())
            continue;
        if (action->isSeparator()) {
            lines.append(QStringLiteral("---"));
        } else if (action->menu()) {
            lines.append(QStringLiteral("> ") + action->text());
        } else {
            // The command number comes from the action's data, so an item without data, like
            // "&Console", gets no number in front. Only the primary shortcut is added, in
            // PortableText form such as "Ctrl+N"; the other keys of a command are checked through
            // shortcuts() in AcceleratorsAreTheMenusShortcuts.
            QString line = action->data().isValid() ? QStringLiteral("%1 ").arg(action->data().toInt()) : QString();
            line += action->text();
            if (!action->shortcut().isEmpty())
                line += QStringLiteral("\t") + action->shortcut().toString(QKeySequence::PortableText);
            lines.append(line);
        }
    }
    return lines;
}

// The map is keyed by menu title, so it is sorted by text rather than by bar position, and two
// menus with the same title would keep only the last; Titles gives the bar order.
std::map<QString, QStringList> DescribeBar(const QMenuBar& bar)
{
    std::map<QString, QStringList> menus;
    for (QAction* action : bar.actions())
        if (action->menu())
            menus[action->text()] = Describe(*action->menu());
    return menus;
}

// Lists every bar action in bar order, whether or not it has a menu.
QStringList Titles(const QMenuBar& bar)
{
    QStringList titles;
    for (QAction* action : bar.actions())
        titles.append(action->text());
    return titles;
}

} // namespace

// QtTest calls init before every test slot, so m_settings is cleared each time. A slot that tests
// a restart builds a second app inside the same slot, so what the first app stored is still there
// when the second starts.
class ShellTest : public QObject {
    Q_OBJECT
private slots:
    void init() { m_settings.Clear(); }

    void MenusWithoutADocument();
    void MenusOfADocumentWindow();
    void AcceleratorsAreTheMenusShortcuts();
    void ToolbarButtonsAndDisabledEditCommands();
    void StatusBarHasLockIndicators();
    void AboutBoxShowsTheVersionDisabled();
    void FirstStartHasTheDefaultLookAndAChosenLookSurvivesARestart();
    void EveryLookIsVisiblyDifferent();
    void StartWithoutArgumentOpensNoDocument();
    void StartWithARecordingOpensIt();
    void StartWithAFileThatCannotBeOpenedFails();
    void RecentFilesKeepTheLastFourAcrossARestart();
    void ConsoleShowsTheAccountWithoutPaintingLines();

private:
    TestSettings m_settings;
    // Folder the test recordings are written into; "absent.wav" is only named inside it, never
    // written.
    TempFolder m_folder;
};

// With only the program name as argument no document is open, so the bar shows the frame's own
// three menus. Each menu's Describe output is compared whole, so any added, missing, reordered or
// renamed item, or a changed primary shortcut, fails here.
void ShellTest::MenusWithoutADocument()
{
    CQuorvaneApp app;
    QVERIFY(app.InitInstance({QStringLiteral("quorvane")}));
    const QMenuBar& bar = *app.MainFrame()->menuBar();
    QCOMPARE(Titles(bar), (QStringList{"&File", "&View", "&Help"}));
    auto menus = DescribeBar(bar);
    QCOMPARE(menus["&File"], (QStringList{"57600 &New\tCtrl+N", "57601 &Open...\tCtrl+O", "57602 &Close\tCtrl+W", "---",
                                          "32775 Set Analysis Defaults", "---", "57606 P&rint Setup...", "---",
                                          "57616 Recent File", "---", "57665 E&xit"}));
    QCOMPARE(menus["&View"], (QStringList{"59393 &Status Bar", "&Console", "&Results", "> &Application Look", "---",
                                          "32776 Set View Defaults"}));
    QCOMPARE(menus["&Help"], (QStringList{"32797 &Mouse and keys\tF1", "---", "57664 &About Quorvane..."}));
    QVERIFY(!app.MainFrame()->Actions().Action(CMD_FILE_CLOSE)->isEnabled());
    // The recent-file item is grayed while the list is empty.
    const QAction* recent = nullptr;
    // front() is File, as the Titles check above showed. The loop keeps the last visible action
    // carrying CMD_FILE_MRU_FIRST, so a hidden action with the same command does not count.
    for (QAction* action : bar.actions().front()->menu()->actions())
        if (action->data().toInt() == CMD_FILE_MRU_FIRST && action->isVisible())
            recent = action;
    QVERIFY(recent && !recent->isEnabled());

    QMenu* looks = nullptr;
    // Index 1 is View in this bar, and the looks submenu is its only item with a menu.
    for (QAction* action : bar.actions()[1]->menu()->actions())
        if (action->menu())
            looks = action->menu();
    QVERIFY(looks);
    QCOMPARE(Describe(*looks), (QStringList{"205 Windows &2000", "206 Office &XP", "207 &Windows XP", "208 Office 200&3",
                                            "209 Visual Studio 200&5", "210 Visual Studio 200&8", "> Office 200&7"}));
    // The last looks item is itself a submenu, which Describe shows only by title, so it is
    // described separately.
    QCOMPARE(Describe(*looks->actions().last()->menu()),
             (QStringList{"215 &Blue Style", "216 B&lack Style", "217 &Silver Style", "218 &Aqua Style"}));
}

// Adopting a document adds Edit and Window and extends File and View. The settings items swap
// commands: 32775 and 32776 ("Defaults") become 32774 and 32777 ("Params").
void ShellTest::MenusOfADocumentWindow()
{
    CQuorvaneApp app;
    QVERIFY(app.InitInstance({QStringLiteral("quorvane")}));
    CMainFrame& frame = *app.MainFrame();
    frame.Documents().Adopt(std::make_unique<DocumentHolder>(DocumentWithGraphs(1)));
    const QMenuBar& bar = *frame.menuBar();
    QCOMPARE(Titles(bar), (QStringList{"&File", "&Edit", "&View", "&Window", "&Help"}));
    auto menus = DescribeBar(bar);
    QCOMPARE(menus["&File"],
             (QStringList{"57600 &New\tCtrl+N", "57601 &Open...\tCtrl+O", "57602 &Close\tCtrl+W", "57603 &Save\tCtrl+S",
                          "57604 Save &As...", "> &Export", "---", "32774 Set Analysis Params", "---",
                          "57607 &Print...\tCtrl+P", "32804 Print A&ll Panes...", "57609 Print Pre&view",
                          "57606 P&rint Setup...", "---", "57616 Recent File", "---", "57665 E&xit"}));
    QCOMPARE(menus["&Edit"], (QStringList{"57643 &Undo\tCtrl+Z", "---", "57635 Cu&t\tCtrl+X", "57634 &Copy\tCtrl+C",
                                          "57637 &Paste\tCtrl+V", "---", "32800 Export &PNG...", "32801 Export S&VG...",
                                          "32802 Export &CSV..."}));
    QCOMPARE(menus["&View"], (QStringList{"59393 &Status Bar", "&Console", "&Results", "> &Application Look", "---",
                                          "32777 Set View Params", "---", "32790 &Reset View\tHome",
                                          "32791 Zoom &In\t+", "32792 Zoom &Out\t-"}));
    QCOMPARE(menus["&Window"], (QStringList{"57648 &New Window", "131 &Windows...", "---", "32795 Ne&xt Window\tCtrl+Tab",
                                            "32796 Pre&vious Window\tCtrl+Shift+Tab"}));
    QCOMPARE(menus["&Help"], (QStringList{"32797 &Mouse and keys\tF1", "---", "57664 &About Quorvane..."}));
    QVERIFY(frame.Actions().Action(CMD_FILE_SAVE)->isEnabled());
    const QList<QAction*> file = bar.actions().front()->menu()->actions();
    // Export is the only File item with a submenu, so the first action with a menu is Export.
    const auto exports = std::find_if(file.begin(), file.end(), [](QAction* a) { return a->menu() != nullptr; });
    QVERIFY(exports != file.end());
    QCOMPARE(Describe(*(*exports)->menu()), (QStringList{"32803 &Report...", "32805 &SigMF Metadata..."}));

    // Closing the last document window brings back the frame's own menu.
    frame.Documents().CloseDocument(*frame.Documents().Documents().front());
    // QTRY_COMPARE keeps processing events and retrying until a timeout, so the frame's menu may
    // come back in a step queued after CloseDocument returns.
    QTRY_COMPARE(Titles(bar), (QStringList{"&File", "&View", "&Help"}));
}

// Every shortcut of every action is collected as a (key text, command) pair, not just the first
// one. Comparing sets ignores order but fails on any extra or missing key. For example, 57634
// answers both Ctrl+C and Ctrl+Ins, and 32796 has three keys.
void ShellTest::AcceleratorsAreTheMenusShortcuts()
{
    CQuorvaneApp app;
    QVERIFY(app.InitInstance({QStringLiteral("quorvane")}));
    std::set<std::pair<QString, int>> keys;
    for (const auto& [command, action] : app.MainFrame()->Actions().All())
        for (const QKeySequence& key : action->shortcuts())
            keys.insert({key.toString(QKeySequence::PortableText), command});
    // Some keys belong to commands that are in none of the menus above, such as 57680 on F6 and
    // 32793 on Left. They are still part of the expected set.
    const std::set<std::pair<QString, int>> expected = {
        {"Ctrl+C", 57634},        {"Ctrl+Ins", 57634}, {"Shift+Del", 57635}, {"Ctrl+X", 57635}, {"Ctrl+V", 57637},
        {"Shift+Ins", 57637},     {"Alt+Backspace", 57643}, {"Ctrl+Z", 57643}, {"Ctrl+N", 57600}, {"Ctrl+O", 57601},
        {"Ctrl+P", 57607},        {"Ctrl+S", 57603},   {"F6", 57680},        {"Shift+F6", 57681},
        {"Ctrl+W", 57602},        {"Home", 32790},     {"+", 32791},         {"=", 32791},      {"-", 32792},
        {"Left", 32793},          {"Right", 32794},    {"Ctrl+Tab", 32795},  {"Ctrl+Shift+Tab", 32796},
        {"Ctrl+Shift+Backtab", 32796}, {"F1", 32797}};
    QCOMPARE(keys, expected);
}

void ShellTest::ToolbarButtonsAndDisabledEditCommands()
{
    CQuorvaneApp app;
    QVERIFY(app.InitInstance({QStringLiteral("quorvane")}));
    CMainFrame& frame = *app.MainFrame();
    frame.Documents().Adopt(std::make_unique<DocumentHolder>(DocumentWithGraphs(1)));
    QList<int> buttons;
    // Widget actions are left out. Separators are recorded as 0, so their positions are checked
    // too: the four zeros split the buttons into five groups.
    for (QAction* action : frame.Actions().ToolBar().actions())
        if (!qobject_cast<QWidgetAction*>(action))
            buttons.append(action->isSeparator() ? 0 : action->data().toInt());
    QCOMPARE(buttons, (QList<int>{57600, 57601, 57604, 0, 57635, 57634, 57637, 0, 57607, 0, 32790, 0, 57664}));
    QCOMPARE(frame.Actions().ToolBar().windowTitle(), QStringLiteral("Standard"));
    auto* customize = frame.Actions().ToolBar().findChild<QToolButton*>(QStringLiteral("CustomizeButton"));
    QVERIFY(customize && customize->menu());
    QCOMPARE(customize->menu()->actions().front()->data().toInt(), static_cast<int>(CMD_TOOLBAR_CUSTOMIZE));
    QCOMPARE(customize->menu()->actions().front()->text(), QStringLiteral("Customize..."));

    // With a document open, Undo, Cut and Paste stay disabled.
    for (int command : {CMD_EDIT_UNDO, CMD_EDIT_CUT, CMD_EDIT_PASTE})
        QVERIFY(!frame.Actions().Action(command)->isEnabled());
    // Copy takes the active pane's graph.
    QVERIFY(frame.Actions().Action(CMD_EDIT_COPY)->isEnabled());

    // Taking a button off the toolbar is kept for the next start.
    frame.Actions().SetHiddenToolBarCommands({CMD_EDIT_CUT});
    // Hiding Cut takes only that button off the toolbar; Copy, next to it, stays.
    QVERIFY(!frame.Actions().ToolBar().actions().contains(frame.Actions().Action(CMD_EDIT_CUT)));
    QVERIFY(frame.Actions().ToolBar().actions().contains(frame.Actions().Action(CMD_EDIT_COPY)));
    // Documents are closed before the first app goes out of scope. The second app in the same slot
    // then reads the hidden set the first one stored.
    frame.Documents().CloseAll();
    CQuorvaneApp again;
    QVERIFY(again.InitInstance({QStringLiteral("quorvane")}));
    QCOMPARE(again.MainFrame()->Actions().HiddenToolBarCommands(), (QSet<int>{CMD_EDIT_CUT}));
}

// Show takes three flags in pane order: caps, num, scroll. A false flag empties its pane's text
// rather than removing the pane; 231 and 234 check this.
void ShellTest::StatusBarHasLockIndicators()
{
    CQuorvaneApp app;
    QVERIFY(app.InitInstance({QStringLiteral("quorvane")}));
    LockIndicators& indicators = app.MainFrame()->Indicators();
    indicators.Show({true, false, true});
    QCOMPARE(indicators.Pane(0)->text(), QStringLiteral("CAP"));
    QCOMPARE(indicators.Pane(1)->text(), QString());
    QCOMPARE(indicators.Pane(2)->text(), QStringLiteral("SCRL"));
    indicators.Show({false, true, false});
    QCOMPARE(indicators.Pane(0)->text(), QString());
    QCOMPARE(indicators.Pane(1)->text(), QStringLiteral("NUM"));

    QAction* statusBar = app.MainFrame()->Actions().Action(CMD_VIEW_STATUS_BAR);
    // The status-bar command toggles: the first trigger hides the bar and the second shows it
    // again.
    statusBar->trigger();
    QVERIFY(app.MainFrame()->statusBar()->isHidden());
    statusBar->trigger();
    QVERIFY(!app.MainFrame()->statusBar()->isHidden());
}

// The dialog is built with no parent. The version field is found by object name and must be
// disabled, so the text is shown but cannot be edited.
void ShellTest::AboutBoxShowsTheVersionDisabled()
{
    CAboutDlg about(nullptr);
    QCOMPARE(about.windowTitle(), QStringLiteral("About Quorvane"));
    auto* version = about.findChild<QLineEdit*>(QStringLiteral("control1000"));
    QVERIFY(version);
    QCOMPARE(version->text(), QStringLiteral("Quorvane version 1.19.3.0"));
    QVERIFY(!version->isEnabled());
}

void ShellTest::FirstStartHasTheDefaultLookAndAChosenLookSurvivesARestart()
{
    // Returns 0 when no action in the looks group is checked, so a missing check shows up as a
    // mismatch rather than a null dereference.
    auto checkedLook = [](CMainFrame& frame) {
        QAction* checked = frame.Actions().Looks().checkedAction();
        return checked ? checked->data().toInt() : 0;
    };
    {
        CQuorvaneApp app;
        QVERIFY(app.InitInstance({QStringLiteral("quorvane")}));
        // 210 is the look on a first start, because init cleared the settings before this slot.
        QCOMPARE(app.m_appLook, 210);
        QCOMPARE(checkedLook(*app.MainFrame()), 210);
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(LookFor(210).window));
        // The look is chosen by triggering its menu action, as a click would, and the change must
        // reach both m_appLook and the stored settings.
        for (QAction* look : app.MainFrame()->Actions().Looks().actions())
            if (look->data().toInt() == 215)
                look->trigger();
        QCOMPARE(app.m_appLook, 215);
    }
    // The first app is destroyed when its block ends, before this one starts. The palette and the
    // "fusion" style here come only from the stored look 215.
    CQuorvaneApp restarted;
    QVERIFY(restarted.InitInstance({QStringLiteral("quorvane")}));
    QCOMPARE(restarted.m_appLook, 215);
    QCOMPARE(checkedLook(*restarted.MainFrame()), 215);
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0xbf, 0xdb, 0xff));
    QCOMPARE(QApplication::style()->name(), QStringLiteral("fusion"));
}

// Each look is applied in turn, and its style name, window and highlight colours and MDI
// background colour are stored as one tuple. A failed insert means two looks give the same
// appearance. 219 has no menu item but is still included in the loop.
void ShellTest::EveryLookIsVisiblyDifferent()
{
    CQuorvaneApp app;
    QVERIFY(app.InitInstance({QStringLiteral("quorvane")}));
    CMainFrame& frame = *app.MainFrame();
    std::set<std::tuple<QString, QRgb, QRgb, QRgb>> seen;
    for (int look : {205, 206, 207, 208, 209, 210, 215, 216, 217, 218, 219}) {
        frame.OnApplicationLook(look);
        const QPalette palette = QApplication::palette();
        const auto appearance = std::make_tuple(QApplication::style()->name(), palette.color(QPalette::Window).rgb(),
                                                palette.color(QPalette::Highlight).rgb(),
                                                frame.MdiArea().background().color().rgb());
        QVERIFY2(seen.insert(appearance).second, qPrintable(QStringLiteral("look %1 repeats another").arg(look)));
    }
    // The Office 2007 looks without a menu item keep the Office 2007 style last chosen.
    frame.OnApplicationLook(217);
    // 212 is in neither the menu nor the loop above. After it, no look in the group is checked,
    // although the window colour is still that of 217.
    frame.OnApplicationLook(212);
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(LookFor(217).window));
    QVERIFY(frame.Actions().Looks().checkedAction() == nullptr);
}

// With no file argument the frame is visible with no document and no MDI subwindow, and its title
// is the bare program name.
void ShellTest::StartWithoutArgumentOpensNoDocument()
{
    CQuorvaneApp app;
    QVERIFY(app.InitInstance({QStringLiteral("quorvane")}));
    QVERIFY(app.MainFrame()->isVisible());
    QVERIFY(app.MainFrame()->Documents().Documents().empty());
    QVERIFY(app.MainFrame()->MdiArea().subWindowList().isEmpty());
    QCOMPARE(app.MainFrame()->windowTitle(), QStringLiteral("Quorvane"));
}

void ShellTest::StartWithARecordingOpensIt()
{
    const auto path = WriteRecording(m_folder, "start.wav");
    CQuorvaneApp app;
    QVERIFY(app.InitInstance({QStringLiteral("quorvane"), QString::fromStdString(path.string())}));
    CMainFrame& frame = *app.MainFrame();
    QCOMPARE(frame.Documents().Documents().size(), size_t{1});
    DocumentHolder& document = *frame.Documents().Documents().front();
    // The test expects two channels, which shows the recording was actually read and not just
    // given a window.
    QCOMPARE(document.Doc().GetRecording().m_channelCount, 2);
    QCOMPARE(document.Title(), QStringLiteral("start.wav"));
    QCOMPARE(frame.MdiArea().subWindowList().size(), 1);
    QCOMPARE(frame.windowTitle(), QStringLiteral("start.wav - Quorvane"));
    QCOMPARE(frame.RecentFiles().Files(), QStringList{QString::fromStdString(path.string())});
}

// A start file that cannot be opened makes InitInstance return false and leaves no main frame.
// Exactly one message is recorded; it names only the file name "absent.wav", not its folder, and
// then gives the reason.
void ShellTest::StartWithAFileThatCannotBeOpenedFails()
{
    MessageRecorder messages;
    CQuorvaneApp app;
    QVERIFY(!app.InitInstance({QStringLiteral("quorvane"), QString::fromStdString((m_folder / "absent.wav").string())}));
    QVERIFY(app.MainFrame() == nullptr);
    QCOMPARE(messages.told.size(), 1);
    QVERIFY2(messages.told.front().startsWith(QStringLiteral("Quorvane could not read \"absent.wav\".\n\nCannot open the file")), qPrintable(messages.told.front()));
}

void ShellTest::RecentFilesKeepTheLastFourAcrossARestart()
{
    // prepend keeps opened newest first: after the loop, opened[0] is recent5 and opened[4] is
    // recent1.
    QStringList opened;
    {
        CQuorvaneApp app;
        QVERIFY(app.InitInstance({QStringLiteral("quorvane")}));
        for (int i = 1; i <= 5; ++i) {
            const auto path = WriteRecording(m_folder, "recent" + std::to_string(i) + ".wav");
            opened.prepend(QString::fromStdString(path.string()));
            QVERIFY(app.MainFrame()->Documents().OpenFile(opened.front()));
        }
        app.MainFrame()->Documents().CloseAll();
    }
    CQuorvaneApp restarted;
    QVERIFY(restarted.InitInstance({QStringLiteral("quorvane")}));
    // Only four entries are kept: mid(0, 4) is recent5 down to recent2, so recent1, the oldest, is
    // dropped.
    QCOMPARE(restarted.MainFrame()->RecentFiles().Files(), opened.mid(0, 4));
    // The entries are numbered &1 to &4 with commands 57616 to 57619, newest first. Once the list
    // has files, the "Recent File" text of 57616 is gone.
    const QStringList menu = Describe(*restarted.MainFrame()->menuBar()->actions().front()->menu());
    QVERIFY2(menu.contains(QStringLiteral("57616 &1 ") + opened[0]), qPrintable(menu.join('|')));
    QVERIFY(menu.contains(QStringLiteral("57619 &4 ") + opened[3]));
    QVERIFY(!menu.contains(QStringLiteral("57616 Recent File")));
}

// A fresh console has diagnostics off. The "idealPixStep = 50" and too-small-window lines written
// then are dropped rather than held, since neither appears after diagnostics are switched on.
void ShellTest::ConsoleShowsTheAccountWithoutPaintingLines()
{
    CQuorvaneApp app;
    QVERIFY(app.InitInstance({QStringLiteral("quorvane")}));
    ConsoleDock& console = app.MainFrame()->Console();
    QCOMPARE(console.windowTitle(), QStringLiteral("Console"));
    auto* diagnostics = console.findChild<QCheckBox*>(QStringLiteral("ShowDiagnostics"));
    QVERIFY(diagnostics);
    QVERIFY(!diagnostics->isChecked());
    Trace("ChunkID = 0x%x = %s\n", 0x46464952u, "RIFF");
    Trace("idealPixStep = %d\n", 50);
    Trace("Window [%d, %d] [%d, %d] too small for graph\n", 40, 30, 5, 4);
    Trace("%2.2x ", 0xab);
    Trace("%2.2x ", 0xcd);
    // The two hex fragments have no newline yet, so they are not in the console at this check.
    // Later they appear together as the line "ab cd ".
    QCOMPARE(console.Text(), QStringLiteral("ChunkID = 0x46464952 = RIFF\n"));
    Trace("\n");
    // The switch in the pane, clicked as a user would.
    app.MainFrame()->show();
    QVERIFY(QTest::qWaitForWindowExposed(app.MainFrame()));
    // The frame is shown and exposed first, so the click goes to a visible widget. The point is 6
    // pixels from the left, halfway down the check box.
    QTest::mouseClick(diagnostics, Qt::LeftButton, Qt::NoModifier, QPoint(6, diagnostics->height() / 2));
    QVERIFY(console.ShowsDiagnostics());
    Trace("idealPixStep = %d\n", 45);
    QCOMPARE(console.Text(), QStringLiteral("ChunkID = 0x46464952 = RIFF\nab cd \nidealPixStep = 45\n"));
    // A second click turns diagnostics off again. The "idealPixStep = 40" line that follows is
    // dropped, so the text stays as it was.
    QTest::mouseClick(diagnostics, Qt::LeftButton, Qt::NoModifier, QPoint(6, diagnostics->height() / 2));
    Trace("idealPixStep = %d\n", 40);
    QCOMPARE(console.Text(), QStringLiteral("ChunkID = 0x46464952 = RIFF\nab cd \nidealPixStep = 45\n"));
}

QTEST_MAIN(ShellTest)
#include "ShellTest.moc"
