#include "graphs/PaintLayout.h"

#include "graphs/Graph.h"
#include "graphs/GraphPainter.h"
#include "graphs/Surface.h"
#include "platform/Trace.h"

#include <algorithm>
#include <cstdint>

namespace {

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

// Number of ticks from high down to low, with room for rounding: a bound on the tick loops
// should the repeated subtraction ever stall or creep.
int TickLimit(double low, double high, double step)
{
    return ToPixel((high - low) / step) + 2;
}

// The share of the rectangle the plot uses and the tick spacing that follows from it.
void PlacePlot(const Graph& graph, int left, int top, int right, int bottom, PaintLayout& layout)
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
}

// The inner plot for these margins and the scales of both axes on it; false, with the
// reason on the console, when there is no room or no scale.
bool ScaleInner(const Graph& graph, int left, int top, int right, int bottom, int64_t leftMargin,
                int64_t bottomMargin, bool quiet, PaintLayout& layout)
{
    const int64_t ideal = layout.idealPixStep;
    layout.axisLeft = ClampToInt(int64_t{layout.plotLeft} + leftMargin);
    layout.innerTop = ClampToInt(int64_t{layout.plotTop} + (2 * ideal) / 3 + layout.legendStrip);
    layout.axisBottom = ClampToInt(int64_t{layout.plotBottom} - bottomMargin);
    const int64_t innerW = int64_t{layout.plotRight} - layout.axisLeft;
    const int64_t innerH = int64_t{layout.axisBottom} - layout.innerTop;
    // An ideal step of 0 (a plot under 4 pixels on a side) would make every tick step 0.
    if (ideal < 1 || innerW <= ideal || innerH <= ideal) {
        if (!quiet)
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
        if (!quiet)
            Trace("Graph range x [%g, %g] y [%g, %g] cannot be scaled\n", graph.m_xMin, graph.m_xMax, graph.m_yMin,
                  graph.m_yMax);
        return false;
    }
    layout.fontHeight = (2 * std::min({layout.yStepPx, layout.xStepPx, (2 * layout.idealPixStep) / 3})) / 3;
    return true;
}

// The widest y label and the longest x label in the layout's fonts.
void MeasureLabels(const Graph& graph, Surface& surface, PaintLayout& layout)
{
    const SurfaceFont previous = surface.SelectFont(LabelFont(layout, false));
    layout.yLabelWidth = 0;
    ForEachYTick(graph, layout, [&](double, int, const std::string& label) {
        layout.yLabelWidth = std::max(layout.yLabelWidth, surface.GetTextExtent(label).width);
    });
    surface.SelectFont(LabelFont(layout, true));
    layout.xLabelLength = 0;
    ForEachXTick(graph, layout, [&](double, int, const std::string& label) {
        layout.xLabelLength = std::max(layout.xLabelLength, surface.GetTextExtent(label).width);
    });
    surface.SelectFont(previous);
}

// An axis title takes one line of the label font and a gap beside the tick labels.
void KeepTitleBands(const Graph& graph, PaintLayout& layout)
{
    const int band = std::max(1, layout.fontHeight) + LABEL_GAP;
    layout.yTitleBand = graph.m_yTitle.m_name.empty() ? 0 : band;
    layout.xTitleBand = graph.m_xTitle.m_name.empty() ? 0 : band;
}

}  // namespace

SurfaceFont LabelFont(const PaintLayout& layout, bool rotated)
{
    // A surface font needs at least one pixel; the layout keeps the computed height.
    return SurfaceFont{"Arial", std::max(1, layout.fontHeight), rotated};
}

void ForEachYTick(const Graph& graph, const PaintLayout& l,
                  const std::function<void(double value, int row, const std::string& label)>& tick)
{
    double v = std::floor(l.yHigh / l.yStep + 0.5) * l.yStep;
    for (int limit = TickLimit(l.yLow, l.yHigh, l.yStep); v >= l.yLow - l.yStep * 0.5 && limit > 0; --limit) {
        const double shown = graph.m_yLabelsNegated && std::fabs(v) > 1e-8 ? -v : graph.m_yLabelsNegated ? 0.0 : v;
        tick(v, l.Row(v), FormatTickLabel(graph.m_yFormat, shown * graph.m_yTitle.m_tickScale));
        v -= l.yStep;
    }
}

void ForEachXTick(const Graph& graph, const PaintLayout& l,
                  const std::function<void(double value, int column, const std::string& label)>& tick)
{
    double v = std::floor(l.xHigh / l.xStep + 0.5) * l.xStep;
    for (int limit = TickLimit(l.xLow, l.xHigh, l.xStep); v >= l.xLow - l.xStep * 0.5 && limit > 0; --limit) {
        const int c = l.Col(v);
        // Repeated subtraction leaves a residue where zero should be.
        if (std::fabs(v) < 1e-8)
            v = 0;
        tick(v, c, FormatTickLabel(graph.m_xFormat, v * graph.m_xTitle.m_tickScale));
        v -= l.xStep;
    }
}

bool LayOutGraph(const Graph& graph, Surface& surface, int left, int top, int right, int bottom, int legendStrip,
                 bool quiet, PaintLayout& layout)
{
    layout = PaintLayout{};
    layout.legendStrip = std::max(0, legendStrip);
    PlacePlot(graph, left, top, right, bottom, layout);
    if (!quiet)
        Trace("idealPixStep = %d\n", layout.idealPixStep);
    // The margins only grow, so this settles; three rounds cover a changed tick step that
    // changes the labels once more.
    int64_t leftMargin = layout.idealPixStep;
    int64_t bottomMargin = layout.idealPixStep;
    for (int round = 0; round < 3; ++round) {
        if (!ScaleInner(graph, left, top, right, bottom, leftMargin, bottomMargin, quiet, layout))
            return false;
        MeasureLabels(graph, surface, layout);
        KeepTitleBands(graph, layout);
        // The y labels stand left of the axis, right of the y title; the x labels read up
        // from 5 pixels above the x title (or the plot's bottom) and stop short of the axis.
        const int64_t neededLeft = int64_t{layout.yLabelWidth} + LABEL_GAP + layout.yTitleBand;
        const int64_t neededBottom = int64_t{layout.xLabelLength} + 5 + LABEL_GAP + layout.xTitleBand;
        if (neededLeft <= leftMargin && neededBottom <= bottomMargin)
            return true;
        leftMargin = std::max(leftMargin, neededLeft);
        bottomMargin = std::max(bottomMargin, neededBottom);
    }
    if (!ScaleInner(graph, left, top, right, bottom, leftMargin, bottomMargin, quiet, layout))
        return false;
    MeasureLabels(graph, surface, layout);
    KeepTitleBands(graph, layout);
    return true;
}
