/*
 * Checks the graph model on its own, with no painting: a new Graph's empty state and starting
 * bounds, how AddTrace hands out indices and widens the x and y bounds over every trace while
 * leaving non-finite values out, the colours each index gets, the limits on traces and markers,
 * and how band labels are keyed by x. Each test builds its own Graph, so no state passes from one
 * test to another. AddPoints and Values come from the test support header.
 */
#include "GraphTestSupport.h"
#include "graphs/Graph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Starting bounds: each max begins at the lowest double and each min at the highest, so the first
// finite value replaces both.
constexpr double LOWEST = std::numeric_limits<double>::lowest();
constexpr double HIGHEST = std::numeric_limits<double>::max();

}  // namespace

TEST(GraphModel, NewGraphIsEmptyWithStartingBoundsAndNoPlotArea)
{
    const Graph graph;
    EXPECT_EQ(graph.m_traceCount, 0);
    EXPECT_EQ(graph.m_markerCount, 0);
    EXPECT_TRUE(graph.m_bandLabels.empty());
    EXPECT_EQ(graph.m_title, "");
    EXPECT_EQ(graph.m_xFormat, "%g");
    EXPECT_EQ(graph.m_yFormat, "%g");
    // These literals equal LOWEST and HIGHEST. Bounds with max below min mark a graph that has no
    // finite data yet.
    EXPECT_EQ(graph.m_xMax, -1.7976931348623157e308);
    EXPECT_EQ(graph.m_xMin, 1.7976931348623157e308);
    EXPECT_EQ(graph.m_yMax, -1.7976931348623157e308);
    EXPECT_EQ(graph.m_yMin, 1.7976931348623157e308);
    EXPECT_EQ(graph.m_heightFraction, 1.0);
    EXPECT_EQ(graph.m_widthFraction, 0.95);
    // Nothing painted yet: nothing to hit.
    const PaintedLayout unpainted;
    // An unpainted layout's plot has right and bottom below left and top. It is therefore empty,
    // and Contains finds nothing in it.
    EXPECT_EQ(unpainted.plot, (PlotRect{0, 0, -1, -1}));
    EXPECT_EQ(unpainted.xScale, 0.0);
    EXPECT_EQ(unpainted.xOffset, 0.0);
    EXPECT_EQ(unpainted.yScale, 0.0);
    EXPECT_EQ(unpainted.yTop, 0.0);
}

TEST(GraphModel, PlotRectContainsItsEdgesAndTheEmptyOneNothing)
{
    // A default PlotRect contains no point, not even the origin or (-1, -1).
    EXPECT_FALSE(PlotRect{}.Contains(0, 0));
    EXPECT_FALSE(PlotRect{}.Contains(-1, -1));
    const PlotRect rect{60, 33, 390, 250};
    // All four edges are inclusive: the corners (60, 33) and (390, 250) are inside, and one pixel
    // past any edge is outside.
    EXPECT_TRUE(rect.Contains(60, 33));
    EXPECT_TRUE(rect.Contains(390, 250));
    EXPECT_FALSE(rect.Contains(59, 100));
    EXPECT_FALSE(rect.Contains(391, 100));
    EXPECT_FALSE(rect.Contains(100, 32));
    EXPECT_FALSE(rect.Contains(100, 251));
}

TEST(GraphModel, AddTraceReturnsIndicesAndWidensBoundsOverAllTraces)
{
    Graph graph;
    // Indices count up from zero in the order traces are added. The second trace's x of -7 lowers
    // xMin below the first trace's 1, and its y of 10 raises yMax above 4, so the bounds span both
    // traces.
    EXPECT_EQ(AddPoints(graph, {1, 5, 3}, {-2, 4, 0}, "first"), 0);
    EXPECT_EQ(AddPoints(graph, {-7, 2}, {10, 1}, "second"), 1);
    EXPECT_EQ(graph.m_traceCount, 2);
    EXPECT_EQ(graph.m_xMin, -7);
    EXPECT_EQ(graph.m_xMax, 5);
    EXPECT_EQ(graph.m_yMin, -2);
    EXPECT_EQ(graph.m_yMax, 10);
    ASSERT_NE(graph.m_traces[1], nullptr);
    EXPECT_EQ(graph.m_traces[1]->m_count, 2);
    EXPECT_EQ(graph.m_traces[1]->m_name, "second");
    EXPECT_EQ(graph.m_traces[1]->m_x[0], -7);
    // A trace added without flags keeps a null alt-flag array.
    EXPECT_EQ(graph.m_traces[0]->m_altFlags, nullptr);
}

