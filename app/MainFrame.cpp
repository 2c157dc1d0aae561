/*
 * The main window: it builds the tabbed document area, the console and results docks, the status
 * bar with its lock panes and the FrameActions, then sends each action's trigger to OnCommand by
 * command number. Document work goes to the DocumentManager, whose WindowsChanged signal makes
 * UpdateFrame refresh the docks, menus, enabled commands and title from the active document. Drops
 * and quitting check whether the CommandRunner is busy, and a quit that cancelled work waits for
 * the runner's Finished signal. Window geometry, dock state and the application look are kept in
 * QSettings.
 */
#include "app/MainFrame.h"

#include "app/AboutDlg.h"
#include "app/AppLook.h"
#include "app/ChildFrame.h"
#include "app/CommandRunner.h"
#include "app/Commands.h"
#include "app/ConsoleDock.h"
#include "app/CustomizeDialog.h"
#include "app/DocumentHolder.h"
#include "app/DocumentManager.h"
#include "app/FrameActions.h"
#include "app/LockIndicators.h"
#include "app/MouseKeysDialog.h"
#include "app/PanePrinter.h"
#include "app/QtDialogHost.h"
#include "app/QuorvaneApp.h"
#include "app/QuorvaneView.h"
#include "app/RecentFileList.h"
#include "app/ReportExport.h"
#include "app/ResultsPanel.h"
#include "app/ResultsTableWindow.h"
#include "app/ToolbarIcons.h"
#include "app/UserMessages.h"
#include "app/WindowsDialog.h"
#include "recording/Readers.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QDir>
#include <QTabBar>
#include <QTimer>

namespace {
const QString GEOMETRY_KEY = QStringLiteral("MainFrame/Geometry");
const QString STATE_KEY = QStringLiteral("MainFrame/State");
const QString LOOK_KEY = QStringLiteral("ApplicationLook");
// Dock sizes in pixels used only when no saved dock state exists.
constexpr int CONSOLE_HEIGHT = 130;
constexpr int RESULTS_WIDTH = 360;
} // namespace

CMainFrame::CMainFrame(CQuorvaneApp& app)
    : m_app(app), m_qtHost(std::make_unique<QtDialogHost>(this)), m_area(new QMdiArea(this)),
      m_console(new ConsoleDock(this)), m_results(new ResultsPanel(*this)), m_recent(new RecentFileList(this)),
      m_status(new QLabel(QStringLiteral("Ready"))),
      m_runner(new CommandRunner(*this, *m_status, [this]() -> DialogHost& { return Host(); })),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setWindowIcon(ApplicationIcon());
    // Panes are mostly wider than tall; the print dialog can still turn the page.
    m_printer->setPageOrientation(QPageLayout::Landscape);
    setObjectName(QStringLiteral("MainFrame"));
    m_area->setViewMode(QMdiArea::TabbedView);
    m_area->setTabsClosable(true);
    m_area->setTabsMovable(true);
    m_area->setDocumentMode(true);
    // Tabs as wide as their titles, without icons, as document tabs usually are.
    if (auto* tabs = m_area->findChild<QTabBar*>()) {
        tabs->setExpanding(false);
        tabs->setIconSize(QSize(0, 0));
        tabs->setElideMode(Qt::ElideMiddle);
        // An elided tab may shrink to its first and last letters, and tabs of recordings
        // named alike could not be told apart: each keeps enough of its name, the bar
        // scrolls instead, and the tab's tip gives the whole path.
        tabs->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 12em; }"));
        tabs->setUsesScrollButtons(true);
    }
    setCentralWidget(m_area);

    m_console->toggleViewAction()->setText(QStringLiteral("&Console"));
    addDockWidget(Qt::BottomDockWidgetArea, m_console);
    m_results->toggleViewAction()->setText(QStringLiteral("&Results"));
    addDockWidget(ResultsPanel::KeptArea(), m_results);

    m_status->setObjectName(QStringLiteral("StatusText"));
    statusBar()->addWidget(m_status, 1);
    m_indicators = new LockIndicators(*statusBar());

    // Both docks' toggles go into both View menus.
    m_actions = std::make_unique<FrameActions>(*this, *m_recent, QList<QAction*>{m_console->toggleViewAction(), m_results->toggleViewAction()});
    for (const auto& [command, action] : m_actions->All())
        connect(action, &QAction::triggered, this, [this, number = command] { OnCommand(number); });
    // The graphs' keys (Home, +, -, arrows) where the graphs are, and nowhere else.
    m_area->addActions(m_actions->GraphKeyActions());
    // Files dropped anywhere on the window come here (no widget inside takes drops).
    setAcceptDrops(true);
    connect(&m_actions->Looks(), &QActionGroup::triggered, this,
            [this](QAction* look) { OnApplicationLook(look->data().toInt()); });
    connect(m_recent, &RecentFileList::OpenRequested, this, [this](const QString& path) {
        // m_documents is made only below; this lambda reads it when a recent file is chosen, after
        // construction.
        m_documents->OpenFile(path);
    });

    m_documents = std::make_unique<DocumentManager>(*this, m_state, *m_area, *m_runner, *m_recent);
    connect(m_documents.get(), &DocumentManager::WindowsChanged, this, &CMainFrame::UpdateFrame);
    connect(m_runner, &CommandRunner::Started, m_console, &ConsoleDock::BeginRun);
    // A quit that waited for the work to stop goes on once it has.
    connect(m_runner, &CommandRunner::Finished, this, [this] {
        if (m_quitWhenIdle)
            QTimer::singleShot(0, this, &QWidget::close);
    });

    QSettings settings;
    // With no stored geometry the window opens at 1280 by 800, clipped to the screen, at the
    // screen's top-left.
    if (!restoreGeometry(settings.value(GEOMETRY_KEY).toByteArray())) {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        resize(std::min(1280, screen.width()), std::min(800, screen.height()));
        move(screen.topLeft());
    }
    // A first start leaves most of the height to the graphs.
    if (!restoreState(settings.value(STATE_KEY).toByteArray())) {
        resizeDocks({m_console}, {CONSOLE_HEIGHT}, Qt::Vertical);
        resizeDocks({m_results}, {RESULTS_WIDTH}, Qt::Horizontal);
    }
    // Reapplies the look the app holds; OnApplicationLook turns an unknown number into the
    // default.
    OnApplicationLook(m_app.m_appLook);
    // Run once before any document exists: frame menus and all document commands disabled.
    UpdateFrame();
    FollowFocusForCopy(*this);
}

