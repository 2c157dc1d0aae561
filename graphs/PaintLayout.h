// The pixel geometry of one paint of a graph, shared by the parts of the painter.
#pragma once

#include <cmath>
#include <functional>
#include <string>

class Graph;
class Surface;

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

// Pixels kept between the tick labels and the plot they label.
inline constexpr int LABEL_GAP = 3;

struct PaintLayout {
    int plotLeft = 0, plotTop = 0, plotRight = 0, plotBottom = 0;  // the share of the pane the plot uses
    int idealPixStep = 0;                                           // pixels between ticks, roughly
    int axisLeft = 0, innerTop = 0, axisBottom = 0;                 // the inner plot, right edge plotRight
    int innerW = 0, innerH = 0;

    double xStep = 0, xLow = 0, xHigh = 0, xScale = 0, xOffset = 0;  // graph x units; pixels per unit
    double yStep = 0, yLow = 0, yHigh = 0, yScale = 0, yTop = 0;
    int xStepPx = 0, yStepPx = 0;
    int fontHeight = 0;

    int yLabelWidth = 0;   // the widest y tick label, pixels
    int xLabelLength = 0;  // the longest x tick label, pixels along the (rotated) text
    int legendStrip = 0;   // pixels between the title's row and the inner plot kept for the legend
    // Pixels kept at the plot's left edge for the y axis' title and at its bottom for the x
    // axis' title; 0 for an axis without one.
    int yTitleBand = 0;
    int xTitleBand = 0;

    double ColumnOf(double x) const { return (x + xOffset) * xScale; }
    double RowOf(double y) const { return (yTop - y) * yScale; }
    // Only for finite values: an infinite one lands at the clamp limit.
    int Col(double x) const { return ToPixel(ColumnOf(x)); }
    int Row(double y) const { return ToPixel(RowOf(y)); }
    // The bottom of the title's row: above the legend strip, if any, and the inner plot.
    int TitleBottom() const { return innerTop - legendStrip; }
    friend bool operator==(const PaintLayout&, const PaintLayout&) = default;
};

// Places the plot in the rectangle, scales both axes and makes room for the tick labels:
// the left and bottom margins start at idealPixStep and grow where the labels, measured on
// the surface, need more, so that no label reaches into the plot or into the labels of the
// other axis. legendStrip pixels are kept above the inner plot. Returns false, with its
// reason on the console, when nothing can be drawn. Prints "idealPixStep = %d" first; a
// quiet layout prints nothing at all.
bool LayOutGraph(const Graph& graph, Surface& surface, int left, int top, int right, int bottom, int legendStrip,
                 bool quiet, PaintLayout& layout);

// Calls tick(value, pixel, label) for each tick of an axis, from the highest value down.
// The x ticks' values within 1e-8 of zero are labelled as 0.
void ForEachYTick(const Graph& graph, const PaintLayout& layout,
                  const std::function<void(double value, int row, const std::string& label)>& tick);
void ForEachXTick(const Graph& graph, const PaintLayout& layout,
                  const std::function<void(double value, int column, const std::string& label)>& tick);

struct SurfaceFont;
// The font of the tick labels, the legend and the band names (rotated: the x labels).
SurfaceFont LabelFont(const PaintLayout& layout, bool rotated);
