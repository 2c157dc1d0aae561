#include "graphs/GraphPainter.h"

#include "graphs/Graph.h"
#include "graphs/GraphLegend.h"
#include "graphs/PaintLayout.h"
#include "graphs/Surface.h"
#include "graphs/TextBox.h"
#include "graphs/TraceCover.h"
#include "graphs/TracePainter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr Rgb GRID_COLOUR = {160, 160, 160};
constexpr Rgb BLACK = {0, 0, 0};

// One paint of one graph, in the order of the layers: grid and labels, title, shaded spans,
// markers, band boundaries, the traces, then the legend, the note and the band names on top. Every text is placed
// where no text stands yet, and the legend and band names where they hide no trace if they
// can.
class GraphPaint {
public:
    GraphPaint(Surface& surface, const Graph& graph, const PaintLayout& layout, const TraceCover& cover,
               PlacedTexts texts = {})
        : m_surface(surface), m_graph(graph), m_layout(layout), m_cover(cover), m_h(layout.fontHeight),
          m_fontA(LabelFont(layout, false)), m_fontB(LabelFont(layout, true)), m_texts(std::move(texts))
    {
    }

    // The surface's pen and font are put back by End.
    void Begin()
    {
        m_surface.SetTextColour(BLACK);
        m_previousPen = m_surface.SelectPen(GRID_COLOUR);
        m_previousFont = m_surface.SelectFont(m_fontA);
    }

    // Begin on a fresh surface, for the data over a frame drawn elsewhere: the surface is
    // left as the frame leaves it, so that the data draws as it would after the frame.
    void BeginAfterFrame()
    {
        m_surface.SetTextColour(BLACK);
        m_previousPen = m_surface.SelectPen(GRID_COLOUR);
        m_previousFont = m_surface.SelectFont(m_fontB);
    }

    void End()
    {
        m_surface.SelectPen(m_previousPen);
        m_surface.SelectFont(m_previousFont);
    }

    // The grid with its tick labels, and the title: everything outside the inner plot.
    void DrawFrame()
    {
        int topRow = 0;
        DrawYGrid(topRow);
        DrawTitle(topRow - m_layout.legendStrip);
        DrawXGrid();
        DrawAxisTitles();
    }

    void DrawData(const std::vector<LegendEntry>& legend, const LegendPlace& place)
    {
        DrawShadedSpans();
        DrawMarkers();
        DrawBandBoundaries();
        DrawTraces();
        DrawLegend(legend, place);
        DrawNote();
        DrawBandNames();
    }

    const PlacedTexts& Texts() const { return m_texts; }

private:
    int Width(const std::string& text) { return m_surface.GetTextExtent(text).width; }

    // Draws the text unless it would cover a text already drawn; true when drawn (an empty
    // text counts as drawn and covers nothing).
    bool PlaceText(int x, int y, const std::string& text, bool rotated = false, bool overLines = false)
    {
        if (text.empty())
            return true;
        const TextBox box = TextCell(x, y, m_surface.GetTextExtent(text), rotated);
        if (!m_texts.IsFree(box))
            return false;
        if (overLines)
            m_surface.TextOutOverLines(x, y, text);
        else
            m_surface.TextOut(x, y, text);
        m_texts.Add(box);
        return true;
    }

    void Line(int x0, int y0, int x1, int y1)
    {
        m_surface.MoveTo(x0, y0);
        m_surface.LineTo(x1, y1);
    }

    // Each label just above its grid line, in the margin left of the plot.
    void DrawYGrid(int& topRow)
    {
        const PaintLayout& l = m_layout;
        bool first = true;
        ForEachYTick(m_graph, l, [&](double, int r, const std::string& label) {
            if (first)
                topRow = r;
            first = false;
            PlaceText(l.plotLeft + l.yTitleBand, r - m_h, label);
            Line(l.plotLeft, r, l.plotRight, r);
        });
    }

    // The largest height up to maxHeight at which text is at most width pixels wide; 0 when
    // not even one pixel will do.
    int FitHeight(const std::string& text, int width, int maxHeight)
    {
        int height = maxHeight;
        for (int tries = 0; height >= 1 && tries < 64; ++tries) {
            m_surface.SelectFont(SurfaceFont{"Arial", height, false});
            const int w = Width(text);
            if (w <= width)
                return height;
            // Text width grows about in step with the font height.
            height = std::min(height - 1, static_cast<int>(int64_t{height} * width / std::max(w, 1)));
        }
        return 0;
    }

