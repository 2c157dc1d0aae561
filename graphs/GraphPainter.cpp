#include "graphs/GraphPainter.h"

#include "graphs/Graph.h"
#include "graphs/PaintLayout.h"
#include "graphs/Surface.h"
#include "graphs/TracePainter.h"
#include "platform/Trace.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

constexpr Rgb GRID_COLOUR = {160, 160, 160};
constexpr Rgb BLACK = {0, 0, 0};

// Pixels per tick step along one axis, from the data range and the inner plot's extent.
struct AxisScale {
    double step = 0, low = 0, high = 0, scale = 0;
    int stepPx = 0;
};

// An axis without data gets a unit range; a single value gets a unit range beside it, below
// for values at or above zero and above for negative ones. Where 1 is below the resolution of
// the value, the range is widened relative to the value instead, so it never stays empty.
void WidenRange(double& lo, double& hi)
{
    if (lo > hi) {
        lo = 0;
        hi = 1;
        return;
    }
    if (lo < hi)
        return;
    const double width = lo + 1 != lo ? 1 : std::fabs(lo) * 1e-9;
    if (lo < 0)
        hi = lo + width;
    else
        lo = hi - width;
}

bool ScaleAxis(double lo, double hi, int innerPixels, int idealPixStep, AxisScale& axis)
{
    WidenRange(lo, hi);
    axis.step = NiceStep((hi - lo) / innerPixels * idealPixStep);
    if (axis.step <= 0)
        return false;
    axis.low = std::floor(lo / axis.step) * axis.step;
    axis.high = std::ceil(hi / axis.step) * axis.step;
    if (!(axis.high > axis.low) || !std::isfinite(axis.high - axis.low))
        return false;
    axis.scale = innerPixels / (axis.high - axis.low);
    if (!(axis.scale > 0) || !std::isfinite(axis.scale))
        return false;
    axis.stepPx = ToPixel(std::floor(axis.scale * axis.step));
    return true;
}

