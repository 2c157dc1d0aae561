/*
 * Paints every toolbar picture and the application icon in code. Each icon is one Draw call, which
 * hands a painting function a fresh transparent 32 by 32 pixmap and a painter already set to
 * antialiasing with a dark grey 1.5-pixel pen. Shared shapes such as the folded page are plain
 * functions that several commands reuse. ToolbarIcon picks the painting by command number.
 */
#include "app/ToolbarIcons.h"

#include "app/Commands.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

// Drawn on a 32 x 32 grid; Qt scales to the toolbar's size.
constexpr int SIZE = 32;

// Each icon gets a new painter, so pen and brush changes made by one painting never carry into the
// next.
QIcon Draw(const std::function<void(QPainter&)>& paint)
{
    QPixmap pixmap(SIZE, SIZE);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), 1.5));
    paint(painter);
    return QIcon(pixmap);
}

void Page(QPainter& p, QRectF r)
{
    QPainterPath path;
    // The corner is cut at 30% of the width: Page(QRectF(7, 3, 18, 26)) folds from (19.6, 3) to
    // (25, 8.4).
    const double fold = r.width() * 0.3;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    // The white fill means a page drawn over another hides what lies beneath; Copy and Clipboard
    // depend on this.
    p.setBrush(Qt::white);
    p.drawPath(path);
    // These two lines draw the crease inside the cut corner.
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
}

void Scissors(QPainter& p)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    // The two blades cross above the red finger rings at the bottom.
    p.drawLine(QPointF(9, 3), QPointF(21, 22));
    p.drawLine(QPointF(23, 3), QPointF(11, 22));
    p.setPen(QPen(QColor(200, 30, 30), 2.5));
    p.drawEllipse(QPointF(9, 25), 4, 4);
    p.drawEllipse(QPointF(23, 25), 4, 4);
}

void Clipboard(QPainter& p)
{
    p.setBrush(QColor(176, 124, 64));
    p.drawRoundedRect(QRectF(5, 5, 20, 25), 2, 2);
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(10, 2, 10, 6));
    Page(p, QRectF(14, 12, 15, 18));
}

void Printer(QPainter& p)
{
    // The page is drawn before the body, so the body covers its lower part and the sheet seems to
    // rise out of the printer.
    Page(p, QRectF(9, 2, 14, 14));
    p.setBrush(QColor(150, 150, 160));
    p.drawRoundedRect(QRectF(3, 13, 26, 12), 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8, 21, 16, 9));
    p.setBrush(QColor(60, 180, 60));
    p.drawEllipse(QPointF(25, 17), 1.5, 1.5);
}

void Help(QPainter& p)
{
    p.setBrush(QColor(40, 100, 200));
    p.drawEllipse(QRectF(3, 3, 26, 26));
    QFont font = p.font();
    font.setPixelSize(20);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, QStringLiteral("?"));
}

} // namespace

QIcon ToolbarIcon(int command)
{
    switch (command) {
    case CMD_FILE_NEW:
        return Draw([](QPainter& p) { Page(p, QRectF(7, 3, 18, 26)); });
    case CMD_FILE_OPEN:
        return Draw([](QPainter& p) {
            p.setBrush(QColor(230, 190, 80));
            p.drawRect(QRectF(3, 8, 24, 19));
            p.setBrush(QColor(250, 215, 110));
            // The lid is a slanted polygon drawn after the folder's back, so it covers the back's
            // lower part.
            QPolygonF lid({QPointF(7, 14), QPointF(30, 14), QPointF(26, 27), QPointF(3, 27)});
            p.drawPolygon(lid);
        });
    case CMD_FILE_SAVE_AS:
        return Draw([](QPainter& p) {
            p.setBrush(QColor(50, 90, 170));
            p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(9, 4, 14, 9));
            p.setBrush(QColor(200, 200, 210));
            p.drawRect(QRectF(8, 18, 16, 10));
        });
    case CMD_EDIT_CUT:
        return Draw(Scissors);
    case CMD_EDIT_COPY:
        return Draw([](QPainter& p) {
            Page(p, QRectF(4, 3, 15, 19));
            // The second page is offset down and right and painted over the first.
            Page(p, QRectF(13, 10, 15, 19));
        });
    case CMD_EDIT_PASTE:
        return Draw(Clipboard);
    case CMD_FILE_PRINT:
        return Draw(Printer);
    case CMD_VIEW_RESET:
        // The whole band: a spectrum with arrows out to both edges.
        return Draw([](QPainter& p) {
            p.setBrush(Qt::white);
            p.drawRect(QRectF(3, 5, 26, 22));
            p.setPen(QPen(QColor(200, 30, 30), 1.5));
            p.drawPolyline(QPolygonF({QPointF(5, 22), QPointF(10, 20), QPointF(13, 11), QPointF(19, 10),
                                      QPointF(22, 19), QPointF(27, 22)}));
            p.setPen(QPen(QColor(40, 40, 40), 1.5));
            p.drawLine(QPointF(6, 16), QPointF(26, 16));
            p.drawPolyline(QPolygonF({QPointF(9, 13), QPointF(6, 16), QPointF(9, 19)}));
            p.drawPolyline(QPolygonF({QPointF(23, 13), QPointF(26, 16), QPointF(23, 19)}));
        });
    case CMD_APP_ABOUT:
        return Draw(Help);
    default:
        return {};
    }
}

QIcon ApplicationIcon()
{
    return Draw([](QPainter& p) {
        p.setBrush(QColor(20, 40, 90));
        p.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
        p.setPen(QPen(QColor(255, 200, 40), 2));
        QPolygonF spectrum;
        // Y grows downward, so the small values in the middle put the curve's peak there. The ten
        // points at x = 4 + 2.7 i run from 4 to 28.3.
        const double heights[] = {24, 22, 12, 9, 11, 8, 10, 20, 23, 24};
        for (int i = 0; i < 10; ++i)
            spectrum << QPointF(4 + i * 2.7, heights[i]);
        p.drawPolyline(spectrum);
    });
}