CMainFrame::~CMainFrame()
{
    // Windows and documents go while the defaults and the console they use still exist.
    m_results->SetDocument(nullptr);
    // The results panel lets go of its document before the documents are destroyed.
    m_documents.reset();
}

DialogHost& CMainFrame::Host() const
{
    // A scripted host, when set, takes every dialog in place of the Qt one.
    return m_scriptedHost ? *m_scriptedHost : static_cast<DialogHost&>(*m_qtHost);
}

void CMainFrame::UpdateFrame()
{
    DocumentHolder* document = m_documents->ActiveDocument();
    m_results->SetDocument(document);
    m_console->ShowConsoleOf(document);
    // The menu set follows whether any window is open; the enabled commands below follow whether
    // there is an active document.
    m_actions->ShowMenus(!m_area->subWindowList().isEmpty());
    for (int command : {CMD_FILE_CLOSE, CMD_FILE_SAVE, CMD_FILE_SAVE_AS, CMD_FILE_PRINT, CMD_FILE_PRINT_PREVIEW,
                        CMD_SET_ANALYSIS_PARAMS, CMD_SET_VIEW_PARAMS, CMD_WINDOW_NEW, CMD_NEXT_PANE, CMD_PREV_PANE,
                        CMD_FILE_EXPORT_SIGMF, CMD_EXPORT_PNG, CMD_EXPORT_SVG, CMD_EXPORT_CSV, CMD_EXPORT_REPORT, CMD_PRINT_ALL})
        m_actions->Action(command)->setEnabled(document != nullptr);
    for (int command : SPECTRUM_VIEW_COMMANDS)
        m_actions->Action(command)->setEnabled(document != nullptr);
    const bool several = m_area->subWindowList().size() > 1;
    // Next and Previous need at least two windows.
    m_actions->Action(CMD_WINDOW_NEXT)->setEnabled(several);
    m_actions->Action(CMD_WINDOW_PREVIOUS)->setEnabled(several);
    setWindowTitle(document ? QStringLiteral("%1 - Quorvane").arg(document->Title()) : QStringLiteral("Quorvane"));
    UpdateTabTips();
}

void CMainFrame::UpdateTabTips()
{
    auto* tabs = m_area->findChild<QTabBar*>();
    if (!tabs)
        return;
    // The area keeps its windows in the order of their tabs, moved tabs included.
    const QList<QMdiSubWindow*> windows = m_area->subWindowList(QMdiArea::CreationOrder);
    // Tab i and window i are the same window; the tip is the native path, or the title for a
    // document with no file.
    for (int i = 0; i < tabs->count() && i < windows.size(); ++i)
        if (const auto* child = qobject_cast<const CChildFrame*>(windows[i])) {
            const DocumentHolder& document = child->GetDocument();
            tabs->setTabToolTip(i, document.Path().isEmpty() ? document.Title() : QDir::toNativeSeparators(document.Path()));
        }
}

