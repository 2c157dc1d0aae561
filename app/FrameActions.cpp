/*
 * Builds one QAction for each shell command when the object is made, then arranges those same
 * action objects into two sets of menus (one for the frame with no document window, one for a
 * document window) and into the "Standard" toolbar. Menus and toolbar hold the actions stored in
 * m_actions, not copies, so enabling or checking an action shows wherever it appears. ShowMenus
 * swaps the menu bar between the two sets. SetHiddenToolBarCommands stores the user's choice in
 * QSettings and rebuilds the toolbar. Make must have run for a command before Action, Menu or the
 * toolbar can find it.
 */
#include "app/FrameActions.h"

#include "app/AppLook.h"
#include "app/Commands.h"
#include "app/RecentFileList.h"
#include "app/ToolbarIcons.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QToolBar>
#include <QToolButton>

namespace {
// Marks a separator in the lists given to Menu and in ToolBarCommands, so no command can use the
// number 0.
constexpr int SEPARATOR = 0;
// Settings key holding the hidden toolbar commands as a list of command numbers.
const QString HIDDEN_KEY = QStringLiteral("ToolBar/Hidden");
} // namespace

FrameActions::FrameActions(QMainWindow& frame, RecentFileList& recent, const QList<QAction*>& extraViewItems)
    : m_frame(frame), m_recent(recent), m_extraViewItems(extraViewItems), m_looks(new QActionGroup(&frame))
{
    // Every command in ShellCommands gets its action first, because the menus below look actions
    // up by number and would get null for any not made here.
    for (const CommandText& command : ShellCommands())
        Make(command.number);
    for (int command : {CMD_EDIT_UNDO, CMD_EDIT_CUT, CMD_EDIT_PASTE})
        Action(command)->setEnabled(false);
    // The status bar item starts checked, as the status bar starts visible.
    Action(CMD_VIEW_STATUS_BAR)->setCheckable(true);
    Action(CMD_VIEW_STATUS_BAR)->setChecked(true);
    // Built before the View menus, since ViewMenu adds m_lookMenu to each of them.
    m_lookMenu = BuildLookMenu(&frame, *m_looks);

    m_frameMenus = {FileMenu(false), ViewMenu(CMD_SET_VIEW_DEFAULTS), Menu("&Help", {CMD_HELP_MOUSE_KEYS, SEPARATOR, CMD_APP_ABOUT})};
    // The document window's View menu differs from the frame's in its parameter item and in the
    // spectrum view's reset and zoom items added below it.
    QMenu* documentView = ViewMenu(CMD_SET_VIEW_PARAMS);
    documentView->addSeparator();
    for (int command : {CMD_VIEW_RESET, CMD_VIEW_ZOOM_IN, CMD_VIEW_ZOOM_OUT})
        documentView->addAction(Action(command));
    m_documentMenus = {
        FileMenu(true),
        Menu("&Edit", {CMD_EDIT_UNDO, SEPARATOR, CMD_EDIT_CUT, CMD_EDIT_COPY, CMD_EDIT_PASTE, SEPARATOR, CMD_EXPORT_PNG,
                       CMD_EXPORT_SVG, CMD_EXPORT_CSV}),
        documentView,
        Menu("&Window", {CMD_WINDOW_NEW, CMD_WINDOW_MANAGER, SEPARATOR, CMD_WINDOW_NEXT, CMD_WINDOW_PREVIOUS}),
        Menu("&Help", {CMD_HELP_MOUSE_KEYS, SEPARATOR, CMD_APP_ABOUT}),
    };
    // Read back before the toolbar is first built; with no stored key the list is empty and every
    // toolbar command shows.
    for (const QVariant& command : QSettings().value(HIDDEN_KEY).toList())
        m_hidden.insert(command.toInt());
    BuildToolBar();
    // Keys work whichever menu bar is up, and for commands that are in no menu; the graphs'
    // own keys only where the graphs are (see GraphKeyActions).
    for (const auto& [command, action] : m_actions)
        if (action->shortcutContext() != Qt::WidgetWithChildrenShortcut)
            frame.addAction(action);
    // m_documentMenusShown starts true, so this call passes ShowMenus's early return and puts the
    // frame's menus on the bar.
    ShowMenus(false);
}

QAction* FrameActions::Make(int command)
{
    // Finds the command's text and keys in ShellCommands. An unknown number makes nothing and
    // returns null. The action is parented to the frame and stored in m_actions under its number,
    // replacing any earlier entry for that number.
    for (const CommandText& text : ShellCommands()) {
        if (text.number != command)
            continue;
        auto* action = new QAction(text.text, &m_frame);
        action->setData(command);
        action->setShortcuts(text.keys);
        if (text.inGraphs) {
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            m_graphKeyActions.append(action);
        }
        action->setIcon(ToolbarIcon(command));
        // Icons appear on the toolbar only, not in the menus.
        action->setIconVisibleInMenu(false);
        m_actions[command] = action;
        return action;
    }
    return nullptr;
}

QAction* FrameActions::Action(int command) const
{
    const auto found = m_actions.find(command);
    // Null for a number that Make never made.
    return found == m_actions.end() ? nullptr : found->second;
}

QMenu* FrameActions::Menu(const char* title, std::initializer_list<int> commands)
{
    // Each call makes a new menu, so the two Help menus are separate menus sharing the same
    // actions.
    auto* menu = new QMenu(QString::fromLatin1(title), &m_frame);
    for (int command : commands) {
        if (command == SEPARATOR)
            menu->addSeparator();
        else
            menu->addAction(Action(command));
    }
    return menu;
}

