// Legibility over the pane sizes the desktop program shows: no text over another text, no
// legend line or band name over a trace unless it is outlined, every label outside the plot.
#include "LegibilityCases.h"
#include "graphs/GraphPainter.h"
#include "graphs/RecordingSurface.h"
#include "platform/Trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Kind = SurfaceCall::Kind;

// Paints every graph at every pane size on a recording surface and hands each painting on.
void ForEveryPainting(
    const std::function<void(const PaneSize&, const Graph&, const PaintedLayout&, const RecordingSurface&)>& check)
{
    for (const GraphCase& g : GRAPHS)
        for (const PaneSize& pane : PANES) {
            SCOPED_TRACE(std::string(g.name) + " at " + std::to_string(pane.width) + "x" + std::to_string(pane.height));
            Graph graph = g.make();
            RecordingSurface surface;
            TraceCapture capture;
            const PaintedLayout layout = PaintGraph(graph, surface, 0, 0, pane.width, pane.height);
            check(pane, graph, layout, surface);
        }
}

}  // namespace

TEST(GraphLegibility, NoTextCoversAnotherAtAnyPaneSize)
{
    ForEveryPainting([](const PaneSize& pane, const Graph& graph, const PaintedLayout& layout, const RecordingSurface& surface) {
        ASSERT_FALSE(layout.plot.IsEmpty());
        EXPECT_EQ(surface.OverlappingTexts(), std::vector<std::string>{});
        const PlotRect& plot = layout.plot;
        for (const SurfaceCall& text : surface.CallsOf(Kind::Text)) {
            const TextBox box = RecordingSurface::BoxOf(text);
            // Inside the pane.
            EXPECT_GE(box.left, 0) << text.text;
            EXPECT_LE(box.right, pane.width) << text.text;
            EXPECT_GE(box.top, 0) << text.text;
            EXPECT_LE(box.bottom, pane.height) << text.text;
            // Tick labels stay out of the plot: y labels left of it, x labels below it.
            // The y axis' title reads up left of the plot too, beside the y labels.
            const bool yTitle =
                text.font.rotated && (text.text == graph.m_yTitle.Text() || text.text == graph.m_yTitle.m_unit);
            EXPECT_FALSE(yTitle && box.right > plot.left) << text.text;
            const bool tickLabel = text.colour == Rgb{} && text.font.height > 0 && !yTitle;
            if (tickLabel && text.font.rotated) {
                EXPECT_GT(box.top, plot.bottom) << text.text;
            }
        }
    });
}

TEST(GraphLegibility, LegendAndBandNamesHideNoTraceUnlessOutlined)
{
    ForEveryPainting([](const PaneSize&, const Graph& graph, const PaintedLayout& layout, const RecordingSurface& surface) {
        for (const SurfaceCall& text : surface.CallsOf(Kind::Text)) {
            if (text.overLines || !layout.plot.Contains(text.x, text.y))
                continue;
            const TextBox box = RecordingSurface::BoxOf(text);
            bool crossed = false;
            // Opaque text inside the plot is a legend line or a band name: no trace's
            // point may fall into its cell.
            for (int t = 0; t < graph.m_traceCount && !crossed; ++t) {
                const GraphTrace& trace = *graph.m_traces[static_cast<size_t>(t)];
                for (int i = 0; i < trace.m_count && !crossed; ++i) {
                    const int c = static_cast<int>((trace.m_x[i] + layout.xOffset) * layout.xScale);
                    const int r = static_cast<int>((layout.yTop - trace.m_y[i]) * layout.yScale);
                    crossed = c >= box.left && c < box.right && r >= box.top && r < box.bottom;
                }
            }
            EXPECT_FALSE(crossed) << "\"" << text.text << "\" hides a trace";
        }
    });
}

TEST(GraphLegibility, AxisTitlesStandBelowAndLeftOfTheInnerPlot)
{
    int drawn = 0;
    ForEveryPainting([&](const PaneSize& pane, const Graph& graph, const PaintedLayout& layout,
                         const RecordingSurface& surface) {
        if (graph.m_xTitle.m_name.empty() || pane.width < 640)
            return;
        bool x = false, y = false;
        for (const SurfaceCall& text : surface.CallsOf(Kind::Text)) {
            const TextBox box = RecordingSurface::BoxOf(text);
            if (text.text == graph.m_xTitle.Text() && !text.font.rotated) {
                x = true;
                EXPECT_GT(box.top, layout.plot.bottom);
            }
            if (text.text == graph.m_yTitle.Text() && text.font.rotated) {
                y = true;
                EXPECT_LE(box.right, layout.plot.left);
            }
        }
        EXPECT_TRUE(x && y);
        ++drawn;
    });
    EXPECT_GT(drawn, 0);
}

// Values of some 1e12 read as a few digits, the title naming the power of ten.
TEST(GraphLegibility, TickScaleShortensTheLabelsButNotTheValues)
{
    Graph graph;
    std::vector<double> x{-180, 0, 180}, y{-1e12, 4e12, 7e12};
    AddPoints(graph, x, y, "Real correlation");
    graph.SetAxisTitles({"Phase advance per sample", "degrees"}, {"Correlation", "x10^12", 1e-12});
    RecordingSurface surface;
    TraceCapture capture;
    PaintGraph(graph, surface, 0, 0, 800, 500);
    std::vector<std::string> labels;
    for (const SurfaceCall& text : surface.CallsOf(Kind::Text))
        if (!text.font.rotated && text.text.find_first_not_of("-0123456789.") == std::string::npos)
            labels.push_back(text.text);
    EXPECT_NE(std::find(labels.begin(), labels.end(), "4"), labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "-1"), labels.end());
    for (const SurfaceCall& text : surface.CallsOf(Kind::Text))
        EXPECT_EQ(text.text.find("e+"), std::string::npos) << text.text;
    EXPECT_EQ(graph.m_traces[0]->m_y[1], 4e12);
}