    // Centred right of the widest y label, on the row above the top grid line (and above the
    // legend strip, if any). A title too wide for that space is set in a smaller font, on two
    // lines when that lets the font stay larger; it is left out when no font fits.
    void DrawTitle(int bottom)
    {
        const std::string& title = m_graph.m_title;
        if (title.empty())
            return;
        const int left = m_layout.plotLeft + m_layout.yLabelWidth;
        const int avail = m_layout.plotRight - left;
        if (avail < 1)
            return;
        const int oneLine = FitHeight(title, avail, m_h);
        const size_t split = SplitPoint(title);
        int twoLines = 0;
        if (oneLine < m_h && split != std::string::npos) {
            const int room = std::min(m_h, (bottom - m_layout.plotTop) / 2);
            twoLines = std::min(FitHeight(title.substr(0, split), avail, room),
                                FitHeight(title.substr(split + 1), avail, room));
        }
        if (twoLines > oneLine) {
            m_surface.SelectFont(SurfaceFont{"Arial", twoLines, false});
            for (const auto& [line, y] : {std::pair{title.substr(0, split), bottom - 2 * twoLines},
                                          std::pair{title.substr(split + 1), bottom - twoLines}})
                PlaceText(left + (avail - Width(line)) / 2, y, line);
        } else if (oneLine > 0) {
            m_surface.SelectFont(SurfaceFont{"Arial", oneLine, false});
            PlaceText(left + (avail - Width(title)) / 2, bottom - m_h, title);
        }
        m_surface.SelectFont(m_fontA);
    }

    // The space nearest the middle of the text, or npos.
    static size_t SplitPoint(const std::string& text)
    {
        size_t best = std::string::npos;
        const size_t middle = text.size() / 2;
        for (size_t i = text.find(' '); i != std::string::npos; i = text.find(' ', i + 1)) {
            const auto distance = [middle](size_t at) { return at > middle ? at - middle : middle - at; };
            if (i > 0 && i + 1 < text.size() && (best == std::string::npos || distance(i) < distance(best)))
                best = i;
        }
        return best;
    }

    // Rotated labels reading up just left of their grid line; a label that would cover one
    // already drawn is left out.
    void DrawXGrid()
    {
        const PaintLayout& l = m_layout;
        m_surface.SelectFont(m_fontB);
        ForEachXTick(m_graph, l, [&](double, int c, const std::string& label) {
            PlaceText(c - m_h, l.plotBottom - 5 - l.xTitleBand, label, true);
            Line(c, l.innerTop, c, l.plotBottom - l.xTitleBand);
        });
    }

    // The title, or where it is longer than the room along its axis its unit alone, or
    // nothing rather than run past the plot.
    std::string FittingTitle(const AxisTitle& title, int room)
    {
        for (const std::string& text : {title.Text(), title.m_unit})
            if (!text.empty() && Width(text) <= room)
                return text;
        return {};
    }

    // The x title centred below the inner plot in the bottom band, the y title reading up
    // along the left edge, centred on the inner plot.
    void DrawAxisTitles()
    {
        const PaintLayout& l = m_layout;
        m_surface.SelectFont(m_fontA);
        const std::string x = FittingTitle(m_graph.m_xTitle, l.plotRight - l.plotLeft);
        if (l.xTitleBand > 0 && !x.empty()) {
            const int centre = std::clamp(l.axisLeft + (l.innerW - Width(x)) / 2, l.plotLeft, l.plotRight - Width(x));
            PlaceText(centre, l.plotBottom - m_h, x);
        }
        m_surface.SelectFont(m_fontB);
        const std::string y = FittingTitle(m_graph.m_yTitle, l.plotBottom - l.xTitleBand - l.plotTop);
        if (l.yTitleBand > 0 && !y.empty()) {
            const int bottom = std::clamp(l.innerTop + (l.innerH + Width(y)) / 2, l.plotTop + Width(y),
                                          l.plotBottom - l.xTitleBand);
            PlaceText(l.plotLeft, bottom, y, true);
        }
    }

