// What leaves the program from one pane: its graph as an image on the clipboard, as a PNG or
// SVG file at the pane's size, or its data as CSV. The same painter as the screen draws the
// images; the pane's layout, which the mouse reads, is kept as it was on screen.
#pragma once

#include <QString>

class CQuorvaneView;
class QMenu;
class QWidget;

enum class PaneFile { Png, Svg, Csv };

// Writes the pane's graph to path; false with the reason in *error when the pane shows no
// graph or the file cannot be written (an earlier file at path is then left as it was).
bool ExportPane(CQuorvaneView& view, PaneFile kind, const QString& path, QString* error);

// Puts the pane's graph on the clipboard as an image, with its CSV as the text; false when
// the pane shows no graph.
bool CopyPane(CQuorvaneView& view);

// "<recording> graph <n>.<png|svg|csv>": the name the save dialog offers.
QString ExportFileName(const CQuorvaneView& view, PaneFile kind);

// "Copy Image", "Export PNG...", "Export SVG..." and "Export CSV..." for a pane's menu; their
// data is the command number that RunPaneCommand carries out.
void AddPaneExportItems(QMenu& menu);

// Carries out Edit > Copy or an export command on the pane, asking for the file name; false
// for any other command. Failures are told in a message box.
bool RunPaneCommand(CQuorvaneView& view, int command, QWidget* parent);
