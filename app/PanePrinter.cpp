#include "app/PanePrinter.h"

#include "app/QuorvaneView.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>

bool PrintPane(CQuorvaneView& view, QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const bool painted = view.OnPrint(painter, QRect(0, 0, printer.width(), printer.height()));
    return painter.end() && painted;
}

void NamePrintJob(QPrinter& printer, const QString& name)
{
    const QString lastFile = printer.outputFileName();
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
