/*
 * Scans a document for values that are not finite: the bounds, trace points, markers and band
 * edges of each graph slot, then the symbol figures that are present, and reports the first fault
 * with its slot. PaintGraphs paints each occupied slot onto a surface that draws nothing, so
 * painting code runs without a window, and it returns each slot's layout. ShowsNotFinite looks for
 * "nan" or "inf" as a whole word. ConsoleWatch installs a trace sink that records all console text
 * and keeps the first line that shows such a word and starts with no exempt prefix; it puts the
 * previous sink back when destroyed.
 */
#include "DocumentChecks.h"

#include "document/QuorvaneDoc.h"
#include "graphs/Graph.h"
#include "graphs/GraphPainter.h"
#include "graphs/Surface.h"
#include "symbol/SymbolOutcome.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

namespace {

std::string NotFiniteInGraph(const Graph& graph)
{
    if (!std::isfinite(graph.m_xMin) || !std::isfinite(graph.m_xMax) || !std::isfinite(graph.m_yMin) ||
        !std::isfinite(graph.m_yMax))
        return "a bound is not finite";
    // Only the first m_traceCount traces, and the first m_count points of each, are read.
    for (int t = 0; t < graph.m_traceCount; ++t) {
        const GraphTrace& trace = *graph.m_traces[static_cast<size_t>(t)];
        for (int i = 0; i < trace.m_count; ++i)
            if (!std::isfinite(trace.m_x[i]) || !std::isfinite(trace.m_y[i]))
                return "a point of \"" + trace.m_name + "\" is not finite";
    }
    for (int m = 0; m < graph.m_markerCount; ++m)
        if (!std::isfinite(graph.m_markerX[static_cast<size_t>(m)]))
            return "a marker is not finite";
    for (const auto& entry : graph.m_bandLabels)
        if (!std::isfinite(entry.first))
            return "a band edge is not finite";
    return {};
}

// A surface that draws nothing and measures text as the recording surface of the tests does.
class NullSurface : public Surface {
public:
    // std::exchange hands back the previous pen, so a caller can select it again afterwards.
    Rgb SelectPen(Rgb colour) override { return std::exchange(m_pen, colour); }
    SurfaceFont SelectFont(const SurfaceFont& font) override { return std::exchange(m_font, font); }
    void SetTextColour(Rgb) override {}
    TextExtent GetTextExtent(const std::string& text) override
    {
        // A font height of 0 or less counts as 16, and each character is half the height plus one
        // wide, so "nan" at height 16 measures 27 by 16.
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

} // namespace

std::string NotFiniteInDocument(const CQuorvaneDoc& doc)
{
    for (int slot = 0; slot < GRAPH_SLOTS; ++slot) {
        const Graph* graph = doc.Slots().m_graphs[static_cast<size_t>(slot)].get();
        if (!graph)
            continue;
        const std::string fault = NotFiniteInGraph(*graph);
        if (!fault.empty())
            return fault + " (graph slot " + std::to_string(slot) + ")";
    }
    if (doc.Analysis().m_symbolOutcome) {
        const SymbolResults& r = doc.Analysis().m_symbolOutcome->m_figures;
        // An absent figure is passed over; only a present one that is not finite is a fault.
        for (const std::optional<double>& figure : {r.m_rmsAtPeak, r.m_rmsAll, r.m_rmsRatio, r.m_sharePercent,
                                                    r.m_relativePercent, r.m_ratioDb, r.m_ppm, r.m_realign,
                                                    r.m_loRotation})
            if (figure && !std::isfinite(*figure))
                return "a symbol result is not finite";
    }
    return {};
}

PaintedLayouts PaintGraphs(const CQuorvaneDoc& doc, int width, int height)
{
    NullSurface surface;
    PaintedLayouts layouts{};
    // Bounded by both the document's slot count and the ten layouts; an empty slot keeps a default
    // layout.
    for (size_t slot = 0; slot < doc.Slots().m_graphs.size() && slot < layouts.size(); ++slot)
        if (const Graph* graph = doc.Slots().m_graphs[slot].get())
            layouts[slot] = PaintGraph(*graph, surface, 0, 0, width, height);
    return layouts;
}

bool ShowsNotFinite(std::string_view text)
{
    for (std::string_view word : {"nan", "inf"}) {
        for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
            // A match counts only with no letter on either side, so "banana" or "info" do not
            // count while "-inf" or "nan," do; after a rejected match the search resumes one
            // character on.
            const bool before = at > 0 && std::isalpha(static_cast<unsigned char>(text[at - 1]));
            const size_t end = at + word.size();
            const bool after = end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]));
            if (!before && !after)
                return true;
        }
    }
    return false;
}

ConsoleWatch::ConsoleWatch(std::initializer_list<std::string_view> exempt) : m_exempt(exempt)
{
    // The sink captures this, which is why the destructor must put the previous sink back before
    // the members go; echoing depends only on whether FUZZ_ECHO_CONSOLE is set.
    m_previous = SetTraceSink(
        [this](std::string_view text) {
            m_text.append(text);
            // Every line is appended to m_text; once a line has offended, later lines are only
            // appended, so Offending stays the first.
            if (!m_offending.empty() || !ShowsNotFinite(text))
                return;
            for (std::string_view prefix : m_exempt)
                if (text.starts_with(prefix))
                    return;
            m_offending = text;
        },
        std::getenv("FUZZ_ECHO_CONSOLE") != nullptr);
}

ConsoleWatch::~ConsoleWatch()
{
    SetTraceSink(std::move(m_previous), true);
}
