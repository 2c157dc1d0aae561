// The few drawing operations the graph painter needs, so that the same painter serves the
// screen, printing, images and tests. Coordinates are integer pixels, x to the right and y
// downwards. A surface starts with a black pen, black text on a white background and its
// own default font.
#pragma once

#include "graphs/Rgb.h"

#include <string>

struct SurfaceFont {
    std::string face = "Arial";
    // Pixel height of the text cell (ascent plus descent); 0 stands for the surface's own
    // default font, which is what a surface reports before any font is selected.
    int height = 0;
    // Turned 90 degrees counter-clockwise: the text runs upwards.
    bool rotated = false;
    friend bool operator==(const SurfaceFont&, const SurfaceFont&) = default;
};

struct TextExtent {
    int width = 0;   // along the text, whatever the rotation
    int height = 0;  // cell height
};

class Surface {
public:
    virtual ~Surface() = default;

    // Selects a solid one-pixel pen of this colour; returns the colour of the pen it replaces
    // so that the caller can restore it.
    virtual Rgb SelectPen(Rgb colour) = 0;
    // Selects a font; returns the one it replaces.
    virtual SurfaceFont SelectFont(const SurfaceFont& font) = 0;
    virtual void SetTextColour(Rgb colour) = 0;
    // Size of the text in the selected font.
    virtual TextExtent GetTextExtent(const std::string& text) = 0;
    // Draws UTF-8 text with its cell's top-left corner at (x, y) and the cell filled with the
    // background colour first. With a rotated font the cell's left edge is at x and the text
    // runs upwards from y, so the cell covers x to x + height and y - width to y.
    virtual void TextOut(int x, int y, const std::string& text) = 0;
    // The same cell, but over lines that must stay visible: the cell is not filled, the
    // glyphs get a thin outline in the background colour instead. A surface that cannot
    // outline draws it as TextOut does.
    virtual void TextOutOverLines(int x, int y, const std::string& text) { TextOut(x, y, text); }
    // Shades the rectangle from (left, top) to (right, bottom), edges included, with the colour
    // at a quarter of its strength over what is there, so lines beneath stay visible. A
    // surface that cannot blend leaves it out.
    virtual void ShadeRect(int left, int top, int right, int bottom, Rgb colour)
    {
        (void)left, (void)top, (void)right, (void)bottom, (void)colour;
    }
    virtual void MoveTo(int x, int y) = 0;
    // A line from the current point to (x, y), the end pixel excluded; (x, y) becomes the
    // current point.
    virtual void LineTo(int x, int y) = 0;
};
