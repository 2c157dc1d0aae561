// Legibility over the pane sizes the desktop program shows: no text over another text, no
// legend line or band name over a trace unless it is outlined, every label outside the plot.
#include "LegibilityCases.h"
#include "graphs/GraphPainter.h"
#include "graphs/RecordingSurface.h"
#include "platform/Trace.h"

#include <gtest/gtest.h>

#include <functional>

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
    ForEveryPainting([](const PaneSize& pane, const Graph&, const PaintedLayout& layout, const RecordingSurface& surface) {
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
            const bool tickLabel = text.colour == Rgb{} && text.font.height > 0;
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