    void DrawMarkers()
    {
        const PaintLayout& l = m_layout;
        for (int i = 0; i < std::clamp(m_graph.m_markerCount, 0, Graph::MAX_MARKERS); ++i) {
            const auto index = static_cast<size_t>(i);
            const double column = l.ColumnOf(m_graph.m_markerX[index]);
            if (std::isnan(column))
                continue;
            const int c = ToPixel(column);
            if (c < l.axisLeft || c > l.plotRight)
                continue;
            m_surface.SelectPen(m_graph.m_markerColour[index]);
            Line(c, m_graph.m_markerTickOnly[index] ? l.axisBottom : l.innerTop, c, l.plotBottom - l.xTitleBand);
            m_surface.SelectPen(GRID_COLOUR);
        }
    }

    // Over the inner plot's height, cut to its width; a span wholly outside it is left out.
    void DrawShadedSpans()
    {
        const PaintLayout& l = m_layout;
        for (const ShadedSpan& span : m_graph.m_shadedSpans) {
            const double left = l.ColumnOf(span.m_low);
            const double right = l.ColumnOf(span.m_high);
            if (!(right >= l.axisLeft) || !(left <= l.plotRight))
                continue;
            m_surface.ShadeRect(std::max(ToPixel(left), l.axisLeft), l.innerTop, std::min(ToPixel(right), l.plotRight),
                                l.axisBottom, span.m_colour);
        }
    }

    // In the top left corner of the inner plot, on the highest row where it hides no trace
    // and no text; where every row would hide a trace, outlined on the highest free of text.
    void DrawNote()
    {
        if (m_graph.m_note.empty())
            return;
        const PaintLayout& l = m_layout;
        m_surface.SelectFont(m_fontA);
        const int x = l.axisLeft + 4;
        // The short form where the whole note does not fit across the plot.
        const std::string* chosen = &m_graph.m_note;
        if (x + Width(*chosen) > l.plotRight)
            chosen = &m_graph.m_shortNote;
        const std::string& note = *chosen;
        const int width = Width(note);
        if (note.empty() || x + width > l.plotRight)
            return;
        const int bottom = l.axisBottom - m_h;
        const auto freeOfText = [&](int y) { return m_texts.IsFree(TextCell(x, y, {width, m_h}, false)); };
        m_surface.SetTextColour(BLACK);
        if (const int y = NearestRow(l.innerTop + 2, l.innerTop + 2, bottom, [&](int row) {
                return freeOfText(row) && m_cover.IsFree(TextCell(x, row, {width, m_h}, false));
            }); y != NO_ROW)
            PlaceText(x, y, note);
        else if (const int row = NearestRow(l.innerTop + 2, l.innerTop + 2, bottom, freeOfText); row != NO_ROW)
            PlaceText(x, row, note, false, true);
    }

    // Each band runs from the previous boundary (or the left edge of the plot) to its own.
    template <typename Visit>
    void ForEachBand(Visit visit)
    {
        const PaintLayout& l = m_layout;
        int prev = l.Col(0);
        for (const auto& [x, label] : m_graph.m_bandLabels) {
            const int c = l.Col(x);
            if (c >= l.axisLeft)
                visit(label, c, std::max(prev, l.axisLeft), std::min(c, l.plotRight));
            prev = c;
        }
    }

    void DrawBandBoundaries()
    {
        const PaintLayout& l = m_layout;
        ForEachBand([&](const BandLabel& label, int c, int, int) {
            if (c > l.plotRight)
                return;
            m_surface.SelectPen(label.m_colour);
            Line(c, l.innerTop, c, l.plotBottom - l.xTitleBand);
            m_surface.SelectPen(GRID_COLOUR);
        });
    }

