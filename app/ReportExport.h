// File > Export Report and File > Print All Panes: what leaves the program from a whole
// document. The report folder is the one quorvane-cli analyze --out writes: every graph as
// slot-N.png and slot-N.svg, summary.json, and console.log with the document's console
// account.
#pragma once

#include <QString>
#include <QStringList>

class CMainFrame;
class DocumentHolder;
class QWidget;

// The lines of the console under the headings of runs on `title` (without the headings).
QString ConsoleAccountOf(const QString& consoleText, const QString& title);

// The files of an earlier report in folder (summary.json, console.log, slot-N.png and
// .svg), by name; empty when it holds none.
QStringList ReportFilesIn(const QString& folder);

// Writes the document's report into folder (made if missing); false with the reason in
// *error.
bool ExportReport(DocumentHolder& document, const QString& folder, const QString& consoleText, QString* error);

// Keeps Edit > Copy (Ctrl+C) for the graph panes: it is enabled while a document window is
// open and the keyboard is not in a docked pane, so that the panes with a Copy of their own
// (Results, Console) keep Ctrl+C to themselves when they have the focus.
void FollowFocusForCopy(CMainFrame& frame);

// Carries out Export Report, Print All Panes, or Edit > Copy and the exports on the active
// pane, with their dialogs; false for any other command.
bool RunExportCommand(CMainFrame& frame, int command);
