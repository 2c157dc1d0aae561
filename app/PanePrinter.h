// Printing and print preview of panes through the same painter as the screen: one pane a
// page, each page headed by the recording's name, the date and the pane's title.
#pragma once

#include <QList>
#include <QStringList>

class CChildFrame;
class CQuorvaneView;
class QDateTime;
class QPrinter;
class QString;

// Paints the pane's graph onto one page of `printer`; false when the printer failed or the
// pane shows no graph (the page stays blank then).
bool PrintPane(CQuorvaneView& view, QPrinter& printer);

// Every pane of the window that shows a graph, in reading order, a page each, as one job;
// false when the printer failed or no pane shows a graph.
bool PrintAllPanes(CChildFrame& window, QPrinter& printer);

// The panes of the window that show a graph, in reading order.
QList<CQuorvaneView*> PanesWithGraphs(CChildFrame& window);

// The heading of the pane's page: the recording's name and the date (at `when`) on the
// first line, the pane's title (the graph's, else "Graph <n>") on the second.
QStringList PageHeading(const CQuorvaneView& view, const QDateTime& when);

// Names the print job after what it shows; the print dialog offers "<name>.pdf" when printing
// to a file. A file the dialog offered for the last job follows the new name, in the same
// folder, so that one pane's file does not stand in for the next; a file the user named
// stays.
void NamePrintJob(QPrinter& printer, const QString& name);

// "<recording> graph <n>" for a pane showing slot n - 1, else the recording's name alone.
QString PrintJobName(const QString& documentTitle, int graphIndex);
