// Which graph, and where in its coordinates, a pixel of a pane falls on: read back from
// the layout that the last paint recorded in each graph.
#pragma once

#include <array>
#include <memory>

class Graph;

// graphIndex is the pane's slot: -1 none, -2 not painted yet (every slot is tried in
// order), otherwise only that slot. Returns the slot hit, or -1; on a hit *x and *y are the
// graph coordinates of the pixel.
int FindGraphAt(const std::array<std::unique_ptr<Graph>, 10>& graphs, int slotCount, int graphIndex, int px, int py,
                double* x, double* y);