TEST(GraphModel, TraceColoursFollowTheirIndex)
{
    struct Case { int index; Rgb colour; Rgb alt; };
    // Indices 0 to 9 each have their own colour, and 10 and above share black. The alternate
    // colour is blue except at index 2, whose main colour is already blue.
    const Case cases[] = {
        {0, {255, 0, 0}, {0, 0, 255}},     {1, {0, 128, 0}, {0, 0, 255}},   {2, {0, 0, 255}, {150, 150, 0}},
        {3, {150, 150, 0}, {0, 0, 255}},   {4, {0, 150, 150}, {0, 0, 255}}, {5, {150, 0, 150}, {0, 0, 255}},
        {6, {138, 43, 226}, {0, 0, 255}},  {7, {255, 140, 0}, {0, 0, 255}}, {8, {218, 112, 214}, {0, 0, 255}},
        {9, {255, 215, 0}, {0, 0, 255}},   {10, {0, 0, 0}, {0, 0, 255}},    {19, {0, 0, 0}, {0, 0, 255}},
    };
    Graph graph;
    // Fills every slot so that indices past 9, up to 19, can be checked.
    for (int i = 0; i < Graph::MAX_TRACES; ++i)
        ASSERT_EQ(AddPoints(graph, {0}, {0}), i);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const GraphTrace& trace = *graph.m_traces[static_cast<size_t>(c.index)];
        EXPECT_EQ(trace.m_colour, c.colour);
        EXPECT_EQ(trace.m_altColour, c.alt);
    }
}

TEST(GraphModel, TwentyFirstTraceIsRefusedAndChangesNothing)
{
    Graph graph;
    graph.SetTitle("Title");
    graph.SetXFormat("%g M");
    graph.SetYFormat("%g dB");
    for (int i = 0; i < Graph::MAX_TRACES; ++i)
        AddPoints(graph, {double(i)}, {double(i)});
    // One trace past MAX_TRACES gets -1. Its x of 1000 and y of -1000 would have moved the bounds,
    // so xMax staying 19 and yMin staying 0 show it was not stored.
    EXPECT_EQ(AddPoints(graph, {1000}, {-1000}), -1);
    EXPECT_EQ(graph.m_traceCount, 20);
    EXPECT_EQ(graph.m_xMax, 19);
    EXPECT_EQ(graph.m_yMin, 0);
    EXPECT_EQ(graph.m_title, "Title");
    EXPECT_EQ(graph.m_xFormat, "%g M");
    EXPECT_EQ(graph.m_yFormat, "%g dB");
}

TEST(GraphModel, EmptyAndNanTracesTakeAnIndexButLeaveTheBounds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Graph graph;
    // A null array with count zero still takes index 0 and keeps its name. All-NaN points take
    // index 1, and neither trace moves the bounds from their starting values.
    EXPECT_EQ(graph.AddTrace(0, nullptr, nullptr, "empty"), 0);
    EXPECT_EQ(AddPoints(graph, {nan, nan}, {nan, nan}, "nan"), 1);
    EXPECT_EQ(graph.m_traceCount, 2);
    EXPECT_EQ(graph.m_xMax, LOWEST);
    EXPECT_EQ(graph.m_xMin, HIGHEST);
    EXPECT_EQ(graph.m_yMax, LOWEST);
    EXPECT_EQ(graph.m_yMin, HIGHEST);
    EXPECT_EQ(graph.m_traces[0]->m_name, "empty");
}

