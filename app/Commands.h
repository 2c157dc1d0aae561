// The shell's command numbers, kept with every action (QAction::data) so that menus,
// toolbar, accelerators and context menu can be checked against them, and the text and keys
// of each command.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

enum Command : int {
    CMD_VIEW_PARAMS = 32771,
    CMD_ANALYSIS_PARAMS = 32772,
    CMD_SET_ANALYSIS_PARAMS = 32774,
    CMD_SET_ANALYSIS_DEFAULTS = 32775,
    CMD_SET_VIEW_DEFAULTS = 32776,
    CMD_SET_VIEW_PARAMS = 32777,
    CMD_VIEW_RESET = 32790,
    CMD_VIEW_ZOOM_IN = 32791,
    CMD_VIEW_ZOOM_OUT = 32792,
    CMD_VIEW_PAN_LEFT = 32793,
    CMD_VIEW_PAN_RIGHT = 32794,
    CMD_WINDOW_NEXT = 32795,
    CMD_WINDOW_PREVIOUS = 32796,
    CMD_HELP_MOUSE_KEYS = 32797,
    CMD_FILE_NEW = 57600,
    CMD_FILE_OPEN = 57601,
    CMD_FILE_CLOSE = 57602,
    CMD_FILE_SAVE = 57603,
    CMD_FILE_SAVE_AS = 57604,
    CMD_FILE_PRINT_SETUP = 57606,
    CMD_FILE_PRINT = 57607,
    CMD_FILE_PRINT_PREVIEW = 57609,
    CMD_FILE_MRU_FIRST = 57616,
    CMD_EDIT_COPY = 57634,
    CMD_EDIT_CUT = 57635,
    CMD_EDIT_PASTE = 57637,
    CMD_EDIT_UNDO = 57643,
    CMD_WINDOW_NEW = 57648,
    CMD_APP_ABOUT = 57664,
    CMD_APP_EXIT = 57665,
    CMD_NEXT_PANE = 57680,
    CMD_PREV_PANE = 57681,
    CMD_VIEW_STATUS_BAR = 59393,
    CMD_WINDOW_MANAGER = 131,
    CMD_TOOLBAR_CUSTOMIZE = 126,
    CMD_EXPORT_PNG = 32800,     // the active pane's graph as a file
    CMD_EXPORT_SVG = 32801,
    CMD_EXPORT_CSV = 32802,
    CMD_EXPORT_REPORT = 32803,  // the document's report folder
    CMD_PRINT_ALL = 32804,      // every shown pane of the document, a page each
    CMD_FILE_EXPORT_SIGMF = 32805, // the analysis as SigMF metadata beside the recording
    CMD_LOOK_FIRST = 205,
    CMD_LOOK_LAST = 219,
};

struct CommandText {
    int number;
    QString text;              // menu text with its & mnemonic, without the key
    QList<QKeySequence> keys;  // the first is the one a menu shows
    // The keys work only while a graph pane has the focus, so that elsewhere (the Console,
    // the Results pane) arrows and Home keep their usual meaning.
    bool inGraphs = false;
};

// The spectrum view commands that act on a document: reset, zoom and pan.
inline constexpr int SPECTRUM_VIEW_COMMANDS[] = {CMD_VIEW_RESET, CMD_VIEW_ZOOM_IN, CMD_VIEW_ZOOM_OUT, CMD_VIEW_PAN_LEFT,
                                                 CMD_VIEW_PAN_RIGHT};
bool IsSpectrumViewCommand(int command);

// Every command of the shell that has an action; the looks are listed in AppLook.
const QList<CommandText>& ShellCommands();
