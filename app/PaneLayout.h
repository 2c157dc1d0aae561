// Which graph slot each pane of a document window shows, and how the 3 x 2 grid of panes is
// shared out for the number of graphs. Plain arithmetic, free of any widget, so that it can
// be tested on its own; CChildFrame applies the sizes to its splitters.
#pragma once

#include <array>

inline constexpr int PANE_ROWS = 3;
inline constexpr int PANE_COLS = 2;

struct PaneGrid {
    int rows = 0;
    int cols = 0;
    // Panes in the last shown row: fewer than cols when the graphs do not fill it (three or
    // five graphs), so that its panes take the whole width.
    int lastRowCols = 0;
    friend bool operator==(const PaneGrid&, const PaneGrid&) = default;

    // Panes shown in this row; a hidden row counts as full.
    int ColsInRow(int row) const { return row == rows - 1 ? lastRowCols : cols; }
};

// One column for one or two graphs, two from three on; never more than three rows, so
// slots 6 to 9 are never shown. An odd graph out fills the last row alone. {0, 0, 0} when
// there is no graph.
PaneGrid GridForGraphs(int slotCount);

// The slot that the pane at (row, col) shows in reading order, or -1 when the pane lies
// outside the grid (or beyond the panes of a short last row).
int SlotOfPane(int row, int col, PaneGrid grid);

// Heights of the three rows and the widths of the two panes in each row, in pixels.
struct SplitterSizes {
    std::array<int, PANE_ROWS> rowHeights{};
    std::array<std::array<int, PANE_COLS>, PANE_ROWS> colWidths{};
    friend bool operator==(const SplitterSizes&, const SplitterSizes&) = default;
};

// What the last layout was made for; all zero until the first one.
struct RememberedLayout {
    int frameWidth = 0;
    int frameHeight = 0;
    int rows = 0;
    int cols = 0;
    int lastRowCols = 0;
};

struct PaneLayoutStep {
    bool changed = false;  // the grid or the frame size changed: the panes were shared out afresh
    bool relayout = false; // `sizes` must be applied to the splitters
    SplitterSizes sizes;
};

// A new grid or frame size shares the frame equally among the shown rows and, within each
// row, among its shown panes, and gives hidden ones nothing (and is remembered). Otherwise
// any space the user has dragged into hidden rows or panes goes back to the last shown one.
// An empty grid changes nothing.
PaneLayoutStep LayoutPaneSizes(RememberedLayout& remembered, int frameWidth, int frameHeight, PaneGrid grid,
                               const SplitterSizes& current);
