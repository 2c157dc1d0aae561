/*
 * Prints one pane, or every pane of a document window that shows a graph, one pane per page under
 * a two-line heading, and names the print job. PrintPages holds the painter for the whole job: it
 * opens the painter on the printer, starts a new page before each pane after the first, draws the
 * heading from PageHeading, and lets the pane draw itself in the rest of the page. PanesWithGraphs
 * picks the panes in reading order, row by row.
 */
#include "app/PanePrinter.h"

#include "app/ChildFrame.h"
#include "app/DocumentHolder.h"
#include "app/PaneLayout.h"
#include "app/QuorvaneView.h"
#include "document/QuorvaneDoc.h"
#include "graphs/Graph.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QPrinter>

namespace {

// Draws the heading at the top of the page and returns what is left of the page below it.
QRect DrawHeading(QPainter& painter, const QRect& page, const QStringList& heading)
{
    QFont font(QStringLiteral("Arial"));
    // Text height follows the page: a fiftieth of its height, and at least 8 pixels, so a page
    // 3000 device pixels high gives 60.
    font.setPixelSize(std::max(8, page.height() / 50));
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetrics metrics(font, painter.device());
    const int line = metrics.height();
    // The first heading line is split at a tab, with the document title on the left and the date
    // on the right; the second line, the graph title, is cut with an ellipsis at the page width.
    const QStringList first = heading.value(0).split(QLatin1Char('\t'));
    painter.drawText(QRect(page.left(), page.top(), page.width(), line), Qt::AlignLeft | Qt::AlignVCenter, first.value(0));
    painter.drawText(QRect(page.left(), page.top(), page.width(), line), Qt::AlignRight | Qt::AlignVCenter, first.value(1));
    painter.drawText(QRect(page.left(), page.top() + line, page.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(heading.value(1), Qt::ElideRight, page.width()));
    painter.restore();
    const int used = 2 * line + line / 2;
    return page.adjusted(0, used, 0, 0);
}

bool PrintPages(const QList<CQuorvaneView*>& views, QPrinter& printer)
{
    // With no panes to print, no print job is started at all.
    if (views.isEmpty())
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // One time is taken for the whole job, so every page shows the same time.
    const QDateTime now = QDateTime::currentDateTime();
    bool painted = true;
    for (qsizetype i = 0; i < views.size(); ++i) {
        // A page that cannot be started stops the job; the pages already made stay printed and the
        // result is false.
        if (i > 0 && !printer.newPage()) {
            painted = false;
            break;
        }
        const QRect page(0, 0, printer.width(), printer.height());
        const QRect below = DrawHeading(painter, page, PageHeading(*views[i], now));
        // Each pane is drawn even after an earlier one failed; painted stays false once any page
        // has failed.
        painted = views[i]->OnPrint(painter, below) && painted;
    }
    // end() runs for every job that began, and a failing end() fails the job as well.
    return painter.end() && painted;
}

} // namespace

bool PrintPane(CQuorvaneView& view, QPrinter& printer)
{
    return PrintPages({&view}, printer);
}

QList<CQuorvaneView*> PanesWithGraphs(CChildFrame& window)
{
    const CQuorvaneDoc& doc = window.GetDocument().Doc();
    QList<CQuorvaneView*> views;
    for (int row = 0; row < PANE_ROWS; ++row)
        for (int col = 0; col < PANE_COLS; ++col) {
            CQuorvaneView* view = window.Pane(row, col);
            // Only panes with a size that show an existing graph are printed, so panes given no
            // space by the layout are skipped.
            if (view && view->width() > 0 && view->height() > 0 && view->m_graphIndex >= 0 &&
                view->m_graphIndex < doc.SlotCount() && doc.GraphIn(view->m_graphIndex))
                views.append(view);
        }
    return views;
}

bool PrintAllPanes(CChildFrame& window, QPrinter& printer)
{
    return PrintPages(PanesWithGraphs(window), printer);
}

QStringList PageHeading(const CQuorvaneView& view, const QDateTime& when)
{
    const DocumentHolder& document = view.GetDocument();
    const Graph* graph = view.m_graphIndex >= 0 ? document.Doc().GraphIn(view.m_graphIndex) : nullptr;
    const QString title = graph && !graph->m_title.empty() ? QString::fromStdString(graph->m_title)
                                                           : QStringLiteral("Graph %1").arg(view.m_graphIndex + 1);
    return {document.Title() + QLatin1Char('\t') + QLocale().toString(when, QLocale::ShortFormat), title};
}

void NamePrintJob(QPrinter& printer, const QString& name)
{
    const QString lastFile = printer.outputFileName();
    // The new PDF goes in the same folder under the new name only when the last output file was
    // named after the previous job; a file name the user chose otherwise is kept.
    if (!lastFile.isEmpty() && !printer.docName().isEmpty() && QFileInfo(lastFile).completeBaseName() == printer.docName())
        printer.setOutputFileName(QFileInfo(lastFile).dir().filePath(name + QStringLiteral(".pdf")));
    printer.setDocName(name);
}

QString PrintJobName(const QString& documentTitle, int graphIndex)
{
    // The print dialog takes whatever follows a full stop for an extension and drops it.
    const QString recording = QFileInfo(documentTitle).completeBaseName().replace(QLatin1Char('.'), QLatin1Char('_'));
    return graphIndex >= 0 ? QStringLiteral("%1 graph %2").arg(recording).arg(graphIndex + 1) : recording;
}
