/*
 * Turns one pane's graph into a file, a clipboard entry or menu items, and carries out the
 * matching commands. PaneGraph decides whether a pane has anything to give. ExportPane and
 * CopyPane render through the graph image and CSV writers at the pane's current size.
 * RunPaneCommand maps a command number through the EXPORTS table to a save dialog and then to
 * ExportPane. AddPaneExportItems reads the same table, so each export item's data is the very
 * number RunPaneCommand looks for.
 */
#include "app/PaneExport.h"

#include "app/Commands.h"
#include "app/DocumentHolder.h"
#include "app/PanePrinter.h"
#include "app/QuorvaneView.h"
#include "app/UserMessages.h"
#include "document/QuorvaneDoc.h"
#include "graphs/Graph.h"
#include "graphs/qt/GraphImage.h"
#include "export/GraphCsv.h"
#include "export/Report.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMimeData>

namespace {

// Null while the document is busy or the pane's slot index lies outside the document's slots;
// otherwise whatever GraphIn gives for that slot, which callers still test for null.
const Graph* PaneGraph(const CQuorvaneView& view)
{
    const DocumentHolder& document = view.GetDocument();
    if (document.IsBusy() || view.m_graphIndex < 0 || view.m_graphIndex >= document.Doc().SlotCount())
        return nullptr;
    return document.Doc().GraphIn(view.m_graphIndex);
}

const char* Extension(PaneFile kind)
{
    switch (kind) {
    case PaneFile::Png:
        return "png";
    case PaneFile::Svg:
        return "svg";
    case PaneFile::Csv:
        return "csv";
    }
    return "";
}

struct ExportCommand {
    int command;
    PaneFile kind;
    const char* filter;
};

// Each export command with its file kind and save-dialog filter; the pane menu and RunPaneCommand
// both walk it in this order.
constexpr ExportCommand EXPORTS[] = {
    {CMD_EXPORT_PNG, PaneFile::Png, "PNG images (*.png)"},
    {CMD_EXPORT_SVG, PaneFile::Svg, "SVG images (*.svg)"},
    {CMD_EXPORT_CSV, PaneFile::Csv, "CSV files (*.csv)"},
};

} // namespace

bool ExportPane(CQuorvaneView& view, PaneFile kind, const QString& path, QString* error)
{
    const Graph* graph = PaneGraph(view);
    if (!graph) {
        if (error)
            *error = QStringLiteral("The pane shows no graph.");
        return false;
    }
    std::string reason;
    bool written = false;
    if (kind == PaneFile::Csv) {
        const CQuorvaneDoc& doc = view.GetDocument().Doc();
        // The CSV is made from the document and the slot index rather than from the graph, and is
        // given the document's title.
        written = WriteTextFile(path.toStdString(), GraphCsv(doc, view.m_graphIndex, view.GetDocument().Title().toStdString()),
                                &reason);
    } else {
        // A pane with no size yet still renders at no less than 1 x 1 pixel, so the renderers
        // never get a zero dimension.
        const int width = std::max(view.width(), 1);
        const int height = std::max(view.height(), 1);
        written = kind == PaneFile::Png ? RenderGraphToPng(*graph, path.toStdString(), width, height, &reason)
                                        : RenderGraphToSvg(*graph, path.toStdString(), width, height, &reason);
    }
    // The reason is handed back only when the caller asked for it; on success *error is left
    // untouched.
    if (!written && error)
        *error = QString::fromStdString(reason);
    return written;
}

bool CopyPane(CQuorvaneView& view)
{
    const Graph* graph = PaneGraph(view);
    if (!graph)
        return false;
    const QImage image = RenderGraphToImage(*graph, std::max(view.width(), 1), std::max(view.height(), 1));
    if (image.isNull())
        return false;
    // setMimeData gives the clipboard ownership of this object, so it is not deleted here.
    auto* data = new QMimeData;
    data->setImageData(image);
    // The one clipboard entry carries both forms: targets that take images get the picture, and
    // text-only targets get the graph's CSV.
    data->setText(QString::fromStdString(
        GraphCsv(view.GetDocument().Doc(), view.m_graphIndex, view.GetDocument().Title().toStdString())));
    QApplication::clipboard()->setMimeData(data);
    return true;
}

QString ExportFileName(const CQuorvaneView& view, PaneFile kind)
{
    // For the title "run.wav" and slot 0 this gives "run graph 1.png", by way of PrintJobName.
    return PrintJobName(view.GetDocument().Title(), view.m_graphIndex) + QLatin1Char('.') + QLatin1String(Extension(kind));
}

void AddPaneExportItems(QMenu& menu)
{
    menu.addSeparator();
    // Copy Image carries the number of Edit > Copy, which RunPaneCommand checks before the
    // exports.
    menu.addAction(QStringLiteral("Copy Image"))->setData(static_cast<int>(CMD_EDIT_COPY));
    // Each export item takes its text from the shell command table with '&' removed; an export
    // command missing from that table gets no item.
    for (const ExportCommand& entry : EXPORTS)
        for (const CommandText& text : ShellCommands())
            if (text.number == entry.command)
                menu.addAction(QString(text.text).remove(QLatin1Char('&')))->setData(entry.command);
}

bool RunPaneCommand(CQuorvaneView& view, int command, QWidget* parent)
{
    if (command == CMD_EDIT_COPY) {
        // A pane without a graph, or one whose image fails to render, is reported; either way the
        // command counts as handled.
        if (!CopyPane(view))
            TellUser(parent, QStringLiteral("The pane shows no graph to copy."));
        return true;
    }
    for (const ExportCommand& entry : EXPORTS) {
        if (entry.command != command)
            continue;
        const QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Export"),
                                                          ExportFileName(view, entry.kind),
                                                          QString::fromLatin1(entry.filter));
        QString error;
        // An empty path means the dialog was cancelled: then nothing is written and nothing is
        // told.
        if (!path.isEmpty() && !ExportPane(view, entry.kind, path, &error))
            TellUser(parent, QStringLiteral("%1 was not written: %2").arg(QFileInfo(path).fileName(), error));
        return true;
    }
    return false;
}
