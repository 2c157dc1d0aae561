#include "graphs/GraphHitTest.h"

#include "graphs/Graph.h"

#include <algorithm>

PaintedLayout LayoutOf(const Graph& graph)
{
    return {graph.m_plotRect, graph.m_xScale, graph.m_xOffset, graph.m_yScale, graph.m_yTop};
}

void RestoreLayout(Graph& graph, const PaintedLayout& layout)
{
    graph.m_plotRect = layout.plot;
    graph.m_xScale = layout.xScale;
    graph.m_xOffset = layout.xOffset;
    graph.m_yScale = layout.yScale;
    graph.m_yTop = layout.yTop;
}

bool ToGraphCoordinates(const PaintedLayout& layout, int px, int py, double* x, double* y)
{
    // A graph painted too small to scale has no usable layout.
    if (!layout.plot.Contains(px, py) || layout.xScale == 0.0 || layout.yScale == 0.0)
        return false;
    *x = px / layout.xScale - layout.xOffset;
    *y = layout.yTop - py / layout.yScale;
    return true;
}

int FindGraphAt(const std::array<std::unique_ptr<Graph>, 10>& graphs, int slotCount, int graphIndex, int px, int py,
                double* x, double* y)
{
    if (graphIndex == -1)
        return -1;
    const int first = graphIndex == -2 ? 0 : graphIndex;
    const int last = graphIndex == -2 ? std::min(slotCount, static_cast<int>(graphs.size())) - 1 : graphIndex;
    for (int slot = first; slot <= last; ++slot) {
        if (slot < 0 || slot >= static_cast<int>(graphs.size()) || !graphs[slot])
            continue;
        if (ToGraphCoordinates(LayoutOf(*graphs[slot]), px, py, x, y))
            return slot;
    }
    return -1;
}
