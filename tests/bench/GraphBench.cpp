// Painting a full graph: four traces of 8192 points each, as a spectrum pane shows them; and
// the repaint of the five panes of a desktop window while a drag pans the spectrum.
#include "document/QuorvaneDoc.h"
#include "document/Workspace.h"
#include "graphs/Graph.h"
#include "graphs/GraphPainter.h"
#include "graphs/Surface.h"
#include "platform/Trace.h"
#include "spectral/ChannelSpectra.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>

#ifdef QUORVANE_HAVE_RENDER
#include "graphs/qt/GraphImage.h"
#include "graphs/qt/GraphLayers.h"
#include "graphs/qt/QtSurface.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <array>
#endif

namespace {

constexpr int BENCH_TRACES = 4;
constexpr int BENCH_POINTS = 8192;
constexpr int PANE_WIDTH = 800;
constexpr int PANE_HEIGHT = 500;

// Noisy spectra in dB, each trace offset from the last, so the run reduction meets the
// column-crowded shape it meets in practice.
Graph MakeBenchGraph()
{
    Graph graph;
    graph.SetTitle("Bench spectrum");
    graph.SetYFormat("%g dB");
    uint32_t seed = 7;
    for (int t = 0; t < BENCH_TRACES; ++t) {
        auto x = std::make_unique<double[]>(BENCH_POINTS);
        auto y = std::make_unique<double[]>(BENCH_POINTS);
        for (int i = 0; i < BENCH_POINTS; ++i) {
            seed = seed * 1664525u + 1013904223u;
            x[i] = 30e6 * i / BENCH_POINTS;
            y[i] = -100 + 20 * std::sin(i * 0.003) - 10 * t + (seed >> 8) / double(1 << 24) * 6;
        }
        graph.AddTrace(BENCH_POINTS, std::move(x), std::move(y), "trace " + std::to_string(t));
    }
    graph.SetBandLabel(3.75e6, "D1", "1", {128, 128, 128});
    graph.SetBandLabel(5.2e6, "U1", "2", {128, 128, 128});
    graph.AddMarker(10e6, {255, 0, 255}, false);
    return graph;
}

// Draws nothing; counts the calls so the benchmark can report them.
class CountingSurface : public Surface {
public:
    Rgb SelectPen(Rgb colour) override
    {
        ++m_pens;
        return colour;
    }
    SurfaceFont SelectFont(const SurfaceFont& font) override { return font; }
    void SetTextColour(Rgb) override {}
    TextExtent GetTextExtent(const std::string& text) override { return {static_cast<int>(text.size()) * 8, 16}; }
    void TextOut(int, int, const std::string&) override { ++m_texts; }
    void MoveTo(int, int) override { ++m_moves; }
    void LineTo(int, int) override { ++m_lines; }