TEST(GraphModel, InfiniteValuesLeaveTheBoundsToTheFiniteOnes)
{
    const double inf = std::numeric_limits<double>::infinity();
    Graph graph;
    // Only the middle x (1) and the first y (2) are finite, so each pair of bounds closes on that
    // one value. x and y are filtered separately, not point by point: the first point's y counts
    // even though its x is infinite.
    AddPoints(graph, {inf, 1, -inf}, {2, -inf, inf});
    EXPECT_EQ(graph.m_xMin, 1);
    EXPECT_EQ(graph.m_xMax, 1);
    EXPECT_EQ(graph.m_yMin, 2);
    EXPECT_EQ(graph.m_yMax, 2);
}

TEST(GraphModel, BadCountOrMissingArrayGivesAnEmptyTrace)
{
    Graph graph;
    // A negative count, or a null x or y array, still takes the next index but stores zero points,
    // so xMax keeps its starting value.
    EXPECT_EQ(graph.AddTrace(-5, Values({1}), Values({1}), "negative"), 0);
    EXPECT_EQ(graph.AddTrace(3, nullptr, Values({1, 2, 3}), "no x"), 1);
    EXPECT_EQ(graph.AddTrace(3, Values({1, 2, 3}), nullptr, "no y"), 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(graph.m_traces[static_cast<size_t>(i)]->m_count, 0);
    EXPECT_EQ(graph.m_xMax, LOWEST);
}

TEST(GraphModel, AltFlagsAreKeptWithTheTrace)
{
    Graph graph;
    // The flags move into the trace: the pointer it stores is the same buffer allocated here.
    auto flags = std::make_unique<uint8_t[]>(2);
    flags[1] = 1;
    const uint8_t* raw = flags.get();
    graph.AddTrace(2, Values({0, 1}), Values({0, 1}), "flagged", std::move(flags));
    EXPECT_EQ(graph.m_traces[0]->m_altFlags.get(), raw);
}

TEST(GraphModel, BandLabelAtTheSameXIsReplacedOthersKeptInOrder)
{
    Graph graph;
    // Labels are keyed by x. The third call, at 3.75e6, replaces the first call's names and
    // colour. The label at NaN is not stored. The map orders entries by x, so 138e3 comes first
    // even though it was added second.
    graph.SetBandLabel(3.75e6, "D1", "1", {1, 2, 3});
    graph.SetBandLabel(138e3, "U0", "0", {4, 5, 6});
    graph.SetBandLabel(3.75e6, "Down 1", "D", {7, 8, 9});
    graph.SetBandLabel(std::nan(""), "lost", "", {});
    ASSERT_EQ(graph.m_bandLabels.size(), 2u);
    EXPECT_EQ(graph.m_bandLabels.begin()->first, 138e3);
    const BandLabel& replaced = graph.m_bandLabels.at(3.75e6);
    EXPECT_EQ(replaced.m_longName, "Down 1");
    EXPECT_EQ(replaced.m_shortName, "D");
    EXPECT_EQ(replaced.m_colour, (Rgb{7, 8, 9}));
}

TEST(GraphModel, EleventhMarkerIsDropped)
{
    Graph graph;
    // Fills all MAX_MARKERS slots at x = 0, 10, ..., 90, tick-only at even indices. The extra
    // marker at 999 is then ignored, so the last slot keeps what index 9 set.
    for (int i = 0; i < Graph::MAX_MARKERS; ++i)
        graph.AddMarker(i * 10.0, {uint8_t(i), 0, 0}, i % 2 == 0);
    graph.AddMarker(999, {255, 255, 255}, true);
    EXPECT_EQ(graph.m_markerCount, 10);
    EXPECT_EQ(graph.m_markerX[9], 90);
    EXPECT_EQ(graph.m_markerColour[9], (Rgb{9, 0, 0}));
    EXPECT_FALSE(graph.m_markerTickOnly[9]);
    EXPECT_TRUE(graph.m_markerTickOnly[8]);
}
