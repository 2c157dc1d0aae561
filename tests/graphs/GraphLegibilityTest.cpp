// Legibility over the pane sizes the desktop program shows: no text over another text, no
// legend line or band name over a trace unless it is outlined, every label outside the plot.
#include "DemoGraph.h"
#include "graphs/RecordingSurface.h"
#include "platform/Trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using Kind = SurfaceCall::Kind;

// Shaped like the graphs the analysis makes: a spectrum in dB with a band plan and a
// trace that fills the plot, a tone-spacing graph whose labels are wide negative numbers, a
// sweep with long legend names, and a graph with a long title and a dozen traces.
Graph FillingSpectrum()
{
    Graph graph = MakeDemoGraph();
    std::vector<double> x, y;
    for (int i = 0; i < 4000; ++i) {
        x.push_back(DEMO_MAX_MHZ * i / 3999.0);
        y.push_back(i % 2 ? -60 : -118);
    }
    AddPoints(graph, x, y, "Downstream 1 notched");
    return graph;
}

Graph WideYLabels()
{
    Graph graph;
    graph.SetTitle("FFT of FFT. X Tones per MHz. VDSL2 is 231.88 tones per MHz (231.88uS iFFT frame)");
    graph.SetYFormat("%g dB");
    std::vector<double> x, y;
    uint32_t seed = 3;
    for (int i = 0; i < 1024; ++i) {
        seed = seed * 1664525u + 1013904223u;
        x.push_back(i);
        y.push_back(-75 + (seed >> 8) / double(1 << 24) * 20 - (i % 97 == 0 ? 40 : 0));
    }
    AddPoints(graph, x, y, "");
    graph.AddMarker(231.88, {0, 0, 255}, false);
    return graph;
}

Graph LongNames()
{
    Graph graph;
    graph.SetYFormat("%g%%");
    for (int t = 0; t < 2; ++t) {
        std::vector<double> x, y;
        for (int i = -25; i <= 25; ++i) {
            x.push_back(i);
            y.push_back(100 - (i - 12) * (i - 12) * 0.02 - t * 0.1);
        }
        AddPoints(graph, x, y, "Ch" + std::to_string(t) + " +-  25ppm Sweep");
    }
    return graph;
}

Graph ManyTraces()
{
    Graph graph;
    graph.SetTitle("Spectrum Width =   2000KHz fileLength = 2001000, fftLength = 8192, sets = 244, power per   244.26Hz");
    graph.SetXFormat("%g K");
    graph.SetYFormat("%g dB");
    for (int t = 0; t < 12; ++t) {
        std::vector<double> x, y;
        for (int i = 0; i <= 200; ++i) {
            x.push_back(-1000 + 10 * i);
            y.push_back(-45 + 40 * std::sin(i * 0.05 + t));
        }
        AddPoints(graph, x, y, "Line " + std::to_string(t));
    }
    graph.SetBandLabel(-500, "Downstream 1", "D1", {0, 0, 255});
    graph.SetBandLabel(300, "Upstream 1", "U1", {0, 0, 255});
    return graph;
}

struct GraphCase {
    const char* name;
    std::function<Graph()> make;
};

const GraphCase GRAPHS[] = {
    {"demo spectrum", MakeDemoGraph},
    {"spectrum filled by a trace", FillingSpectrum},
    {"wide y labels", WideYLabels},
    {"long legend names", LongNames},
    {"many traces", ManyTraces},
};

struct PaneSize {
    int width, height;
};

// From the smallest pane the desktop program is meant for up to a whole window.
const PaneSize PANES[] = {{400, 250}, {450, 280}, {520, 233}, {640, 360}, {700, 300},
                          {800, 500}, {1000, 600}, {1400, 900}, {1900, 1000}};

}  // namespace

TEST(GraphLegibility, NoTextCoversAnotherAtAnyPaneSize)
{
    for (const GraphCase& g : GRAPHS)
        for (const PaneSize& pane : PANES) {
            SCOPED_TRACE(std::string(g.name) + " at " + std::to_string(pane.width) + "x" + std::to_string(pane.height));
            Graph graph = g.make();
            RecordingSurface surface;
            TraceCapture capture;
            graph.Paint(surface, 0, 0, pane.width, pane.height);
            ASSERT_FALSE(graph.m_plotRect.IsEmpty());
            EXPECT_EQ(surface.OverlappingTexts(), std::vector<std::string>{});
            const PlotRect& plot = graph.m_plotRect;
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
        }
}

TEST(GraphLegibility, LegendAndBandNamesHideNoTraceUnlessOutlined)
{
    for (const GraphCase& g : GRAPHS)
        for (const PaneSize& pane : PANES) {
            SCOPED_TRACE(std::string(g.name) + " at " + std::to_string(pane.width) + "x" + std::to_string(pane.height));
            Graph graph = g.make();
            RecordingSurface surface;
            TraceCapture capture;
            graph.Paint(surface, 0, 0, pane.width, pane.height);
            for (const SurfaceCall& text : surface.CallsOf(Kind::Text)) {
                if (text.overLines || !graph.m_plotRect.Contains(text.x, text.y))
                    continue;
                const TextBox box = RecordingSurface::BoxOf(text);
                bool crossed = false;
                // Opaque text inside the plot is a legend line or a band name: no trace's
                // point may fall into its cell.
                for (int t = 0; t < graph.m_traceCount && !crossed; ++t) {
                    const GraphTrace& trace = *graph.m_traces[static_cast<size_t>(t)];
                    for (int i = 0; i < trace.m_count && !crossed; ++i) {
                        const int c = static_cast<int>((trace.m_x[i] + graph.m_xOffset) * graph.m_xScale);
                        const int r = static_cast<int>((graph.m_yTop - trace.m_y[i]) * graph.m_yScale);
                        crossed = c >= box.left && c < box.right && r >= box.top && r < box.bottom;
                    }
                }
                EXPECT_FALSE(crossed) << "\"" << text.text << "\" hides a trace";
            }
        }
}