void CMainFrame::OnCommand(int command)
{
    DocumentHolder* document = m_documents->ActiveDocument();
    CChildFrame* child = m_documents->ActiveChild();
    // Spectrum view commands go to the document before the switch and are dropped when no document
    // is active.
    if (IsSpectrumViewCommand(command)) {
        if (document)
            m_documents->RunDocumentCommand(*document, command);
        return;
    }
    switch (command) {
    case CMD_FILE_NEW:
        m_documents->NewDocument();
        break;
    case CMD_FILE_OPEN:
        OnFileOpen();
        break;
    case CMD_FILE_CLOSE:
        if (document)
            m_documents->CloseDocument(*document);
        break;
    case CMD_FILE_SAVE:
        if (document)
            m_documents->Save(*document);
        break;
    case CMD_FILE_SAVE_AS:
        if (document)
            m_documents->SaveAs(*document);
        break;
    case CMD_FILE_EXPORT_SIGMF:
        if (document)
            m_documents->ExportSigmf(*document);
        break;
    case CMD_SET_ANALYSIS_DEFAULTS:
        // The defaults dialogs edit the workspace's defaults and need no document.
        Host().ShowModal(m_state.m_analysisDefaults);
        break;
    case CMD_SET_VIEW_DEFAULTS:
        Host().ShowModal(m_state.m_viewDefaults);
        break;
    case CMD_SET_ANALYSIS_PARAMS:
    case CMD_SET_VIEW_PARAMS:
        if (document)
            m_documents->RunDocumentCommand(*document, command);
        break;
    case CMD_WINDOW_NEXT:
        m_area->activateNextSubWindow();
        break;
    case CMD_WINDOW_PREVIOUS:
        m_area->activatePreviousSubWindow();
        break;
    case CMD_HELP_MOUSE_KEYS:
        ShowMouseAndKeys();
        break;
    case CMD_FILE_PRINT:
    case CMD_FILE_PRINT_PREVIEW:
        OnPrint(command == CMD_FILE_PRINT_PREVIEW);
        break;
    case CMD_FILE_PRINT_SETUP:
        QPageSetupDialog(m_printer.get(), this).exec();
        break;
    case CMD_APP_EXIT:
        close();
        break;
    case CMD_VIEW_STATUS_BAR:
        // Qt has already flipped the check state when triggered fires, so the bar follows the new
        // state.
        statusBar()->setVisible(m_actions->Action(command)->isChecked());
        break;
    case CMD_WINDOW_NEW:
        if (document)
            m_documents->NewWindow(*document);
        break;
    case CMD_WINDOW_MANAGER:
        WindowsDialog(*m_area, this).exec();
        break;
    case CMD_TOOLBAR_CUSTOMIZE:
        CustomizeDialog(*m_actions, this).exec();
        break;
    case CMD_APP_ABOUT:
        CAboutDlg(this).exec();
        break;
    case CMD_NEXT_PANE:
    case CMD_PREV_PANE:
        if (child)
            child->ActivateNextPane(command == CMD_PREV_PANE);
        break;
    default:
        // Every other number goes to the export commands.
        RunExportCommand(*this, command);
        break;
    }
}

QString CMainFrame::OpenFilter()
{
    // Results tables of batch open too, each in a window of its own.
    QString filter = QString::fromStdString(OpenDialogFilter());
    const QString all = QStringLiteral("All files (*)");
    // The batch entry goes just before "All files (*)", which stays last.
    filter.insert(filter.lastIndexOf(all), QStringLiteral("Results tables of batch (*.csv *.jsonl);;"));
    return filter;
}

void CMainFrame::OnFileOpen()
{
    QStringList recordings;
    // Results tables each open in their own window; the remaining files go together to OpenFiles,
    // an empty list when the dialog is cancelled.
    for (const QString& path : QFileDialog::getOpenFileNames(this, QStringLiteral("Open"), QString(), OpenFilter())) {
        if (ResultsTableWindow::IsTable(path))
            OpenResultsTable(path);
        else
            recordings << path;
    }
    m_documents->OpenFiles(recordings);
}

ResultsTableWindow* CMainFrame::OpenResultsTable(const QString& path)
{
    auto* window = new ResultsTableWindow(
        [this](const QString& recording) {
            m_documents->OpenFile(recording);
            activateWindow();
        },
        this);
    QString error;
    // A table that fails to load is deleted, its error shown, and null returned.
    if (!window->Load(path, &error)) {
        delete window;
        TellUser(this, error);
        return nullptr;
    }
    window->show();
    return window;
}

