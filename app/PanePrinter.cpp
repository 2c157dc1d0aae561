#include "app/PanePrinter.h"

#include "app/QuorvaneView.h"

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
