// The screen's layered paint (a kept frame, the data over it) against a whole paint, pixel
// for pixel, and when the kept frame is drawn again.
#include "DemoGraph.h"
#include "LegibilityCases.h"
#include "graphs/GraphPainter.h"
#include "graphs/qt/GraphImage.h"
#include "graphs/qt/GraphLayers.h"
#include "graphs/qt/QtSurface.h"
#include "platform/Trace.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace {

class GraphLayersTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(EnsureGuiApplication()); }

    TraceCapture m_capture;  // the painter's console lines
};

QPixmap WhitePixmap(int width, int height, qreal ratio)
{
    QPixmap picture(QSize(width, height) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::white);
    return picture;
}

// The whole graph at once, as before the screen kept frames.
QImage WholePaint(const Graph& graph, int width, int height, qreal ratio, PaintedLayout* layout)
{
    QPixmap picture = WhitePixmap(width, height, ratio);
    {
        QPainter painter(&picture);
        QtSurface surface(painter);
        *layout = PaintGraph(graph, surface, 0, 0, width, height);
    }
    return picture.toImage();
}

QImage LayeredPaint(GraphLayers& layers, const Graph& graph, int width, int height, qreal ratio, PaintedLayout* layout)
{
    QPixmap picture = WhitePixmap(width, height, ratio);
    *layout = layers.Paint(graph, picture, 0, 0, width, height);
    return picture.toImage();
}

// A spectrum moved along x, as a drag moves it: new tick labels, so a new frame.
Graph ShiftedDemoGraph()
{
    Graph graph;
    graph.SetTitle("Spectrum of demo.wav, 2048 bins");
    graph.SetXFormat("%g M");
    graph.SetYFormat("%g dB");
    std::vector<double> x(DEMO_POINTS), level(DEMO_POINTS);
    uint32_t seed = 11;
    for (int i = 0; i < DEMO_POINTS; ++i) {
        x[static_cast<size_t>(i)] = 3 + DEMO_MAX_MHZ * i / (DEMO_POINTS - 1);
        level[static_cast<size_t>(i)] = DemoLevelDb(x[static_cast<size_t>(i)], seed);
    }
    AddPoints(graph, x, level, "level");
    graph.SetBandLabel(8.5, "D2", "2", {0, 0, 128});
    graph.AddMarker(10, {255, 0, 255}, false);
    return graph;
}

}  // namespace

TEST_F(GraphLayersTest, LayeredPaintEqualsWholePaintPixelForPixel)
{
    struct Size {
        int width, height;
        qreal ratio;
    };
    const Size sizes[] = {{400, 250, 1.0}, {700, 300, 1.0}, {1400, 900, 1.0}, {520, 233, 2.0}, {640, 360, 1.25}};
    for (const GraphCase& g : GRAPHS)
        for (const Size& size : sizes) {
            SCOPED_TRACE(std::string(g.name) + " at " + std::to_string(size.width) + "x" +
                         std::to_string(size.height) + " ratio " + std::to_string(size.ratio));
            const Graph graph = g.make();
            PaintedLayout whole, first, second;
            const QImage expected = WholePaint(graph, size.width, size.height, size.ratio, &whole);
            GraphLayers layers;
            // The first paint draws the frame, the second reuses it.
            EXPECT_EQ(LayeredPaint(layers, graph, size.width, size.height, size.ratio, &first), expected);
            EXPECT_EQ(LayeredPaint(layers, graph, size.width, size.height, size.ratio, &second), expected);
            EXPECT_EQ(layers.FramesDrawn(), 1);
            EXPECT_FALSE(whole.plot.IsEmpty());
            EXPECT_EQ(first, whole);
            EXPECT_EQ(second, whole);
        }
}

TEST_F(GraphLayersTest, FrameIsDrawnAgainWhenWhatItShowsChanges)
{
    GraphLayers layers;
    PaintedLayout layout, whole;
    const Graph demo = MakeDemoGraph();
    LayeredPaint(layers, demo, 640, 360, 1.0, &layout);
    ASSERT_EQ(layers.FramesDrawn(), 1);

    // The same frame for another graph of the same axes and title: a new marker only.
    Graph marked = MakeDemoGraph();
    marked.AddMarker(4, {0, 200, 0}, false);
    EXPECT_EQ(LayeredPaint(layers, marked, 640, 360, 1.0, &layout), WholePaint(marked, 640, 360, 1.0, &whole));
    EXPECT_EQ(layers.FramesDrawn(), 1);

    struct Change {
        const char* what;
        std::function<Graph()> make;
        int width, height;
        qreal ratio;
    };
    const Change changes[] = {
        {"another title", [] { Graph g = MakeDemoGraph(); g.SetTitle("Another title"); return g; }, 640, 360, 1.0},
        {"other tick formats", [] { Graph g = MakeDemoGraph(); g.SetYFormat("%g dBm"); return g; }, 640, 360, 1.0},
        {"moved along x", ShiftedDemoGraph, 640, 360, 1.0},
        {"resized", MakeDemoGraph, 700, 360, 1.0},
        {"another pixel ratio", MakeDemoGraph, 700, 360, 2.0},
        {"a legend too long for the plot", LongNames, 700, 360, 2.0},
    };
    int frames = layers.FramesDrawn();
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const Graph graph = change.make();
        EXPECT_EQ(LayeredPaint(layers, graph, change.width, change.height, change.ratio, &layout),
                  WholePaint(graph, change.width, change.height, change.ratio, &whole));
        EXPECT_EQ(layers.FramesDrawn(), ++frames);
        EXPECT_EQ(layout, whole);
    }

    // Asked to forget it (the fonts changed), the next paint draws the frame again.
    const Graph graph = LongNames();
    layers.Invalidate();
    EXPECT_EQ(LayeredPaint(layers, graph, 700, 360, 2.0, &layout), WholePaint(graph, 700, 360, 2.0, &whole));
    EXPECT_EQ(layers.FramesDrawn(), ++frames);
}

TEST_F(GraphLayersTest, NothingToPaintLeavesThePictureWhiteAndNoLayout)
{
    GraphLayers layers;
    PaintedLayout layout;
    const Graph empty;
    const QImage white = WhitePixmap(300, 200, 1.0).toImage();
    EXPECT_EQ(LayeredPaint(layers, empty, 300, 200, 1.0, &layout), white);
    EXPECT_EQ(layout, PaintedLayout{});
    const Graph demo = MakeDemoGraph();
    EXPECT_EQ(LayeredPaint(layers, demo, 8, 8, 1.0, &layout), WholePaint(demo, 8, 8, 1.0, &layout));
    EXPECT_EQ(layout, PaintedLayout{});
    EXPECT_EQ(layers.FramesDrawn(), 0);
    // Painted whole on request, as for a comparison of timings, and the same.
    layers.SetKeepFrame(false);
    PaintedLayout whole;
    EXPECT_EQ(LayeredPaint(layers, demo, 640, 360, 1.0, &layout), WholePaint(demo, 640, 360, 1.0, &whole));
    EXPECT_EQ(layout, whole);
    EXPECT_EQ(layers.FramesDrawn(), 0);
}
