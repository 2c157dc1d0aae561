#include "graphs/GraphHitTest.h"

#include "graphs/Graph.h"

#include <algorithm>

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
        const Graph& graph = *graphs[slot];
        // A graph painted too small to scale has no usable layout.
        if (!graph.m_plotRect.Contains(px, py) || graph.m_xScale == 0.0 || graph.m_yScale == 0.0)
            continue;
        *x = px / graph.m_xScale - graph.m_xOffset;
        *y = graph.m_yTop - py / graph.m_yScale;
        return slot;
    }
    return -1;
}
