#include "app/PaneLayout.h"

#include <gtest/gtest.h>

#include <set>

// Seven to ten graphs all expect the same grid as six.
TEST(PaneLayout, GridAndShownSlotsForOneToTenGraphs)
{
    struct Case {
        int graphs;
        PaneGrid grid;
    };
    const Case cases[] = {{1, {1, 1, 1}}, {2, {2, 1, 1}}, {3, {2, 2, 1}}, {4, {2, 2, 2}},  {5, {3, 2, 1}},
                          {6, {3, 2, 2}}, {7, {3, 2, 2}}, {8, {3, 2, 2}}, {9, {3, 2, 2}}, {10, {3, 2, 2}}};
    for (const Case& c : cases) {
        const PaneGrid grid = GridForGraphs(c.graphs);
        EXPECT_EQ(grid, c.grid) << c.graphs << " graphs";
        // Every pane of the full 3 x 2 splitter: the shown ones give slots 0, 1, 2, ... in
        // reading order, each once; the others show nothing.
        std::set<int> slots;
        int expected = 0;
        for (int row = 0; row < PANE_ROWS; ++row)
            for (int col = 0; col < PANE_COLS; ++col) {
                // Panes inside the grid's rows and each row's column count take slots in reading
                // order. For example, with five graphs panes (0,0), (0,1), (1,0), (1,1) and (2,0)
                // get 0 to 4, and (2,1) gets -1.
                const int slot = SlotOfPane(row, col, grid);
                if (row < grid.rows && col < grid.ColsInRow(row))
                    EXPECT_EQ(slot, expected++) << c.graphs << " graphs, pane " << row << "," << col;
                else
                    EXPECT_EQ(slot, -1) << c.graphs << " graphs, pane " << row << "," << col;
                if (slot >= 0 && slot < c.graphs)
                    slots.insert(slot);
            }
        // Each of the first six graphs is on screen, nothing beyond them, and no shown pane
        // stays empty.
        EXPECT_EQ(static_cast<int>(slots.size()), std::min(c.graphs, 6)) << c.graphs << " graphs";
        // slots is never empty here, because every case has at least one graph.
        EXPECT_LT(*slots.rbegin(), 6);
        int shownPanes = 0;
        for (int row = 0; row < grid.rows; ++row)
            shownPanes += grid.ColsInRow(row);
        EXPECT_EQ(shownPanes, std::min(c.graphs, 6)) << c.graphs << " graphs";
    }
    // A zero or negative count gives the default grid.
    EXPECT_EQ(GridForGraphs(0), PaneGrid{});
    EXPECT_EQ(GridForGraphs(-3), PaneGrid{});
}

TEST(PaneLayout, ANewGridSharesTheFrameAmongShownPanesOnly)
{
    // Ignored when the grid is new: none of the expectations below depend on these numbers.
    const SplitterSizes anything{{5, 6, 7}, {{{8, 9}, {8, 9}, {8, 9}}}};
    struct Case {
        int graphs;
        SplitterSizes sizes;
    };
    // A short last row gives its one pane the whole width.
    const Case cases[] = {
        {1, {{601, 0, 0}, {{{901, 0}, {901, 0}, {901, 0}}}}},
        {2, {{300, 300, 0}, {{{901, 0}, {901, 0}, {901, 0}}}}},
        {3, {{300, 300, 0}, {{{450, 450}, {901, 0}, {450, 450}}}}},
        {4, {{300, 300, 0}, {{{450, 450}, {450, 450}, {450, 450}}}}},
        {5, {{200, 200, 200}, {{{450, 450}, {450, 450}, {901, 0}}}}},
        {6, {{200, 200, 200}, {{{450, 450}, {450, 450}, {450, 450}}}}},
        {10, {{200, 200, 200}, {{{450, 450}, {450, 450}, {450, 450}}}}},
    };
    for (const Case& c : cases) {
        RememberedLayout remembered;
        // A fresh RememberedLayout makes every grid new. Here 901 × 601 is split by integer
        // division: three rows get 601 / 3 = 200 each and two columns get 901 / 2 = 450, dropping
        // the spare pixel. A lone row or pane keeps it all.
        const PaneLayoutStep step = LayoutPaneSizes(remembered, 901, 601, GridForGraphs(c.graphs), anything);
        EXPECT_TRUE(step.changed) << c.graphs;
        EXPECT_TRUE(step.relayout) << c.graphs;
        EXPECT_EQ(step.sizes, c.sizes) << c.graphs;
    }
}

