/*
 * Maps a pixel to graph coordinates with the layout kept from the last paint. FindGraphAt checks
 * the slot before converting. Example: xScale 2, xOffset 10 and px 40 give x = 40 / 2 - 10 = 10.
 */
#include "graphs/GraphHitTest.h"

#include "graphs/Graph.h"

bool ToGraphCoordinates(const PaintedLayout& layout, int px, int py, double* x, double* y)
{
    // A graph painted too small to scale has no usable layout.
    if (!layout.plot.Contains(px, py) || layout.xScale == 0.0 || layout.yScale == 0.0)
        return false;
    *x = px / layout.xScale - layout.xOffset;
    *y = layout.yTop - py / layout.yScale;
    return true;
}

int FindGraphAt(const std::array<std::unique_ptr<Graph>, 10>& graphs, int slotCount, int graphIndex,
                const PaintedLayout& layout, int px, int py, double* x, double* y)
{
    // Rejects -1, -2 and out-of-range indices before the array is read.
    if (graphIndex < 0 || graphIndex >= slotCount || graphIndex >= static_cast<int>(graphs.size()) ||
        !graphs[static_cast<size_t>(graphIndex)])
        return -1;
    return ToGraphCoordinates(layout, px, py, x, y) ? graphIndex : -1;
}