QMenu* FrameActions::FileMenu(bool documentOpen)
{
    // The document File menu has saving, the document's analysis parameters and printing; the
    // frame's has only the analysis defaults and print setup.
    QMenu* menu = documentOpen ? Menu("&File", {CMD_FILE_NEW, CMD_FILE_OPEN, CMD_FILE_CLOSE, CMD_FILE_SAVE,
                                                CMD_FILE_SAVE_AS, SEPARATOR, CMD_SET_ANALYSIS_PARAMS,
                                                SEPARATOR, CMD_FILE_PRINT, CMD_PRINT_ALL, CMD_FILE_PRINT_PREVIEW,
                                                CMD_FILE_PRINT_SETUP})
                               : Menu("&File", {CMD_FILE_NEW, CMD_FILE_OPEN, CMD_FILE_CLOSE, SEPARATOR,
                                                CMD_SET_ANALYSIS_DEFAULTS, SEPARATOR, CMD_FILE_PRINT_SETUP});
    if (documentOpen) {
        // What leaves the program besides the recording itself, right under Save As.
        const QList<QAction*> items = menu->actions();
        // insertMenu puts the submenu before the item after Save As (the separator), so Export
        // sits directly below Save As.
        menu->insertMenu(items[items.indexOf(Action(CMD_FILE_SAVE_AS)) + 1], Menu("&Export", {CMD_EXPORT_REPORT, CMD_FILE_EXPORT_SIGMF}));
    }
    // Both File menus end the same way: the recent files between separators, then Exit.
    menu->addSeparator();
    m_recent.AddToMenu(*menu);
    menu->addSeparator();
    menu->addAction(Action(CMD_APP_EXIT));
    return menu;
}

QMenu* FrameActions::ViewMenu(int parameterCommand)
{
    QMenu* menu = Menu("&View", {CMD_VIEW_STATUS_BAR});
    menu->addActions(m_extraViewItems);
    menu->addMenu(m_lookMenu);
    menu->addSeparator();
    // The one item that differs between the two View menus: the defaults command for the frame,
    // the parameters command for a document.
    menu->addAction(Action(parameterCommand));
    return menu;
}

const QList<int>& FrameActions::ToolBarCommands()
{
    // Built once on first call and shared by every caller.
    static const QList<int> commands = {CMD_FILE_NEW,  CMD_FILE_OPEN,  CMD_FILE_SAVE_AS, SEPARATOR, CMD_EDIT_CUT,
                                        CMD_EDIT_COPY, CMD_EDIT_PASTE, SEPARATOR,        CMD_FILE_PRINT, SEPARATOR,
                                        CMD_VIEW_RESET, SEPARATOR,     CMD_APP_ABOUT};
    return commands;
}

void FrameActions::SetHiddenToolBarCommands(const QSet<int>& hidden)
{
    // The new set replaces the old one whole and is stored at once, so it survives a restart.
    m_hidden = hidden;
    QSettings settings;
    QVariantList list;
    for (int command : hidden)
        list.append(command);
    settings.setValue(HIDDEN_KEY, list);
    BuildToolBar();
}

void FrameActions::BuildToolBar()
{
    if (!m_toolBar) {
        m_toolBar = m_frame.addToolBar(QStringLiteral("Standard"));
        m_toolBar->setObjectName(QStringLiteral("StandardToolBar"));
    }
    // The old customize button goes and the toolbar is emptied, so a rebuild does not duplicate
    // items.
    delete m_customizeButton;
    m_toolBar->clear();
    // A separator is added only before the next shown command and only when the toolbar already
    // holds something, so hidden commands leave no leading, trailing or doubled separator.
    // Example: hiding Cut, Copy and Paste leaves one separator between Save As and Print.
    bool separatorDue = false;
    for (int command : ToolBarCommands()) {
        if (command == SEPARATOR) {
            separatorDue = !m_toolBar->actions().isEmpty();
        } else if (!m_hidden.contains(command)) {
            if (separatorDue)
                m_toolBar->addSeparator();
            separatorDue = false;
            m_toolBar->addAction(Action(command));
        }
    }
    // The customize button at the end of the toolbar, as a small drop-down.
    auto* customize = new QToolButton(m_toolBar);
    customize->setObjectName(QStringLiteral("CustomizeButton"));
    customize->setArrowType(Qt::DownArrow);
    customize->setAutoRaise(true);
    customize->setPopupMode(QToolButton::InstantPopup);
    customize->setToolTip(QStringLiteral("Customize..."));
    auto* menu = new QMenu(customize);
    menu->addAction(Action(CMD_TOOLBAR_CUSTOMIZE));
    customize->setMenu(menu);
    m_toolBar->addWidget(customize);
    m_customizeButton = customize;
}

void FrameActions::ShowMenus(bool documentOpen)
{
    // Nothing is rebuilt when the wanted set is already on the bar.
    if (documentOpen == m_documentMenusShown)
        return;
    m_documentMenusShown = documentOpen;
    QMenuBar* bar = m_frame.menuBar();
    // clear takes the menus off the bar only; they stay in their lists for the next switch.
    bar->clear();
    for (QMenu* menu : documentOpen ? m_documentMenus : m_frameMenus)
        bar->addMenu(menu);
}
