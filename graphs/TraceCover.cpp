/*
 * Rasterises each trace into a grid of square cells over the inner plot, marking every cell a
 * segment between consecutive finite points passes through, and collects the pixel columns of the
 * marker lines that are not tick-only. Sum then builds a table of running sums from the marks, so
 * IsFree counts the marked cells under any box with four look-ups. All marking must finish before
 * Sum runs, because IsFree reads only the sums.
 */
#include "graphs/TraceCover.h"

#include "graphs/Graph.h"
#include "graphs/PaintLayout.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds toward negative infinity, as integer division does not: FloorDiv(-3, 2) = -((3 + 1) / 2)
// = -2, where -3 / 2 gives -1.
int64_t FloorDiv(int64_t value, int64_t divisor)
{
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

int64_t CellSize(int64_t extent)
{
    // The cell side is ceil(extent / MAX_CELLS), at least MIN_CELL: an extent of 800 gives 1,
    // raised to 2, and 5000 gives (5000 + 2047) / 2048 = 3.
    return std::max(TraceCover::MIN_CELL, (extent + TraceCover::MAX_CELLS - 1) / TraceCover::MAX_CELLS);
}

}  // namespace

// m_cols and m_rows use m_cell, so these initialisers rely on the member order in the class. The
// extra cell per side makes room for the pixel at innerW or innerH itself.
TraceCover::TraceCover(const Graph& graph, const PaintLayout& layout)
    : m_left(layout.axisLeft), m_top(layout.innerTop),
      m_cell(CellSize(std::max<int64_t>({0, layout.innerW, layout.innerH}))),
      m_cols(static_cast<int>(std::max<int64_t>(0, layout.innerW) / m_cell + 1)),
      m_rows(static_cast<int>(std::max<int64_t>(0, layout.innerH) / m_cell + 1)),
      m_crossed(static_cast<size_t>(m_cols) * static_cast<size_t>(m_rows), 0)
{
    for (int t = 0; t < std::clamp(graph.m_traceCount, 0, Graph::MAX_TRACES); ++t) {
        const GraphTrace* trace = graph.m_traces[static_cast<size_t>(t)].get();
        if (trace == nullptr || !trace->m_x || !trace->m_y)
            continue;
        bool previous = false;
        int px = 0, py = 0;
        for (int k = 0; k < trace->m_count; ++k) {
            const double x = trace->m_x[k];
            const double y = trace->m_y[k];
            // A non-finite point breaks the line, and the next finite point starts a fresh run.
            if (!std::isfinite(x) || !std::isfinite(y)) {
                previous = false;
                continue;
            }
            const int cx = layout.Col(x);
            const int cy = layout.Row(y);
            // The first point of a run marks its own cell, so a lone point still counts as
            // covered.
            if (!previous)
                MarkSegment(cx, cy, cx, cy);
            else if (cx != px || cy != py)
                MarkSegment(px, py, cx, cy);
            previous = true;
            px = cx;
            py = cy;
        }
    }
    // A marker line (the rate in use, a picked place) is data too: the legend leaves it
    // uncovered (the band names, centred in their bands, may stand across it).
    for (int i = 0; i < std::clamp(graph.m_markerCount, 0, Graph::MAX_MARKERS); ++i) {
        const auto index = static_cast<size_t>(i);
        // An infinite or NaN column is dropped here before ToPixel would clamp it to the limit.
        const double column = layout.ColumnOf(graph.m_markerX[index]);
        if (!graph.m_markerTickOnly[index] && std::isfinite(column))
            m_markerColumns.push_back(ToPixel(column));
    }
    Sum();
}

void TraceCover::Mark(int cellX, int cellYFrom, int cellYTo)
{
    // Columns off the grid are ignored; rows are clipped to it, so a span from row -1 to 5 marks
    // rows 0 to 5, and a span lying wholly in row -1 marks nothing.
    if (cellX < 0 || cellX >= m_cols)
        return;
    const int from = std::max(0, std::min(cellYFrom, cellYTo));
    const int to = std::min(m_rows - 1, std::max(cellYFrom, cellYTo));
    for (int y = from; y <= to; ++y)
        m_crossed[static_cast<size_t>(y) * static_cast<size_t>(m_cols) + static_cast<size_t>(cellX)] = 1;
}

