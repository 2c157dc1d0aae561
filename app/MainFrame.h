// The main window: the tabbed document area, menus, toolbar, status bar, the Console pane
// and the window looks. It holds the application's default parameter sets, the last
// generator values and the list of recordings (its Workspace, handed to the documents as
// they are read and made), routes every command to the frame itself, to the active
// document or to the document manager, and runs document work one command at a time.
#pragma once

#include "document/Workspace.h"

#include <QMainWindow>
#include <QStringList>

#include <memory>

class CQuorvaneApp;
class CommandRunner;
class ConsoleDock;
class DialogHost;
class DocumentManager;
class FrameActions;
class LockIndicators;
class MouseKeysDialog;
class QMimeData;
class QLabel;
class QMdiArea;
class QPrinter;
class QtDialogHost;
class RecentFileList;
class ResultsPanel;
class ResultsTableWindow;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(CQuorvaneApp& app);
    ~CMainFrame() override;

    Workspace& State() { return m_state; }
    DocumentManager& Documents() const { return *m_documents; }
    FrameActions& Actions() const { return *m_actions; }
    ConsoleDock& Console() const { return *m_console; }
    ResultsPanel& Results() const { return *m_results; }
    CommandRunner& Runner() const { return *m_runner; }
    RecentFileList& RecentFiles() const { return *m_recent; }
    LockIndicators& Indicators() const { return *m_indicators; }
    QMdiArea& MdiArea() const { return *m_area; }
    QPrinter& Printer() const { return *m_printer; }

    // The host that shows parameter dialogs; tests put a scripted one in place of the Qt
    // dialogs (null puts the Qt dialogs back).
    void SetDialogHost(DialogHost* host) { m_scriptedHost = host; }
    DialogHost& Host() const;

    // Carries out a command by its number, as its menu item, key or button would.
    void OnCommand(int command);
    // A window look, 205 to 219: applied, marked in the menu and kept in the settings.
    void OnApplicationLook(int look);

    // The Open dialog's file types: the recordings first, every file last.
    static QString OpenFilter();
    // The local files among dropped data; folders and remote addresses are left out.
    static QStringList DroppedFiles(const QMimeData& data);

protected:
    void closeEvent(QCloseEvent* event) override;
    // Recordings dropped on the window are opened, each in its own tab.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void UpdateFrame();
    // Each tab's tip: its recording's whole path (or the title of one without a file).
    void UpdateTabTips();
    void OnFileOpen();
public:
    // A results table of batch in a window of its own; a message when it cannot be read.
    // The window, or null.
    ResultsTableWindow* OpenResultsTable(const QString& path);

private:
    void ShowMouseAndKeys();
    void OnPrint(bool preview);

    CQuorvaneApp& m_app;
    // First member: the documents of m_documents are listed in it until they are gone.
    Workspace m_state;
    std::unique_ptr<QtDialogHost> m_qtHost;
    DialogHost* m_scriptedHost = nullptr;
    QMdiArea* m_area;
    ConsoleDock* m_console;
    ResultsPanel* m_results;
    RecentFileList* m_recent;
    QLabel* m_status; // the status bar's standing text: "Ready", or what runs
    CommandRunner* m_runner;
    std::unique_ptr<FrameActions> m_actions;
    LockIndicators* m_indicators;
    std::unique_ptr<QPrinter> m_printer;
    MouseKeysDialog* m_mouseKeys = nullptr;
    QStringList m_draggedFiles; // the files of the drag now over the window
    bool m_quitWhenIdle = false; // the user chose to quit once the running work has stopped
    // Last member: its windows and documents go first.
    std::unique_ptr<DocumentManager> m_documents;
};
