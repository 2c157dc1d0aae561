/*
 * Implements Surface over a QPainter. Selecting a pen sets a one-pixel cosmetic flat-cap pen.
 * Fonts are fitted so their cell stays within the requested pixel height. Each piece of text is
 * drawn in a translated, possibly rotated space that save and restore confine to that call. Lines
 * use the surface's own current point, which MoveTo sets and LineTo advances. Antialiasing is off
 * except while drawing haloed text.
 */
#include "graphs/qt/QtSurface.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cmath>

namespace {

QColor ToQColor(Rgb colour)
{
    return QColor(colour.red, colour.green, colour.blue);
}

// Width 0 is Qt's one-pixel cosmetic pen; the flat cap leaves out a line's end pixel, as the
// painter's run reduction expects.
QPen LinePen(Rgb colour)
{
    QPen pen(ToQColor(colour));
    pen.setWidth(0);
    pen.setStyle(Qt::SolidLine);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

}  // namespace

QtSurface::QtSurface(QPainter& painter, QColor background)
    : m_painter(painter), m_background(background), m_defaultFont(painter.font()), m_qtFont(m_defaultFont)
{
    // With antialiasing off, cosmetic lines fall on whole pixels.
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setPen(LinePen(m_pen));
}

QFont QtSurface::MakeFont(const SurfaceFont& font)
{
    QFont qtFont(QString::fromStdString(font.face));
    // A height below 1 is treated as 1.
    const int height = std::max(1, font.height);
    qtFont.setPixelSize(height);
    // The cell is taller than the em the pixel size sets; scale the em down to the cell.
    const int cell = QFontMetrics(qtFont).height();
    if (cell > height) {
        // The first guess scales the em by height/cell. For example, height 12 and cell 14 give
        // lround(144 / 14) = 10. The loop then steps down one pixel at a time while the cell still
        // exceeds 12, stopping at 1.
        int pixels = std::max(1, static_cast<int>(std::lround(static_cast<double>(height) * height / cell)));
        qtFont.setPixelSize(pixels);
        while (pixels > 1 && QFontMetrics(qtFont).height() > height)
            qtFont.setPixelSize(--pixels);
    }
    return qtFont;
}

Rgb QtSurface::SelectPen(Rgb colour)
{
    const Rgb previous = m_pen;
    m_pen = colour;
    m_painter.setPen(LinePen(colour));
    return previous;
}

SurfaceFont QtSurface::SelectFont(const SurfaceFont& font)
{
    SurfaceFont previous = m_font;
    m_font = font;
    // Height 0 selects the painter's font from when the surface was made, not a fitted one.
    m_qtFont = font.height == 0 ? m_defaultFont : MakeFont(font);
    m_painter.setFont(m_qtFont);
    return previous;
}

void QtSurface::SetTextColour(Rgb colour)
{
    m_textColour = ToQColor(colour);
}

TextExtent QtSurface::GetTextExtent(const std::string& text)
{
    // Metrics for the painter's device, so widths match that device's resolution.
    const QFontMetrics metrics(m_qtFont, m_painter.device());
    return {metrics.horizontalAdvance(QString::fromStdString(text)), metrics.height()};
}

void QtSurface::TextOut(int x, int y, const std::string& text)
{
    DrawText(x, y, text, false);
}

void QtSurface::TextOutOverLines(int x, int y, const std::string& text)
{
    DrawText(x, y, text, true);
}

void QtSurface::DrawText(int x, int y, const std::string& text, bool overLines)
{
    const QString qtText = QString::fromStdString(text);
    const QFontMetrics metrics(m_qtFont, m_painter.device());
    const QRect cell(0, 0, metrics.horizontalAdvance(qtText), metrics.height());
    m_painter.save();
    m_painter.translate(x, y);
    // Turning -90 degrees about (x, y) makes the text read from bottom to top.
    if (m_font.rotated)
        m_painter.rotate(-90);
    if (overLines) {
        // A halo of the background round the glyphs: the lines beneath stay visible
        // between the letters and the letters stay readable over the lines.
        QPainterPath path;
        path.addText(0, metrics.ascent(), m_qtFont, qtText);
        m_painter.setRenderHint(QPainter::Antialiasing, true);
        // The background stroke is 3 pixels wide and is drawn first, so after the fill a border of
        // about 1.5 pixels remains outside each glyph outline.
        m_painter.strokePath(path, QPen(m_background, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        m_painter.fillPath(path, m_textColour);
    } else {
        // The text cell is cleared to the background before the glyphs are drawn.
        m_painter.fillRect(cell, m_background);
        // This pen change is undone by the restore below, so the line pen survives.
        m_painter.setPen(m_textColour);
        m_painter.drawText(0, metrics.ascent(), qtText);
    }
    m_painter.restore();
}

void QtSurface::MoveTo(int x, int y)
{
    m_current = QPoint(x, y);
}

void QtSurface::ShadeRect(int left, int top, int right, int bottom, Rgb colour)
{
    QColor shade = ToQColor(colour);
    // Alpha 64 of 255 makes the shade about one quarter opaque over what lies beneath.
    shade.setAlpha(64);
    // A QRect built from two points includes both corners, so right and bottom are inside the
    // shade.
    m_painter.fillRect(QRect(QPoint(left, top), QPoint(right, bottom)), shade);
}

void QtSurface::LineTo(int x, int y)
{
    const QPoint end(x, y);
    // A LineTo to the current point draws nothing.
    if (end != m_current)
        m_painter.drawLine(m_current, end);
    m_current = end;
}