    // Each name centred in its band, the long one if it fits, else the short one. It goes on
    // the row nearest to that of the lowest data value (but above the x labels) where it
    // hides no trace; where every row would, on the nearest row free of text, outlined so
    // that the trace shows through.
    void DrawBandNames()
    {
        if (m_graph.m_bandLabels.empty())
            return;
        const PaintLayout& l = m_layout;
        m_surface.SelectFont(m_fontA);
        // A graph without finite data has no lowest value; its labels go above the x labels.
        const double lowest = m_graph.m_yMin <= m_graph.m_yMax ? m_graph.m_yMin : l.yLow;
        const int lowestRow = l.plotBottom - 5 - l.xTitleBand - l.xLabelLength - m_h;
        const int preferred = std::min(l.Row(lowest), lowestRow);
        ForEachBand([&](const BandLabel& label, int, int segL, int segR) {
            const int w = segR - segL;
            if (w <= 0 || label.m_longName.empty())
                return;
            const std::string* name = &label.m_longName;
            int nameW = Width(*name);
            if (nameW >= w && !label.m_shortName.empty()) {
                name = &label.m_shortName;
                nameW = Width(*name);
            }
            if (nameW >= w)
                return;
            const int x = segL + (w - nameW) / 2;
            const auto freeOfTraces = [&](int y) { return m_cover.IsFree(TextCell(x, y, {nameW, m_h}, false)); };
            const auto freeOfText = [&](int y) { return m_texts.IsFree(TextCell(x, y, {nameW, m_h}, false)); };
            m_surface.SetTextColour(label.m_colour);
            if (const int y = NearestRow(preferred, l.innerTop, lowestRow, [&](int row) {
                    return freeOfText(row) && freeOfTraces(row);
                }); y != NO_ROW)
                PlaceText(x, y, *name);
            else if (const int row = NearestRow(preferred, l.innerTop, lowestRow, freeOfText); row != NO_ROW)
                PlaceText(x, row, *name, false, true);
        });
    }

    static constexpr int NO_ROW = INT32_MIN;

    // The row nearest to preferred within [top, bottom] for which ok holds, or NO_ROW.
    template <typename Ok>
    static int NearestRow(int preferred, int top, int bottom, Ok ok)
    {
        preferred = std::clamp(preferred, top, std::max(top, bottom));
        for (int d = 0; preferred - d >= top || preferred + d <= bottom; ++d) {
            if (preferred + d <= bottom && ok(preferred + d))
                return preferred + d;
            if (d > 0 && preferred - d >= top && ok(preferred - d))
                return preferred - d;
        }
        return NO_ROW;
    }

    void DrawTraces()
    {
        for (int i = 0; i < std::clamp(m_graph.m_traceCount, 0, Graph::MAX_TRACES); ++i)
            if (const GraphTrace* trace = m_graph.m_traces[static_cast<size_t>(i)].get()) {
                m_surface.SetTextColour(trace->m_colour);
                DrawTraceLine(m_surface, *trace, m_layout);
            }
    }

    void DrawLegend(const std::vector<LegendEntry>& legend, const LegendPlace& place)
    {
        m_surface.SelectFont(m_fontA);
        std::vector<const GraphTrace*> traces;
        for (int i = 0; i < std::clamp(m_graph.m_traceCount, 0, Graph::MAX_TRACES); ++i)
            if (const GraphTrace* trace = m_graph.m_traces[static_cast<size_t>(i)].get())
                traces.push_back(trace);
        ForEachLegendLine(legend, m_layout, place, [&](size_t index, int x, int y) {
            if (index >= traces.size())
                return;
            m_surface.SetTextColour(traces[index]->m_colour);
            PlaceText(x, y, traces[index]->m_name, false, place.outlined);
        });
    }

    Surface& m_surface;
    const Graph& m_graph;
    const PaintLayout& m_layout;
    const TraceCover& m_cover;
    const int m_h;  // font height of labels and legend, pixels
    SurfaceFont m_fontA;
    SurfaceFont m_fontB;
    Rgb m_previousPen;
    SurfaceFont m_previousFont;
    PlacedTexts m_texts;
};

}  // namespace

double NiceStep(double raw)
{
    // Beyond these the powers of ten below would overflow or vanish.
    if (!(raw >= 1e-300 && raw <= 1e300))
        return 0;
    double b = 1;
    if (raw > 1) {
        while (raw > b)
            b *= 10;
    }
    while (b > raw)
        b /= 10;
    const double m = std::floor(10 * raw / b);
    static constexpr double CANDIDATES[] = {1, 2, 5, 10, 20, 50, 100, 200};
    size_t k = 0;
    // The last candidate only bounds the one before it.
    while (k + 2 < std::size(CANDIDATES) && m * m > CANDIDATES[k] * CANDIDATES[k + 1])
        ++k;
    return CANDIDATES[k] * b / 10;
}

bool IsTickFormat(const std::string& format)
{
    int conversions = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        if (++i < format.size() && format[i] == '%')
            continue;
        while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos)
            ++i;
        while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
            ++i;
        if (i < format.size() && format[i] == '.') {
            ++i;
            while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
                ++i;
        }
        if (i < format.size() && format[i] == 'l')
            ++i;
        if (i >= format.size() || std::string_view("eEfFgGaA").find(format[i]) == std::string_view::npos)
            return false;
        ++conversions;
    }
    return conversions == 1;
}