TEST(PaneLayout, TheSameGridAndSizeChangesNothingUntilTheFrameResizes)
{
    RememberedLayout remembered;
    const PaneGrid grid = GridForGraphs(4);
    const PaneLayoutStep first = LayoutPaneSizes(remembered, 800, 600, grid, {});
    // The first result goes back in as the current splitters, as if it had been applied.
    const PaneLayoutStep again = LayoutPaneSizes(remembered, 800, 600, grid, first.sizes);
    EXPECT_FALSE(again.changed);
    EXPECT_FALSE(again.relayout);
    EXPECT_EQ(again.sizes, first.sizes);

    // Only the width changes, and 1000 split over two columns gives 500 each.
    const PaneLayoutStep resized = LayoutPaneSizes(remembered, 1000, 600, grid, first.sizes);
    EXPECT_TRUE(resized.changed);
    EXPECT_EQ(resized.sizes.colWidths[0], (std::array<int, 2>{500, 500}));
}

TEST(PaneLayout, SpaceDraggedIntoHiddenRowsAndColumnsGoesBackToTheLastShownOne)
{
    RememberedLayout remembered;
    LayoutPaneSizes(remembered, 800, 600, GridForGraphs(2), {});
    // The user dragged the bars to uncover the third row and the second column.
    const SplitterSizes dragged{{300, 180, 120}, {{{700, 100}, {800, 0}, {800, 0}}}};
    const PaneLayoutStep step = LayoutPaneSizes(remembered, 800, 600, GridForGraphs(2), dragged);
    EXPECT_FALSE(step.changed);
    EXPECT_TRUE(step.relayout);
    // The 180 + 120 of the lower rows goes back to row 1, and row 0's 700 + 100 goes to its one
    // pane. changed stays false because grid and frame match what is remembered. relayout is true
    // because the splitters must be set again.
    EXPECT_EQ(step.sizes, (SplitterSizes{{300, 300, 0}, {{{800, 0}, {800, 0}, {800, 0}}}}));

    // With five graphs the lone pane of the last row takes back its hidden neighbour's width.
    LayoutPaneSizes(remembered, 800, 600, GridForGraphs(5), {});
    const SplitterSizes uncovered{{200, 200, 200}, {{{400, 400}, {400, 400}, {650, 150}}}};
    const PaneLayoutStep five = LayoutPaneSizes(remembered, 800, 600, GridForGraphs(5), uncovered);
    EXPECT_TRUE(five.relayout);
    // Only the last row's lone pane takes the 650 + 150; the full rows keep their own split.
    EXPECT_EQ(five.sizes.colWidths[2], (std::array<int, 2>{800, 0}));
    EXPECT_EQ(five.sizes.colWidths[0], (std::array<int, 2>{400, 400}));
}

TEST(PaneLayout, AnEmptyGridNeitherChangesNorDividesByZero)
{
    RememberedLayout remembered{800, 600, 2, 2};
    const SplitterSizes current{{300, 300, 0}, {{{400, 400}, {400, 400}, {400, 400}}}};
    // With no shown rows or columns there is nothing to share the frame among, so the current
    // sizes come back untouched.
    const PaneLayoutStep step = LayoutPaneSizes(remembered, 800, 600, GridForGraphs(0), current);
    EXPECT_FALSE(step.changed);
    EXPECT_FALSE(step.relayout);
    EXPECT_EQ(step.sizes, current);
    // The empty grid does not overwrite the remembered row count.
    EXPECT_EQ(remembered.rows, 2);
}
