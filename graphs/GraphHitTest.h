// Which graph, and where in its coordinates, a pixel of a pane falls on: read back from
// the layout that the last paint recorded in each graph.
#pragma once

#include "graphs/PlotRect.h"

#include <array>
#include <memory>

class Graph;

// The part of a graph's last paint that turns pixels into graph coordinates; kept apart
// from the graph so that a drag can go on reading the layout it started on.
struct PaintedLayout {
    PlotRect plot;        // edges included; empty until painted
    double xScale = 0.0;  // pixels per x unit
    double xOffset = 0.0; // x units
    double yScale = 0.0;  // pixels per y unit
    double yTop = 0.0;    // y units
};

PaintedLayout LayoutOf(const Graph& graph);
void RestoreLayout(Graph& graph, const PaintedLayout& layout);

// A paint for a file records that file's layout in the graph; for the life of this object
// the pane's layout is kept and then put back, so that the mouse keeps reading what the
// screen shows.
class KeptLayout {
public:
    explicit KeptLayout(Graph& graph) : m_graph(graph), m_layout(LayoutOf(graph)) {}
    ~KeptLayout() { RestoreLayout(m_graph, m_layout); }
    KeptLayout(const KeptLayout&) = delete;
    KeptLayout& operator=(const KeptLayout&) = delete;

private:
    Graph& m_graph;
    PaintedLayout m_layout;
};

// True when pixel (px, py) lies on the plot of a layout that can be scaled; *x and *y are
// then the graph coordinates there: x = px / xScale - xOffset, y = yTop - py / yScale.
bool ToGraphCoordinates(const PaintedLayout& layout, int px, int py, double* x, double* y);

// graphIndex is the pane's slot: -1 none, -2 not painted yet (every slot is tried in
// order), otherwise only that slot. Returns the slot hit, or -1; on a hit *x and *y are the
// graph coordinates of the pixel.
int FindGraphAt(const std::array<std::unique_ptr<Graph>, 10>& graphs, int slotCount, int graphIndex, int px, int py,
                double* x, double* y);
