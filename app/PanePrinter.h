// Printing and print preview of one pane through the same painter as the screen.
#pragma once

class CQuorvaneView;
class QPrinter;
class QString;

// Paints the pane's graph onto one page of `printer`; false when the printer failed or the
// pane shows no graph (the page stays blank then).
bool PrintPane(CQuorvaneView& view, QPrinter& printer);

// Names the print job after what it shows; the print dialog offers "<name>.pdf" when printing
// to a file. A file the dialog offered for the last job follows the new name, in the same
// folder, so that one pane's file does not stand in for the next; a file the user named
// stays.
void NamePrintJob(QPrinter& printer, const QString& name);

// "<recording> graph <n>" for a pane showing slot n - 1, else the recording's name alone.
QString PrintJobName(const QString& documentTitle, int graphIndex);