std::string FormatTickLabel(const std::string& format, double value)
{
    const char* checked = IsTickFormat(format) ? format.c_str() : "%g";
    char small[64];
    const int length = std::snprintf(small, sizeof small, checked, value);
    if (length < 0)
        return {};
    if (static_cast<size_t>(length) < sizeof small)
        return std::string(small, static_cast<size_t>(length));
    std::vector<char> large(static_cast<size_t>(length) + 1);
    std::snprintf(large.data(), large.size(), checked, value);
    return std::string(large.data(), static_cast<size_t>(length));
}

PreparedPaint::PreparedPaint(const Graph& graph, Surface& surface, int left, int top, int right, int bottom)
    : m_graph(graph)
{
    if (graph.m_traceCount == 0)
        return;
    if (!LayOutGraph(graph, surface, left, top, right, bottom, 0, false, m_layout))
        return;
    m_legend = MeasureLegend(graph, surface, m_layout);
    m_cover = std::make_unique<TraceCover>(graph, m_layout);
    // The labels and the title stand outside the inner plot, so only the traces matter here.
    std::optional<LegendPlace> place = FindLegendBlock(m_legend, m_layout, *m_cover, PlacedTexts());
    if (!place) {
        // No room among the traces: the legend goes into a strip above the plot, unless that
        // leaves too little of the plot, in which case it stays at the top right, outlined.
        // The strip's font follows the new layout, so its height is checked again.
        PaintLayout withStrip;
        int strip = LegendStripHeight(m_legend, m_layout);
        bool fitted = false;
        for (int round = 0; round < 3 && !fitted; ++round) {
            if (!LayOutGraph(graph, surface, left, top, right, bottom, strip, true, withStrip))
                break;
            const std::vector<LegendEntry> measured = MeasureLegend(graph, surface, withStrip);
            const int needed = LegendStripHeight(measured, withStrip);
            fitted = needed <= strip;
            strip = std::max(strip, needed);
            if (fitted) {
                m_layout = withStrip;
                m_legend = measured;
            }
        }
        if (fitted) {
            m_cover = std::make_unique<TraceCover>(graph, m_layout);
            place = LegendPlace{true, 0, 0};
        } else {
            place = CrowdedLegend(m_legend, m_layout);
        }
    }
    m_place = *place;
    m_canPaint = true;
}

PreparedPaint::~PreparedPaint() = default;

PaintedLayout PreparedPaint::Painted() const
{
    if (!m_canPaint)
        return {};
    return {{m_layout.axisLeft, m_layout.innerTop, m_layout.plotRight, m_layout.axisBottom},
            m_layout.xScale,
            m_layout.xOffset,
            m_layout.yScale,
            m_layout.yTop};
}

FrameKey PreparedPaint::Frame() const
{
    return {m_layout,          m_graph.m_title,  m_graph.m_xFormat,       m_graph.m_yFormat,
            m_graph.m_xTitle,  m_graph.m_yTitle, m_graph.m_yLabelsNegated};
}

PlacedTexts PreparedPaint::DrawFrame(Surface& surface) const
{
    if (!m_canPaint)
        return {};
    GraphPaint paint(surface, m_graph, m_layout, *m_cover);
    paint.Begin();
    paint.DrawFrame();
    paint.End();
    return paint.Texts();
}

void PreparedPaint::DrawData(Surface& surface, const PlacedTexts& frameTexts) const
{
    if (!m_canPaint)
        return;
    GraphPaint paint(surface, m_graph, m_layout, *m_cover, frameTexts);
    paint.BeginAfterFrame();
    paint.DrawData(m_legend, m_place);
    paint.End();
}

void PreparedPaint::DrawAll(Surface& surface) const
{
    if (!m_canPaint)
        return;
    GraphPaint paint(surface, m_graph, m_layout, *m_cover);
    paint.Begin();
    paint.DrawFrame();
    paint.DrawData(m_legend, m_place);
    paint.End();
}

PaintedLayout PaintGraph(const Graph& graph, Surface& surface, int left, int top, int right, int bottom)
{
    const PreparedPaint prepared(graph, surface, left, top, right, bottom);
    prepared.DrawAll(surface);
    return prepared.Painted();
}
