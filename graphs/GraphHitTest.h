// Which graph, and where in its coordinates, a pixel of a pane falls on: read from the
// layout that the pane's last paint returned (PaintGraph).
#pragma once

#include "graphs/PlotRect.h"

#include <array>
#include <memory>

class Graph;

// The part of one paint of a graph that turns pixels into graph coordinates:
// column = (x + xOffset) * xScale, row = (yTop - y) * yScale. Whoever painted keeps it; a
// drag goes on reading the layout it started on.
struct PaintedLayout {
    PlotRect plot;        // inner plot rectangle in pixels, edges included; empty until painted
    double xScale = 0.0;  // pixels per x unit
    double xOffset = 0.0; // x units
    double yScale = 0.0;  // pixels per y unit
    double yTop = 0.0;    // y units
    friend bool operator==(const PaintedLayout&, const PaintedLayout&) = default;
};

// True when pixel (px, py) lies on the plot of a layout that can be scaled; *x and *y are
// then the graph coordinates there: x = px / xScale - xOffset, y = yTop - py / yScale.
bool ToGraphCoordinates(const PaintedLayout& layout, int px, int py, double* x, double* y);

// graphIndex is the pane's slot (-1 none, -2 not painted yet) and layout what the pane's
// last paint of that slot's graph returned. Returns graphIndex when the slot holds a graph
// and the pixel lies on the painted plot, else -1; on a hit *x and *y are the graph
// coordinates of the pixel.
int FindGraphAt(const std::array<std::unique_ptr<Graph>, 10>& graphs, int slotCount, int graphIndex,
                const PaintedLayout& layout, int px, int py, double* x, double* y);
