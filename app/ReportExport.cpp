/*
 * Runs the whole-document commands from the main frame. RunExportCommand takes the active document
 * window and sends the command to the report export, to print-all, or to the per-pane copy and
 * export. AskAndExportReport asks for a folder and confirms before replacing an earlier report
 * that ReportFilesIn finds. ExportReport then keeps only this document's runs from the console
 * text and hands the paths and that text to WriteReport. FollowFocusForCopy recomputes whether
 * Copy is enabled on every focus change and whenever the document windows change.
 */
#include "app/ReportExport.h"

#include "app/ChildFrame.h"
#include "app/Commands.h"
#include "app/ConsoleDock.h"
#include "app/DocumentHolder.h"
#include "app/DocumentManager.h"
#include "app/FrameActions.h"
#include "app/MainFrame.h"
#include "app/PaneExport.h"
#include "app/PanePrinter.h"
#include "app/QuorvaneView.h"
#include "app/UserMessages.h"
#include "export/Report.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QMdiArea>
#include <QPointer>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QStringList>

namespace {

void AskAndExportReport(CMainFrame& frame, DocumentHolder& document)
{
    const QString folder = QFileDialog::getExistingDirectory(&frame, QStringLiteral("Export Report"));
    // An empty string means the folder dialog was cancelled.
    if (folder.isEmpty())
        return;
    const QStringList earlier = ReportFilesIn(folder);
    if (!earlier.isEmpty() &&
        !AskYesNo(&frame, QStringLiteral("%1 already holds a report (%2). Replace it?")
                              .arg(QDir::toNativeSeparators(folder), earlier.join(QStringLiteral(", ")))))
        return;
    QString error;
    // Every graph is painted twice and the summary holds every point: a moment's work.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The whole console text goes in; ExportReport cuts it down to this document's runs.
    const bool written = ExportReport(document, folder, frame.Console().TextOf(&document), &error);
    QApplication::restoreOverrideCursor();
    if (!written)
        TellUser(&frame, QStringLiteral("The report was not written: %1").arg(error));
}

void AskAndPrintAll(CMainFrame& frame, CChildFrame& window)
{
    // With no pane to print, the print dialog is not shown at all.
    if (PanesWithGraphs(window).isEmpty())
        return;
    QPrinter& printer = frame.Printer();
    NamePrintJob(printer, PrintJobName(window.GetDocument().Title(), -1));
    QPrintDialog dialog(&printer, &frame);
    if (dialog.exec() == QDialog::Accepted && !PrintAllPanes(window, printer))
        TellUser(&frame, QStringLiteral("The panes could not be printed."));
}

} // namespace

QString ConsoleAccountOf(const QString& consoleText, const QString& title)
{
    QStringList kept;
    bool inRun = false;
    // Heading lines switch the filter: a heading for this title turns keeping on, any other
    // heading turns it off, and the headings themselves are dropped. With headings A, B, A and
    // title A, the lines under both A runs are kept.
    for (const QString& line : consoleText.split(QLatin1Char('\n'))) {
        const QString heading = ConsoleDock::HeadingSubject(line);
        if (!heading.isEmpty()) {
            inRun = heading == title;
            continue;
        }
        if (inRun)
            kept.append(line);
    }
    // Trailing blank lines are trimmed and one newline ends the text; when nothing is kept the
    // result is an empty string, not a lone newline.
    while (!kept.isEmpty() && kept.back().isEmpty())
        kept.removeLast();
    return kept.isEmpty() ? QString() : kept.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QStringList ReportFilesIn(const QString& folder)
{
    // The wildcards match any slot number, and the list comes back sorted by name.
    const QStringList names = {QStringLiteral("summary.json"), QStringLiteral("console.log"),
                               QStringLiteral("slot-*.png"), QStringLiteral("slot-*.svg")};
    return QDir(folder).entryList(names, QDir::Files, QDir::Name);
}

bool ExportReport(DocumentHolder& document, const QString& folder, const QString& consoleText, QString* error)
{
    // A busy document's results are mid-update, so the export is refused instead of being written
    // from them.
    if (document.IsBusy()) {
        if (error)
            *error = QStringLiteral("the document is still being worked on");
        return false;
    }
    const QDir dir(folder);
    ReportOptions options;
    options.outFolder = folder.toStdString();
    options.jsonPath = dir.filePath(QStringLiteral("summary.json")).toStdString();
    options.consolePath = dir.filePath(QStringLiteral("console.log")).toStdString();
    options.consoleText = ConsoleAccountOf(consoleText, document.Title()).toStdString();
    // A document with no path is named by its title.
    const QString file = document.Path().isEmpty() ? document.Title() : document.Path();
    std::string reason;
    if (WriteReport(document.Doc(), file.toStdString(), true, options, &reason))
        return true;
    if (error)
        *error = QString::fromStdString(reason);
    return false;
}

void FollowFocusForCopy(CMainFrame& frame)
{
    // Focus moves while the frame takes its windows down, too: only the area and the action
    // are used, each checked to be still there.
    QAction* copy = frame.Actions().Action(CMD_EDIT_COPY);
    const auto update = [area = QPointer<QMdiArea>(&frame.MdiArea()), copy = QPointer<QAction>(copy)] {
        if (!area || !copy)
            return;
        bool inDock = false;
        // Walks up from the focused widget; a dock widget anywhere among its ancestors counts as
        // being in a dock.
        for (const QWidget* widget = QApplication::focusWidget(); widget && !inDock; widget = widget->parentWidget())
            inDock = qobject_cast<const QDockWidget*>(widget) != nullptr;
        copy->setEnabled(!area->subWindowList().isEmpty() && !inDock);
    };
    // The action is the context of both connections, so they go away when it is destroyed.
    QObject::connect(qApp, &QApplication::focusChanged, copy, update);
    QObject::connect(&frame.Documents(), &DocumentManager::WindowsChanged, copy, update);
    // Run once now so the state is right before the first focus change.
    update();
}

bool RunExportCommand(CMainFrame& frame, int command)
{
    CChildFrame* window = frame.Documents().ActiveChild();
    // Each handled command returns true even when no window is active, so no other handler takes
    // it.
    switch (command) {
    case CMD_EXPORT_REPORT:
        if (window)
            AskAndExportReport(frame, window->GetDocument());
        return true;
    case CMD_PRINT_ALL:
        if (window)
            AskAndPrintAll(frame, *window);
        return true;
    case CMD_EDIT_COPY:
    case CMD_EXPORT_PNG:
    case CMD_EXPORT_SVG:
    case CMD_EXPORT_CSV:
        if (window && window->ActiveView())
            RunPaneCommand(*window->ActiveView(), command, &frame);
        return true;
    default:
        return false;
    }
}