void CMainFrame::ShowMouseAndKeys()
{
    // One help window, kept beside the program while the user tries what it says.
    if (!m_mouseKeys)
        m_mouseKeys = new MouseKeysDialog(*m_actions, this);
    m_mouseKeys->show();
    m_mouseKeys->raise();
    m_mouseKeys->activateWindow();
}

QStringList CMainFrame::DroppedFiles(const QMimeData& data)
{
    QStringList files;
    for (const QUrl& url : data.urls())
        // Only files of a form the readers take, as the Open dialog lists them.
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile() &&
            ReaderFor(url.toLocalFile().toStdString()))
            files.append(url.toLocalFile());
    return files;
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Remembered for dropEvent; the drag is accepted only while the runner is idle and a readable
    // file is among the data.
    m_draggedFiles = DroppedFiles(*event->mimeData());
    if (!m_runner->IsBusy() && !m_draggedFiles.isEmpty())
        event->acceptProposedAction();
}

void CMainFrame::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_draggedFiles.clear();
    QMainWindow::dragLeaveEvent(event);
}

void CMainFrame::dragMoveEvent(QDragMoveEvent* event)
{
    // Rechecked on each move, since the runner may have become busy mid-drag.
    if (!m_runner->IsBusy() && !DroppedFiles(*event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    // Dropped from another program on X11, the data may no longer be readable at the drop:
    // the files seen as the drag came in are the ones dropped.
    QStringList files = DroppedFiles(*event->mimeData());
    if (files.isEmpty())
        files = m_draggedFiles;
    m_draggedFiles.clear();
    // A drop while work runs is refused.
    if (files.isEmpty() || m_runner->IsBusy())
        return;
    event->acceptProposedAction();
    // Opened once the drop is over: the source's drag loop must not wait for the reading.
    QMetaObject::invokeMethod(this, [this, files] { m_documents->OpenFiles(files); }, Qt::QueuedConnection);
}

void CMainFrame::OnPrint(bool preview)
{
    CChildFrame* child = m_documents->ActiveChild();
    CQuorvaneView* view = child ? child->ActiveView() : nullptr;
    if (!view)
        return;
    // The job is named from the document's title and the pane's graph index.
    NamePrintJob(*m_printer, PrintJobName(child->GetDocument().Title(), view->m_graphIndex));
    if (preview) {
        QPrintPreviewDialog dialog(m_printer.get(), this);
        // The preview paints the pane whenever it asks for pages.
        connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [view](QPrinter* printer) { PrintPane(*view, *printer); });
        dialog.exec();
        return;
    }
    QPrintDialog dialog(m_printer.get(), this);
    if (dialog.exec() == QDialog::Accepted)
        PrintPane(*view, *m_printer);
}

void CMainFrame::OnApplicationLook(int look)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // An unknown look number falls back to DEFAULT_LOOK; the wait cursor covers the restyle.
    m_app.m_appLook = IsLookNumber(look) ? look : DEFAULT_LOOK;
    ApplyLook(m_app.m_appLook, *m_area);
    // The later looks dock more freely, as their originals did.
    DockOptions options = AnimatedDocks | AllowTabbedDocks;
    // Looks numbered 208 or higher also allow nested docks.
    if (m_app.m_appLook >= 208)
        options |= AllowNestedDocks;
    setDockOptions(options);
    for (QAction* item : m_actions->Looks().actions())
        item->setChecked(item->data().toInt() == m_app.m_appLook);
    // Stored so the look returns at the next start.
    QSettings().setValue(LOOK_KEY, m_app.m_appLook);
    update();
    QApplication::restoreOverrideCursor();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_runner->IsBusy()) {
        event->ignore();
        // The close is refused either way; a yes cancels the work and lets Finished close the
        // window later.
        if (AskYesNo(this, QStringLiteral("Work is running: %1.\n\nStop it and quit?").arg(m_runner->StatusText()))) {
            m_quitWhenIdle = true;
            m_runner->Cancel();
        }
        return;
    }
    // Cleared so a refused close below does not make a later Finished quit on its own.
    m_quitWhenIdle = false;
    if (!m_documents->CloseAll()) {
        event->ignore();
        return;
    }
    // Geometry and dock state are saved only when the close goes ahead.
    QSettings settings;
    settings.setValue(GEOMETRY_KEY, saveGeometry());
    settings.setValue(STATE_KEY, saveState());
    event->accept();
}
