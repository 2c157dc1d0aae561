// The graph painter's drawing surface over a QPainter, so that one painter serves the screen,
// the printer, PNG images (QImage) and SVG files (QSvgGenerator). The QPainter must be active
// for the surface's lifetime; the surface changes its pen, font and transform as it draws and
// does not restore them.
#pragma once

#include "graphs/Surface.h"

#include <QColor>
#include <QFont>
#include <QPoint>

class QPainter;

class QtSurface : public Surface {
public:
    explicit QtSurface(QPainter& painter, QColor background = Qt::white);

    Rgb SelectPen(Rgb colour) override;
    SurfaceFont SelectFont(const SurfaceFont& font) override;
    void SetTextColour(Rgb colour) override;
    TextExtent GetTextExtent(const std::string& text) override;
    void TextOut(int x, int y, const std::string& text) override;
    void TextOutOverLines(int x, int y, const std::string& text) override;
    void ShadeRect(int left, int top, int right, int bottom, Rgb colour) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;

    // The Qt font for a surface font: "Arial" at a pixel size whose cell (ascent plus descent)
    // is as close to the requested height as the font allows without exceeding it.
    static QFont MakeFont(const SurfaceFont& font);

private:
    void DrawText(int x, int y, const std::string& text, bool overLines);

    QPainter& m_painter;
    QColor m_background;
    QFont m_defaultFont;  // the painter's font when the surface was made
    Rgb m_pen;
    SurfaceFont m_font;
    QFont m_qtFont;
    QColor m_textColour = Qt::black;
    QPoint m_current;
};
