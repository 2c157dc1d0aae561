/*
 * Lists the menu text and shortcuts of the shell's commands in one static table, and tells whether
 * a command belongs to the spectrum view's set. Each entry pairs a command constant with its menu
 * text, where & marks the access key, and with its key sequences. Some entries carry a fourth
 * field set to true.
 */
#include "app/Commands.h"

#include <algorithm>
#include <iterator>

namespace {

QList<QKeySequence> Keys(std::initializer_list<const char*> keys)
{
    QList<QKeySequence> list;
    // Several names give one command alternative shortcuts, such as Ctrl+C and Ctrl+Ins for Copy.
    for (const char* key : keys)
        list.append(QKeySequence(QString::fromLatin1(key), QKeySequence::PortableText));
    return list;
}

} // namespace

const QList<CommandText>& ShellCommands()
{
    // The table is built once, on the first call, as a function-local static and is then shared by
    // every caller. The returned reference stays valid for the life of the program.
    static const QList<CommandText> commands = {
        {CMD_SET_ANALYSIS_DEFAULTS, "Set Analysis Defaults", {}},
        {CMD_SET_VIEW_DEFAULTS, "Set View Defaults", {}},
        {CMD_SET_ANALYSIS_PARAMS, "Set Analysis Params", {}},
        {CMD_SET_VIEW_PARAMS, "Set View Params", {}},
        {CMD_VIEW_PARAMS, "View Params", {}},
        {CMD_ANALYSIS_PARAMS, "Analysis Params", {}},
        {CMD_FILE_NEW, "&New", Keys({"Ctrl+N"})},
        {CMD_FILE_OPEN, "&Open...", Keys({"Ctrl+O"})},
        {CMD_FILE_CLOSE, "&Close", Keys({"Ctrl+W"})},
        {CMD_FILE_SAVE, "&Save", Keys({"Ctrl+S"})},
        {CMD_FILE_SAVE_AS, "Save &As...", {}},
        {CMD_FILE_EXPORT_SIGMF, "&SigMF Metadata...", {}},
        {CMD_FILE_PRINT_SETUP, "P&rint Setup...", {}},
        {CMD_FILE_PRINT, "&Print...", Keys({"Ctrl+P"})},
        {CMD_FILE_PRINT_PREVIEW, "Print Pre&view", {}},
        {CMD_APP_EXIT, "E&xit", {}},
        {CMD_EDIT_UNDO, "&Undo", Keys({"Ctrl+Z", "Alt+Backspace"})},
        {CMD_EDIT_CUT, "Cu&t", Keys({"Ctrl+X", "Shift+Del"})},
        {CMD_EDIT_COPY, "&Copy", Keys({"Ctrl+C", "Ctrl+Ins"})},
        {CMD_EXPORT_PNG, "Export &PNG...", {}},
        {CMD_EXPORT_SVG, "Export S&VG...", {}},
        {CMD_EXPORT_CSV, "Export &CSV...", {}},
        {CMD_EXPORT_REPORT, "&Report...", {}},
        {CMD_PRINT_ALL, "Print A&ll Panes...", {}},
        {CMD_EDIT_PASTE, "&Paste", Keys({"Ctrl+V", "Shift+Ins"})},
        {CMD_VIEW_STATUS_BAR, "&Status Bar", {}},
        {CMD_WINDOW_NEW, "&New Window", {}},
        {CMD_WINDOW_MANAGER, "&Windows...", {}},
        {CMD_TOOLBAR_CUSTOMIZE, "Customize...", {}},
        {CMD_APP_ABOUT, "&About Quorvane...", {}},
        {CMD_NEXT_PANE, "Next Pane", Keys({"F6"})},
        {CMD_PREV_PANE, "Previous Pane", Keys({"Shift+F6"})},
        {CMD_VIEW_RESET, "&Reset View", Keys({"Home"}), true},
        {CMD_VIEW_ZOOM_IN, "Zoom &In", Keys({"+", "="}), true},
        {CMD_VIEW_ZOOM_OUT, "Zoom &Out", Keys({"-"}), true},
        {CMD_VIEW_PAN_LEFT, "Pan Left", Keys({"Left"}), true},
        {CMD_VIEW_PAN_RIGHT, "Pan Right", Keys({"Right"}), true},
        {CMD_WINDOW_NEXT, "Ne&xt Window", Keys({"Ctrl+Tab"})},
        // X11 reports Shift+Tab as Backtab.
        {CMD_WINDOW_PREVIOUS, "Pre&vious Window", Keys({"Ctrl+Shift+Tab", "Ctrl+Shift+Backtab"})},
        {CMD_HELP_MOUSE_KEYS, "&Mouse and keys", Keys({"F1"})},
    };
    return commands;
}

bool IsSpectrumViewCommand(int command)
{
    // A linear search through SPECTRUM_VIEW_COMMANDS; any number not in it gives false.
    return std::ranges::find(SPECTRUM_VIEW_COMMANDS, command) != std::end(SPECTRUM_VIEW_COMMANDS);
}
