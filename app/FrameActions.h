// The main window's actions, one per command number (kept as the action's data), and what
// shows them: the menu bar of the frame without documents (menu 128), the menu bar of a
// document window (menu 130), and the "Standard" toolbar with its customize button.
#pragma once

#include <QList>
#include <QSet>

#include <map>

class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;
class QToolBar;
class QWidget;
class RecentFileList;

class FrameActions {
public:
    // `extraViewItems` (such as the Console pane's toggle) go into both View menus.
    FrameActions(QMainWindow& frame, RecentFileList& recent, const QList<QAction*>& extraViewItems);

    QAction* Action(int command) const;
    const std::map<int, QAction*>& All() const { return m_actions; }
    QActionGroup& Looks() const { return *m_looks; }
    QToolBar& ToolBar() const { return *m_toolBar; }
    // The actions whose keys act only while a graph pane has the focus: the frame adds them
    // to the widget that holds the panes.
    const QList<QAction*>& GraphKeyActions() const { return m_graphKeyActions; }

    // The toolbar's commands in their order (0 for a separator), and which of them the user
    // has taken off it (kept in the settings store).
    static const QList<int>& ToolBarCommands();
    const QSet<int>& HiddenToolBarCommands() const { return m_hidden; }
    void SetHiddenToolBarCommands(const QSet<int>& hidden);

    // Puts menu 130 (a document window is open) or menu 128 on the menu bar.
    void ShowMenus(bool documentOpen);
    bool ShowsDocumentMenus() const { return m_documentMenusShown; }

private:
    QAction* Make(int command);
    QMenu* Menu(const char* title, std::initializer_list<int> commands);
    QMenu* ViewMenu(int parameterCommand);
    QMenu* FileMenu(bool documentOpen);
    void BuildToolBar();

    QMainWindow& m_frame;
    RecentFileList& m_recent;
    QList<QAction*> m_extraViewItems;
    QList<QAction*> m_graphKeyActions;
    std::map<int, QAction*> m_actions;
    QActionGroup* m_looks;
    QMenu* m_lookMenu = nullptr;
    QList<QMenu*> m_frameMenus;    // menu 128
    QList<QMenu*> m_documentMenus; // menu 130
    QToolBar* m_toolBar = nullptr;
    QWidget* m_customizeButton = nullptr;
    QSet<int> m_hidden;
    bool m_documentMenusShown = true;
};