int TraceCover::CellColumn(int64_t x) const
{
    // Clamped to -1 or m_cols, just outside the grid, so a far-off pixel still gives a small
    // index.
    return static_cast<int>(std::clamp<int64_t>(FloorDiv(x - m_left, m_cell), -1, m_cols));
}

int TraceCover::CellRow(int64_t y) const
{
    return static_cast<int>(std::clamp<int64_t>(FloorDiv(y - m_top, m_cell), -1, m_rows));
}

// Walks the segment one cell column at a time, marking the rows it spans within the column.
void TraceCover::MarkSegment(int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    if (x1 < x0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    // A vertical segment has no slope; its far end is taken straight from y1 below.
    const double slope = x1 == x0 ? 0.0 : static_cast<double>(y1 - y0) / static_cast<double>(x1 - x0);
    // With m_left 0 and 2-pixel cells, the segment (0, 0) to (4, 4) spans cell columns 0 to 2 and
    // marks rows 0, 1 and 2, one row in each.
    for (int cell = std::max(CellColumn(x0), 0); cell <= std::min(CellColumn(x1), m_cols - 1); ++cell) {
        const int64_t from = std::max(x0, m_left + cell * m_cell);
        const int64_t to = std::min(x1, m_left + cell * m_cell + m_cell - 1);
        const double ya = static_cast<double>(y0) + slope * static_cast<double>(from - x0);
        // ya and yb are the segment's heights at the first and last pixel it has in this cell
        // column; the rows between them get marked.
        const double yb = x1 == x0 ? static_cast<double>(y1) : static_cast<double>(y0) + slope * static_cast<double>(to - x0);
        Mark(cell, CellRow(static_cast<int64_t>(std::floor(ya))), CellRow(static_cast<int64_t>(std::floor(yb))));
    }
}

void TraceCover::Sum()
{
    // The table has an extra zero row and column; entry (y + 1, x + 1) counts the marked cells in
    // rows 0 to y and columns 0 to x.
    const size_t width = static_cast<size_t>(m_cols) + 1;
    m_sums.assign(width * (static_cast<size_t>(m_rows) + 1), 0);
    for (int y = 0; y < m_rows; ++y) {
        int32_t row = 0;
        for (int x = 0; x < m_cols; ++x) {
            row += m_crossed[static_cast<size_t>(y) * static_cast<size_t>(m_cols) + static_cast<size_t>(x)];
            m_sums[(static_cast<size_t>(y) + 1) * width + static_cast<size_t>(x) + 1] =
                m_sums[static_cast<size_t>(y) * width + static_cast<size_t>(x) + 1] + row;
        }
    }
}

bool TraceCover::CrossesMarker(const TextBox& box) const
{
    return std::any_of(m_markerColumns.begin(), m_markerColumns.end(),
                       [&](int64_t column) { return box.left <= column && column < box.right; });
}

bool TraceCover::IsFree(const TextBox& box) const
{
    if (box.IsEmpty())
        return true;
    // Cells touched by the box, clipped to the plot.
    const int x0 = std::max(0, CellColumn(box.left));
    // Right and bottom are exclusive, so the last pixel is one less, computed in 64 bits so it
    // cannot overflow.
    const int x1 = std::min(m_cols, CellColumn(int64_t{box.right} - 1) + 1);
    const int y0 = std::max(0, CellRow(box.top));
    const int y1 = std::min(m_rows, CellRow(int64_t{box.bottom} - 1) + 1);
    if (x1 <= x0 || y1 <= y0)
        return true;
    const size_t width = static_cast<size_t>(m_cols) + 1;
    const auto at = [&](int x, int y) { return m_sums[static_cast<size_t>(y) * width + static_cast<size_t>(x)]; };
    // Inclusion and exclusion give the number of marked cells in columns x0 to x1 - 1 and rows y0
    // to y1 - 1.
    return at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0) == 0;
}
