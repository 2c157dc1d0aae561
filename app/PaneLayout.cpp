/*
 * Works out the pane grid for a number of graphs, maps panes to slots, and decides splitter sizes
 * from one layout pass to the next. LayoutPaneSizes compares the frame size and grid with what the
 * caller remembers from the last pass. A change shares all the space out afresh; otherwise the
 * pass only pulls space back from hidden rows and panes into shown ones.
 */
#include "app/PaneLayout.h"

#include <algorithm>

PaneGrid GridForGraphs(int slotCount)
{
    if (slotCount < 1)
        return {};
    // For 5 slots: cols 2, rows (5+1)/2 = 3, lastRowCols clamp(5-4, 1, 2) = 1. For 4 slots the
    // last row holds 2. For 8 slots the rows are capped at 3, and the clamp keeps lastRowCols at
    // 2.
    const int cols = slotCount <= 2 ? 1 : 2;
    const int rows = std::min((slotCount + cols - 1) / cols, PANE_ROWS);
    return {rows, cols, std::clamp(slotCount - (rows - 1) * cols, 1, cols)};
}

int SlotOfPane(int row, int col, PaneGrid grid)
{
    if (row < 0 || col < 0 || row >= grid.rows || col >= grid.ColsInRow(row))
        return -1;
    // Slots run along each row of grid.cols, so even a short last row starts at row * cols: in a 3
    // x 2 grid, pane (2,0) shows slot 4.
    return row * grid.cols + col;
}

namespace {

// Moves whatever lies in the hidden entries (from `shown` on) into the last shown one;
// true when anything moved.
template <size_t N>
bool ReclaimHidden(std::array<int, N>& sizes, int shown)
{
    int hidden = 0;
    for (size_t i = static_cast<size_t>(shown); i < N; ++i) {
        hidden += sizes[i];
        sizes[i] = 0;
    }
    if (hidden == 0)
        return false;
    // shown is at least 1 here, since LayoutPaneSizes passes only the shown counts of a grid it
    // has already checked.
    sizes[static_cast<size_t>(shown - 1)] += hidden;
    return true;
}

template <size_t N>
void ShareOut(std::array<int, N>& sizes, int total, int shown)
{
    // Integer division drops the remainder: 1000 pixels over 3 rows gives 333 each, leaving 1
    // pixel to the splitter.
    for (size_t i = 0; i < N; ++i)
        sizes[i] = static_cast<int>(i) < shown ? total / shown : 0;
}

} // namespace

PaneLayoutStep LayoutPaneSizes(RememberedLayout& remembered, int frameWidth, int frameHeight, PaneGrid grid,
                               const SplitterSizes& current)
{
    PaneLayoutStep step;
    step.sizes = current;
    // A grid outside these limits returns the current sizes with neither flag set.
    if (grid.rows < 1 || grid.cols < 1 || grid.rows > PANE_ROWS || grid.cols > PANE_COLS || grid.lastRowCols < 1 ||
        grid.lastRowCols > grid.cols)
        return step;

    if (frameWidth != remembered.frameWidth || frameHeight != remembered.frameHeight || grid.rows != remembered.rows ||
        grid.cols != remembered.cols || grid.lastRowCols != remembered.lastRowCols) {
        for (int row = 0; row < PANE_ROWS; ++row)
            ShareOut(step.sizes.colWidths[static_cast<size_t>(row)], frameWidth, grid.ColsInRow(row));
        ShareOut(step.sizes.rowHeights, frameHeight, grid.rows);
        remembered = {frameWidth, frameHeight, grid.rows, grid.cols, grid.lastRowCols};
        step.changed = true;
        step.relayout = true;
        return step;
    }

    // Rows are reclaimed first, then the panes of each shown row; relayout is set if either moved
    // anything.
    step.relayout = ReclaimHidden(step.sizes.rowHeights, grid.rows);
    for (int row = 0; row < grid.rows; ++row)
        step.relayout |= ReclaimHidden(step.sizes.colWidths[static_cast<size_t>(row)], grid.ColsInRow(row));
    return step;
}
