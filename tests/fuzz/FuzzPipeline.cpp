// The whole analysis on small fuzzed recordings: any 16-bit samples (at most a few
// thousand frames), any sample rate and centre frequency a file can state, and analysis
// and view values anywhere a dialog lets them be (the unranged ones anywhere at all).
// Runs the pipeline, rebuilds the graphs as the view commands and the mouse do, and paints
// them; no value that is not finite may show in a graph, a result or a console line.
#include "FuzzCases.h"
#include "FuzzInput.h"
#include "PipelineCase.h"

#include "document/QuorvaneDoc.h"
#include "document/SharedState.h"
#include "graphs/Graph.h"
#include "graphs/Surface.h"
#include "platform/DialogHost.h"
#include "platform/Trace.h"
#include "symbol/SymbolAnalysis.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

namespace {

// The first thing found wrong in one case.
struct Verdict {
    std::string m_failure;

    void Fail(const std::string& what, int slot = -1)
    {
        if (m_failure.empty())
            m_failure = slot >= 0 ? what + " (graph slot " + std::to_string(slot) + ")" : what;
    }
};

void CheckGraph(const Graph& graph, int slot, Verdict& verdict)
{
    if (!std::isfinite(graph.m_xMin) || !std::isfinite(graph.m_xMax) || !std::isfinite(graph.m_yMin) ||
        !std::isfinite(graph.m_yMax))
        verdict.Fail("a bound is not finite", slot);
    for (int t = 0; t < graph.m_traceCount; ++t) {
        const GraphTrace& trace = *graph.m_traces[static_cast<size_t>(t)];
        for (int i = 0; i < trace.m_count; ++i)
            if (!std::isfinite(trace.m_x[i]) || !std::isfinite(trace.m_y[i]))
                verdict.Fail("a point of \"" + trace.m_name + "\" is not finite", slot);
    }
    for (int m = 0; m < graph.m_markerCount; ++m)
        if (!std::isfinite(graph.m_markerX[static_cast<size_t>(m)]))
            verdict.Fail("a marker is not finite", slot);
    for (const auto& entry : graph.m_bandLabels)
        if (!std::isfinite(entry.first))
            verdict.Fail("a band edge is not finite", slot);
}

void CheckResults(const SymbolResults& r, Verdict& verdict)
{
    for (const std::optional<double>& figure : {r.m_rmsAtPeak, r.m_rmsAll, r.m_rmsRatio, r.m_sharePercent,
                                                r.m_relativePercent, r.m_ratioDb, r.m_ppm, r.m_realign,
                                                r.m_loRotation})
        if (figure && !std::isfinite(*figure))
            verdict.Fail("a symbol result is not finite");
}

// A surface that draws nothing and measures text as the recording surface of the tests does.
class NullSurface : public Surface {
public:
    Rgb SelectPen(Rgb colour) override { return std::exchange(m_pen, colour); }
    SurfaceFont SelectFont(const SurfaceFont& font) override { return std::exchange(m_font, font); }
    void SetTextColour(Rgb) override {}
    TextExtent GetTextExtent(const std::string& text) override
    {
        const int height = m_font.height > 0 ? m_font.height : 16;
        return {static_cast<int>(text.size()) * (height / 2 + 1), height};
    }
    void TextOut(int, int, const std::string&) override {}
    void MoveTo(int, int) override {}
    void LineTo(int, int) override {}

private:
    Rgb m_pen;
    SurfaceFont m_font;
};

void CheckAndPaintGraphs(CQuorvaneDoc& doc, const PipelineCase& c, Verdict& verdict)
{
    NullSurface surface;
    for (int slot = 0; slot < GRAPH_SLOTS; ++slot) {
        Graph* graph = doc.m_graphs[static_cast<size_t>(slot)].get();
        if (!graph)
            continue;
        CheckGraph(*graph, slot, verdict);
        graph->Paint(surface, 0, 0, c.PaintWidth(), c.PaintHeight());
    }
    if (doc.m_symbolAnalysis)
        CheckResults(doc.m_symbolAnalysis->m_results, verdict);
}

// printf writes a value that is not finite as "nan" or "inf", alone or signed. The one
// line allowed to show one is the refusal that names the unusable symbol width itself.
bool HoldsNotFinite(std::string_view text)
{
    if (text.starts_with("Symbol analysis skipped: "))
        return false;
    for (std::string_view word : {"nan", "inf"}) {
        for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
            const bool before = at > 0 && std::isalpha(static_cast<unsigned char>(text[at - 1]));
            const size_t end = at + word.size();
            const bool after = end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]));
            if (!before && !after)
                return true;
        }
    }
    return false;
}

// Watches every console line of a case (and echoes them when FUZZ_ECHO_CONSOLE is set).
class ConsoleWatch {
public:
    explicit ConsoleWatch(Verdict& verdict)
        : m_previous(SetTraceSink(
              [&verdict](std::string_view text) {
                  if (HoldsNotFinite(text))
                      verdict.Fail("a console line shows a value that is not finite: " + std::string(text));
              },
              std::getenv("FUZZ_ECHO_CONSOLE") != nullptr))
    {
    }
    ~ConsoleWatch() { SetTraceSink(m_previous, true); }
    ConsoleWatch(const ConsoleWatch&) = delete;
    ConsoleWatch& operator=(const ConsoleWatch&) = delete;

private:
    TraceSink m_previous;
};

// Answers "View Params" with the second view block of the case.
class ViewHost : public DialogHost {
public:
    explicit ViewHost(const PipelineCase& c) : m_case(c) {}
    DialogResult ShowModal(CanalysisParams&) override { return DialogResult::Cancel; }
    DialogResult ShowModal(CviewParams& params) override
    {
        m_case.ApplyView(params, 1);
        return DialogResult::Ok;
    }
    DialogResult ShowModal(CgenParams&) override { return DialogResult::Cancel; }
    DialogResult ShowModal(CompareParams&) override { return DialogResult::Cancel; }

private:
    const PipelineCase& m_case;
};

} // namespace

std::string RunPipelineCase(const uint8_t* data, size_t size)
{
    Verdict verdict;
    ConsoleWatch watch(verdict);
    ApplicationState application;
    FuzzInput input(data, size);
    const PipelineCase c = PipelineCase::Read(input);

    CQuorvaneDoc doc;
    if (!c.Fill(doc, input))
        return {};
    doc.RunAnalysis(c.Peak());
    CheckAndPaintGraphs(doc, c, verdict);

    // Clicks, drags and wheel turns on the painted graphs, each followed by a repaint.
    for (int e = 0; e < PipelineCase::MOUSE_EVENTS; ++e) {
        c.SendMouse(doc, e);
        CheckAndPaintGraphs(doc, c, verdict);
    }

    ViewHost host(c);
    doc.OnViewParams(host);
    CheckAndPaintGraphs(doc, c, verdict);
    return verdict.m_failure;
}
