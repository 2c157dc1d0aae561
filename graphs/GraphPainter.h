// The graph painter: one paint of a const graph through a Surface, whole or in two layers,
// and the helpers of its layout that are worth reaching on their own.
#pragma once

#include "graphs/Graph.h"
#include "graphs/GraphHitTest.h"
#include "graphs/GraphLegend.h"
#include "graphs/PaintLayout.h"
#include "graphs/TextBox.h"

#include <memory>
#include <string>
#include <vector>

class Graph;
class Surface;
class TraceCover;

// Draws the graph into the rectangle and returns the layout it used, for hit-testing; an
// empty layout (no plot, no scale) when nothing was drawn: a graph without traces or a
// rectangle too small for the axes.
PaintedLayout PaintGraph(const Graph& graph, Surface& surface, int left, int top, int right, int bottom);

// What the frame of a paint shows: two paints with equal keys on alike surfaces draw the
// same frame and place the same texts in it.
struct FrameKey {
    PaintLayout layout;
    std::string title;
    std::string xFormat;
    std::string yFormat;
    AxisTitle xTitle;
    AxisTitle yTitle;
    bool yLabelsNegated = false;
    friend bool operator==(const FrameKey&, const FrameKey&) = default;
};

// One paint of a graph worked out before anything is drawn, so that it can be drawn in two
// layers. The frame (grid, tick labels, title) depends only on the layout and the graph's
// title and tick formats, so a screen can keep it between paints; the data (markers, band
// boundaries, traces, legend, band names) goes over it every time. The legend and the band
// names belong to the data: they are placed where no trace runs. Drawing the frame and
// then the data gives what PaintGraph gives. The graph must outlive this object.
class PreparedPaint {
public:
    // Lays the graph out on `surface`, measuring text but drawing nothing; prints what
    // PaintGraph prints.
    PreparedPaint(const Graph& graph, Surface& surface, int left, int top, int right, int bottom);
    ~PreparedPaint();
    PreparedPaint(const PreparedPaint&) = delete;
    PreparedPaint& operator=(const PreparedPaint&) = delete;

    // False when nothing is to be drawn (see PaintGraph).
    bool CanPaint() const { return m_canPaint; }
    PaintedLayout Painted() const;
    FrameKey Frame() const;

    // Draws the frame and returns the texts it placed, which the data keeps clear of.
    PlacedTexts DrawFrame(Surface& surface) const;
    // Draws the data over a frame drawn by a paint of an equal FrameKey.
    void DrawData(Surface& surface, const PlacedTexts& frameTexts) const;
    // Both layers at once, as PaintGraph does.
    void DrawAll(Surface& surface) const;

private:
    const Graph& m_graph;
    bool m_canPaint = false;
    PaintLayout m_layout;
    std::vector<LegendEntry> m_legend;
    std::unique_ptr<TraceCover> m_cover;
    LegendPlace m_place;
};

// The tick step for a raw step: 1, 2, 5 or 10 times a power of ten, whichever is nearest to
// raw on a logarithmic scale. Returns 0 when raw is not a positive finite number or so large
// or small that no power of ten brackets it.
double NiceStep(double raw);

// True when format is a printf format with exactly one double conversion (%e, %f, %g, %a in
// either case, with optional flags, width, precision and an 'l'), and otherwise only text
// and "%%".
bool IsTickFormat(const std::string& format);

// The tick label for value; a format that IsTickFormat refuses is replaced by "%g", so a bad
// format can cost a label's look but never read a missing argument.
std::string FormatTickLabel(const std::string& format, double value);
