// Which parts of the inner plot the traces cross, so that the legend and the band names can
// be put where they hide no data. Kept in cells of a few pixels, with running sums so that
// asking about a rectangle costs four look-ups.
#pragma once

#include "graphs/TextBox.h"

#include <cstdint>
#include <vector>

class Graph;
struct PaintLayout;

class TraceCover {
public:
    // Covers the inner plot of the layout with the lines of every trace of the graph, as the
    // trace painter draws them (segments between drawable neighbours); keeps the columns of
    // its full-height marker lines apart.
    TraceCover(const Graph& graph, const PaintLayout& layout);

    // True when no trace crosses the box; what lies outside the inner plot counts as free.
    bool IsFree(const TextBox& box) const;
    // True when a full-height marker line runs through the box's columns.
    bool CrossesMarker(const TextBox& box) const;

    // Pixels per cell side: 2, or more on plots so large that the cells would not fit a
    // modest table (MAX_CELLS a side).
    static constexpr int64_t MIN_CELL = 2;
    static constexpr int64_t MAX_CELLS = 2048;

private:
    void MarkSegment(int64_t x0, int64_t y0, int64_t x1, int64_t y1);
    int CellColumn(int64_t x) const;
    int CellRow(int64_t y) const;
    void Mark(int cellX, int cellYFrom, int cellYTo);
    void Sum();

    int64_t m_left = 0, m_top = 0;  // pixel of cell (0, 0)
    int64_t m_cell = MIN_CELL;
    int m_cols = 0, m_rows = 0;     // cells
    std::vector<uint8_t> m_crossed;  // row-major, m_cols x m_rows
    std::vector<int32_t> m_sums;
    std::vector<int64_t> m_markerColumns;   // pixels     // (m_cols + 1) x (m_rows + 1): crossed cells above and left
};