int ClampToInt(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Places the plot in the rectangle and scales both axes. Returns false, with its reason on the
// console, when nothing can be drawn.
bool LayOut(const Graph& graph, int left, int top, int right, int bottom, PaintLayout& layout)
{
    const double halfWidth = (static_cast<double>(right) - left) * graph.m_widthFraction * 0.5;
    const double halfHeight = (static_cast<double>(bottom) - top) * graph.m_heightFraction * 0.5;
    const double centreX = (static_cast<double>(left) + right) * 0.5;
    const double centreY = (static_cast<double>(top) + bottom) * 0.5;
    layout.plotLeft = ToPixel(centreX - halfWidth);
    layout.plotRight = ToPixel(centreX + halfWidth);
    layout.plotTop = ToPixel(centreY - halfHeight);
    layout.plotBottom = ToPixel(centreY + halfHeight);
    // 64 bits: the differences of two ints need not fit in an int.
    const int64_t width = int64_t{layout.plotRight} - layout.plotLeft;
    const int64_t height = int64_t{layout.plotBottom} - layout.plotTop;

    const int64_t ideal = std::max({std::min({int64_t{50}, height / 4, width / 4}), height / 30, width / 30});
    layout.idealPixStep = ClampToInt(ideal);
    Trace("idealPixStep = %d\n", layout.idealPixStep);

    layout.axisLeft = ClampToInt(int64_t{layout.plotLeft} + ideal);
    layout.innerTop = ClampToInt(int64_t{layout.plotTop} + (2 * ideal) / 3);
    layout.axisBottom = ClampToInt(int64_t{layout.plotBottom} - ideal);
    const int64_t innerW = int64_t{layout.plotRight} - layout.axisLeft;
    const int64_t innerH = int64_t{layout.axisBottom} - layout.innerTop;
    // An ideal step of 0 (a plot under 4 pixels on a side) would make every tick step 0.
    if (ideal < 1 || innerW <= ideal || innerH <= ideal) {
        Trace("Window [%d, %d] [%d, %d] too small for graph\n", ClampToInt(int64_t{right} - left),
              ClampToInt(int64_t{bottom} - top), ClampToInt(innerW), ClampToInt(innerH));
        return false;
    }
    layout.innerW = ClampToInt(innerW);
    layout.innerH = ClampToInt(innerH);

    AxisScale x, y;
    bool scaled = ScaleAxis(graph.m_yMin, graph.m_yMax, layout.innerH, layout.idealPixStep, y) &&
                  ScaleAxis(graph.m_xMin, graph.m_xMax, layout.innerW, layout.idealPixStep, x);
    if (scaled) {
        layout.yStep = y.step;
        layout.yLow = y.low;
        layout.yHigh = y.high;
        layout.yScale = y.scale;
        layout.yStepPx = y.stepPx;
        layout.yTop = layout.axisBottom / y.scale + y.low;
        layout.xStep = x.step;
        layout.xLow = x.low;
        layout.xHigh = x.high;
        layout.xScale = x.scale;
        layout.xStepPx = x.stepPx;
        layout.xOffset = layout.axisLeft / x.scale - x.low;
        scaled = std::isfinite(layout.yTop) && std::isfinite(layout.xOffset);
    }
    if (!scaled) {
        // Bounds so far apart that their difference overflows, or with a tick step that the
        // values cannot resolve: no scale maps them onto pixels.
        Trace("Graph range x [%g, %g] y [%g, %g] cannot be scaled\n", graph.m_xMin, graph.m_xMax, graph.m_yMin,
              graph.m_yMax);
        return false;
    }
    layout.fontHeight = (2 * std::min({layout.yStepPx, layout.xStepPx, (2 * layout.idealPixStep) / 3})) / 3;
    return true;
}

// Number of ticks from high down to low, with room for rounding: a bound on the tick loops
// should the repeated subtraction ever stall or creep.
int TickLimit(const AxisScale& axis)
{
    return ToPixel((axis.high - axis.low) / axis.step) + 2;
}

// One paint of one graph, in the order of the layers: grid and labels, title, markers, band
// labels, then the traces with their legend on top.
class GraphPaint {
public:
    GraphPaint(Surface& surface, const Graph& graph, const PaintLayout& layout)
        : m_surface(surface), m_graph(graph), m_layout(layout), m_h(layout.fontHeight)
    {
        // A surface font needs at least one pixel; the layout keeps the computed height.
        m_fontA.height = std::max(1, m_h);
        m_fontB.height = std::max(1, m_h);
        m_fontB.rotated = true;
    }

    void Draw()
    {
        m_surface.SetTextColour(BLACK);
        const Rgb previousPen = m_surface.SelectPen(GRID_COLOUR);
        const SurfaceFont previousFont = m_surface.SelectFont(m_fontA);
        int topRow = 0;
        const int labelW = DrawYGrid(topRow);
        DrawTitle(labelW, topRow);
        const int xLabelLen = DrawXGrid();
        DrawMarkers();
        DrawBandLabels(xLabelLen);
        DrawTraces();
        m_surface.SelectPen(previousPen);
        m_surface.SelectFont(previousFont);
    }

private:
    int Width(const std::string& text) { return m_surface.GetTextExtent(text).width; }

    void Text(int x, int y, const std::string& text)
    {
        if (!text.empty())
            m_surface.TextOut(x, y, text);
    }

    void Line(int x0, int y0, int x1, int y1)
    {
        m_surface.MoveTo(x0, y0);
        m_surface.LineTo(x1, y1);
    }

    int DrawYGrid(int& topRow)
    {
        const PaintLayout& l = m_layout;
        const AxisScale axis{l.yStep, l.yLow, l.yHigh, l.yScale, l.yStepPx};
        int labelW = 0;
        double v = std::floor(l.yHigh / l.yStep + 0.5) * l.yStep;
        topRow = l.Row(v);
        for (int tick = TickLimit(axis); v >= l.yLow - l.yStep * 0.5 && tick > 0; --tick) {
            const int r = l.Row(v);
            const std::string s = FormatTickLabel(m_graph.m_yFormat, v);
            labelW = std::max(labelW, Width(s));
            Text(l.plotLeft, r - m_h, s);
            Line(l.plotLeft, r, l.plotRight, r);
            v -= l.yStep;
        }
        return labelW;
    }

    // Centred right of the widest y label, on the row above the top grid line; a title too
    // wide for that space is drawn in a font scaled down to fit, or not at all when the space
    // or the scaled font would have no height.
    void DrawTitle(int labelW, int topRow)
    {
        const std::string& title = m_graph.m_title;
        if (title.empty())
            return;
        const int avail = m_layout.plotRight - labelW - m_layout.plotLeft;
        int tw = Width(title);
        if (tw > avail) {
            const int64_t height = avail > 0 ? int64_t{avail} * m_h / tw : 0;
            if (height < 1)
                return;
            m_surface.SelectFont(SurfaceFont{"Arial", static_cast<int>(height), false});
            tw = Width(title);
        }
        Text(m_layout.plotLeft + labelW + (avail - tw) / 2, topRow - m_h, title);
    }

    int DrawXGrid()
    {
        const PaintLayout& l = m_layout;
        const AxisScale axis{l.xStep, l.xLow, l.xHigh, l.xScale, l.xStepPx};
        m_surface.SelectFont(m_fontB);
        int xLabelLen = 0;
        double v = std::floor(l.xHigh / l.xStep + 0.5) * l.xStep;
        for (int tick = TickLimit(axis); v >= l.xLow - l.xStep * 0.5 && tick > 0; --tick) {
            const int c = l.Col(v);
            // Repeated subtraction leaves a residue where zero should be.
            if (std::fabs(v) < 1e-8)
                v = 0;
            const std::string s = FormatTickLabel(m_graph.m_xFormat, v);
            xLabelLen = std::max(xLabelLen, Width(s));
            Text(c - m_h, l.plotBottom - 5, s);
            Line(c, l.innerTop, c, l.plotBottom);
            v -= l.xStep;
        }
        return xLabelLen;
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
            Line(c, m_graph.m_markerTickOnly[index] ? l.axisBottom : l.innerTop, c, l.plotBottom);
            m_surface.SelectPen(GRID_COLOUR);
        }
    }

    // Each band's name is centred between the previous boundary (or the left edge of the plot)
    // and its own boundary, on the row of the lowest data value or just above the x labels,
    // whichever is higher.
    void DrawBandLabels(int xLabelLen)
    {
        if (m_graph.m_bandLabels.empty())
            return;
        const PaintLayout& l = m_layout;
        m_surface.SelectFont(m_fontA);
        // A graph without finite data has no lowest value; its labels go above the x labels.
        const double lowest = m_graph.m_yMin <= m_graph.m_yMax ? m_graph.m_yMin : l.yLow;
        const int y = std::min(l.Row(lowest), l.plotBottom - 5 - xLabelLen - m_h);
        int prev = l.Col(0);
        for (const auto& [x, label] : m_graph.m_bandLabels) {
            const int c = l.Col(x);
            if (c < l.axisLeft) {
                prev = c;
                continue;
            }
            if (c <= l.plotRight) {
                m_surface.SelectPen(label.m_colour);
                Line(c, l.innerTop, c, l.plotBottom);
                m_surface.SelectPen(GRID_COLOUR);
            }
            const int segL = std::max(prev, l.axisLeft);
            const int segR = std::min(c, l.plotRight);
            const int w = segR - segL;
            if (w > 0 && !label.m_longName.empty()) {
                const std::string* name = &label.m_longName;
                int nameW = Width(*name);
                if (nameW >= w && !label.m_shortName.empty()) {
                    name = &label.m_shortName;
                    nameW = Width(*name);
                }
                if (nameW < w) {
                    m_surface.SetTextColour(label.m_colour);
                    Text(segL + (w - nameW) / 2, y, *name);
                }
            }
            prev = c;
        }
    }

    // The legend runs down from the top right corner, one line per trace whatever its name.
    void DrawTraces()
    {
        const PaintLayout& l = m_layout;
        m_surface.SelectFont(m_fontA);
        const int legendX = l.plotRight - 20 * (m_h / 2);
        int legendY = l.innerTop + 10;
        for (int i = 0; i < std::clamp(m_graph.m_traceCount, 0, Graph::MAX_TRACES); ++i) {
            const GraphTrace* trace = m_graph.m_traces[static_cast<size_t>(i)].get();
            if (trace == nullptr)
                continue;
            m_surface.SetTextColour(trace->m_colour);
            DrawTraceLine(m_surface, *trace, l);
            Text(legendX, legendY, trace->m_name);
            legendY += m_h;
        }
    }

    Surface& m_surface;
    const Graph& m_graph;
    const PaintLayout& m_layout;
    const int m_h;  // font height of labels and legend, pixels
    SurfaceFont m_fontA;
    SurfaceFont m_fontB;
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

void Graph::Paint(Surface& surface, int left, int top, int right, int bottom)
{
    if (m_traceCount == 0)
        return;
    PaintLayout layout;
    if (!LayOut(*this, left, top, right, bottom, layout))
        return;
    m_plotRect = {layout.axisLeft, layout.innerTop, layout.plotRight, layout.axisBottom};
    m_xScale = layout.xScale;
    m_xOffset = layout.xOffset;
    m_yScale = layout.yScale;
    m_yTop = layout.yTop;
    GraphPaint(surface, *this, layout).Draw();
}
