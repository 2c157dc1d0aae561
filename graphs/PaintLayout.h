// The pixel geometry of one paint of a graph, shared by the parts of the painter.
#pragma once

#include <cmath>

// A double becomes a pixel by truncation toward zero. Values beyond the reach of any real
// surface are clamped first so that the conversion is always defined; the limit leaves room
// to subtract two pixels without overflow. NaN has no pixel: callers skip it, and should one
// slip through it lands on 0 rather than in undefined behaviour.
inline constexpr double PIXEL_LIMIT = 1 << 29;

inline int ToPixel(double value)
{
    if (std::isnan(value))
        return 0;
    if (value > PIXEL_LIMIT)
        return static_cast<int>(PIXEL_LIMIT);
    if (value < -PIXEL_LIMIT)
        return -static_cast<int>(PIXEL_LIMIT);
    return static_cast<int>(value);
}

struct PaintLayout {
    int plotLeft = 0, plotTop = 0, plotRight = 0, plotBottom = 0;  // the share of the pane the plot uses
    int idealPixStep = 0;                                           // pixels between ticks, roughly
    int axisLeft = 0, innerTop = 0, axisBottom = 0;                 // the inner plot, right edge plotRight
    int innerW = 0, innerH = 0;

    double xStep = 0, xLow = 0, xHigh = 0, xScale = 0, xOffset = 0;  // graph x units; pixels per unit
    double yStep = 0, yLow = 0, yHigh = 0, yScale = 0, yTop = 0;
    int xStepPx = 0, yStepPx = 0;
    int fontHeight = 0;

    double ColumnOf(double x) const { return (x + xOffset) * xScale; }
    double RowOf(double y) const { return (yTop - y) * yScale; }
    // Only for finite values: an infinite one lands at the clamp limit.
    int Col(double x) const { return ToPixel(ColumnOf(x)); }
    int Row(double y) const { return ToPixel(RowOf(y)); }
};