    int64_t m_pens = 0, m_texts = 0, m_moves = 0, m_lines = 0;
};

// The painter prints a line on every paint; keep the benchmark's output readable.
class SilentTrace {
public:
    SilentTrace() : m_previous(SetTraceSink([](std::string_view) {}, false)) {}
    ~SilentTrace() { SetTraceSink(std::move(m_previous), true); }
    SilentTrace(const SilentTrace&) = delete;
    SilentTrace& operator=(const SilentTrace&) = delete;

private:
    TraceSink m_previous;
};

void PaintGraphCountingSurface(benchmark::State& state)
{
    Graph graph = MakeBenchGraph();
    SilentTrace silent;
    CountingSurface surface;
    for (auto _ : state)
        PaintGraph(graph, surface, 0, 0, PANE_WIDTH, PANE_HEIGHT);
    const double paints = static_cast<double>(state.iterations());
    state.counters["lines"] = static_cast<double>(surface.m_lines) / paints;
    state.counters["moves"] = static_cast<double>(surface.m_moves) / paints;
    state.counters["pens"] = static_cast<double>(surface.m_pens) / paints;
    state.SetItemsProcessed(state.iterations() * BENCH_TRACES * BENCH_POINTS);
}
BENCHMARK(PaintGraphCountingSurface)->Unit(benchmark::kMicrosecond);

#ifdef QUORVANE_HAVE_RENDER
void PaintGraphQImage(benchmark::State& state)
{
    if (!EnsureGuiApplication()) {
        state.SkipWithError("no QGuiApplication");
        return;
    }
    Graph graph = MakeBenchGraph();
    SilentTrace silent;
    QImage image(PANE_WIDTH, PANE_HEIGHT, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        QtSurface surface(painter);
        PaintGraph(graph, surface, 0, 0, PANE_WIDTH, PANE_HEIGHT);
    }
    state.SetItemsProcessed(state.iterations() * BENCH_TRACES * BENCH_POINTS);
}
BENCHMARK(PaintGraphQImage)->Unit(benchmark::kMicrosecond);

// The five graphs of a synthetic recording (spectrum, suppressed spectrum, sweep,
// cyclic-extension fold, I/Q rotate) in the panes of a 1400 x 900 main window as the desktop
// program lays it out on a first start (Results pane beside, Console below): three rows of
// two panes, the last graph across both columns.
struct WindowPane {
    int slot, width, height;
};
constexpr std::array<WindowPane, 5> WINDOW_PANES = {{
    {0, 515, 212}, {1, 515, 212}, {2, 515, 212}, {3, 515, 212}, {4, 1030, 212}}};

// Each step of the drag rebuilds both spectrum graphs (not timed) and repaints every pane, as
// the document's repaint of all views does: a fresh white picture per pane, painted through
// that pane's layers. keepFrame 0 paints every graph whole, as before the frames were kept.
void RepaintFivePanesDuringDrag(benchmark::State& state)
{
    if (!EnsureGuiApplication()) {
        state.SkipWithError("no QGuiApplication");
        return;
    }
    SilentTrace silent;
    CQuorvaneDoc doc;
    const CgenParams gen;
    Workspace workspace;
    workspace.m_viewDefaults.m_showIqRotate = true;
    if (!doc.GenerateRecording(gen, workspace)) {
        state.SkipWithError("no synthetic recording");
        return;
    }
    doc.RunAnalysis(gen.m_peakSignal);
    if (doc.SlotCount() < static_cast<int>(WINDOW_PANES.size()) || !doc.Analysis().m_spectra) {
        state.SkipWithError("fewer graphs than panes");
        return;
    }
    doc.ZoomSpectrum(3);  // narrower than the band, so that a drag moves it
    const double centre = doc.ViewParams().m_spectrumCentre;
    const double step = doc.ViewParams().m_spectrumWidth * 1000 / doc.Analysis().m_spectra->m_displayUnit / 50;
    std::array<GraphLayers, WINDOW_PANES.size()> layers;
    for (GraphLayers& pane : layers)
        pane.SetKeepFrame(state.range(0) != 0);
    int64_t move = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Back and forth by a fiftieth of the view, a pointer's few pixels.
        doc.DragSpectrum(centre, static_cast<double>(move++ % 8 - 4) * step);
        state.ResumeTiming();
        for (size_t i = 0; i < WINDOW_PANES.size(); ++i) {
            const WindowPane& pane = WINDOW_PANES[i];
            QPixmap picture(pane.width, pane.height);
            picture.fill(Qt::white);
            const PaintedLayout painted =
                layers[i].Paint(*doc.GraphIn(pane.slot), picture, 0, 0, pane.width, pane.height);
            benchmark::DoNotOptimize(painted);
        }
    }
    // Frames drawn per repaint, pane by pane: the spectra's change with the view.
    const double repaints = static_cast<double>(state.iterations());
    for (size_t i = 0; i < WINDOW_PANES.size(); ++i)
        state.counters["frames" + std::to_string(i)] = layers[i].FramesDrawn() / repaints;
}
BENCHMARK(RepaintFivePanesDuringDrag)->ArgName("keepFrame")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
