/*
 * Lays out a graph's legend. MeasureLegend builds the entries, each a name and its width in the
 * label font. They are then placed in one of three ways: FindLegendBlock searches for a free spot
 * inside the plot, CrowdedLegend pins the block top right, or Flow spreads the names as a strip
 * under the title. ForEachLegendLine later walks the same entries and place to draw each line.
 */
#include "graphs/GraphLegend.h"

#include "graphs/Graph.h"
#include "graphs/PaintLayout.h"
#include "graphs/Surface.h"
#include "graphs/TraceCover.h"

#include <algorithm>

namespace {

constexpr int LEGEND_PAD = 2;  // pixels kept free around a legend block

struct BlockSize {
    int width = 0, height = 0;
};

// Every entry takes a line, empty names included: 3 entries at lineHeight 12 give a height of 36.
BlockSize SizeOf(const std::vector<LegendEntry>& entries, int lineHeight)
{
    BlockSize size;
    for (const LegendEntry& entry : entries)
        size.width = std::max(size.width, entry.width);
    size.height = static_cast<int>(entries.size()) * lineHeight;
    return size;
}

TextBox Padded(int x, int y, BlockSize size)
{
    // x 100, y 50 and a 40 by 24 block give the box 98, 48, 142, 76.
    return {x - LEGEND_PAD, y - LEGEND_PAD, x + size.width + LEGEND_PAD, y + size.height + LEGEND_PAD};
}

// Flows the non-empty names across the plot's width; place gets each name's position
// relative to the strip's top left corner.
int Flow(const std::vector<LegendEntry>& entries, const PaintLayout& layout,
         const std::function<void(size_t index, int x, int y)>& place)
{
    // A zero font height still advances by 1, so rows never pile up on one another.
    const int h = std::max(1, layout.fontHeight);
    const int width = layout.plotRight - layout.axisLeft;
    int x = 0, y = 0;
    bool any = false;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].name.empty())
            continue;
        // The x > 0 test lets a name wider than the strip sit alone on its row instead of leaving
        // an empty row before it.
        if (x > 0 && x + entries[i].width > width) {
            x = 0;
            y += h;
        }
        place(i, x, y);
        // Names are separated by a gap of one font height.
        x += entries[i].width + h;
        any = true;
    }
    return any ? y + h : 0;
}

}  // namespace

std::vector<LegendEntry> MeasureLegend(const Graph& graph, Surface& surface, const PaintLayout& layout)
{
    std::vector<LegendEntry> entries;
    // The previous font is restored at the end, so the caller's surface keeps its font.
    const SurfaceFont previous = surface.SelectFont(LabelFont(layout, false));
    // Entries follow trace order; null slots are skipped and give no entry.
    for (int i = 0; i < std::clamp(graph.m_traceCount, 0, Graph::MAX_TRACES); ++i) {
        const GraphTrace* trace = graph.m_traces[static_cast<size_t>(i)].get();
        if (trace == nullptr)
            continue;
        entries.push_back({trace->m_name, trace->m_name.empty() ? 0 : surface.GetTextExtent(trace->m_name).width});
    }
    surface.SelectFont(previous);
    return entries;
}

std::optional<LegendPlace> FindLegendBlock(const std::vector<LegendEntry>& entries, const PaintLayout& layout,
                                           const TraceCover& cover, const PlacedTexts& texts)
{
    const int h = std::max(1, layout.fontHeight);
    const BlockSize size = SizeOf(entries, h);
    const auto fits = [&](int x, int y) {
        const TextBox box = Padded(x, y, size);
        return box.left >= layout.axisLeft && box.right <= layout.plotRight && box.top >= layout.innerTop &&
               box.bottom <= layout.axisBottom && cover.IsFree(box) && !cover.CrossesMarker(box) && texts.IsFree(box);
    };
    // Where the legend has always stood, then row by row from the top, each from the right.
    const int usualX = layout.plotRight - 20 * (h / 2);
    const int usualY = layout.innerTop + 10;
    if (fits(usualX, usualY))
        return LegendPlace{false, usualX, usualY};
    // The scan step is at least 2 pixels; h 12 gives 6.
    const int step = std::max(2, h / 2);
    // The first position that passes every test wins, scanning top rows first and right to left
    // within a row; nullopt when none passes.
    for (int y = layout.innerTop + LEGEND_PAD; y + size.height + LEGEND_PAD <= layout.axisBottom; y += step)
        for (int x = layout.plotRight - LEGEND_PAD - size.width; x - LEGEND_PAD >= layout.axisLeft; x -= step)
            if (fits(x, y))
                return LegendPlace{false, x, y};
    return std::nullopt;
}

LegendPlace CrowdedLegend(const std::vector<LegendEntry>& entries, const PaintLayout& layout)
{
    const BlockSize size = SizeOf(entries, std::max(1, layout.fontHeight));
    // Placed without any cover test, and never left of the axis even when the block is wider than
    // the plot.
    return {false, std::max(layout.axisLeft + LEGEND_PAD, layout.plotRight - LEGEND_PAD - size.width),
            layout.innerTop + LEGEND_PAD, true};
}

int LegendStripHeight(const std::vector<LegendEntry>& entries, const PaintLayout& layout)
{
    // Flow runs with a do-nothing placement only to get its height; no names gives no strip at
    // all.
    const int height = Flow(entries, layout, [](size_t, int, int) {});
    return height > 0 ? height + LEGEND_PAD : 0;
}

void ForEachLegendLine(const std::vector<LegendEntry>& entries, const PaintLayout& layout, const LegendPlace& place,
                       const std::function<void(size_t index, int x, int y)>& draw)
{
    if (place.inStrip) {
        // Flow's positions are relative to the strip, so they are shifted to the plot's left edge
        // under the title.
        const int top = layout.TitleBottom();
        Flow(entries, layout, [&](size_t index, int x, int y) { draw(index, layout.axisLeft + x, top + y); });
        return;
    }
    const int h = std::max(1, layout.fontHeight);
    for (size_t i = 0; i < entries.size(); ++i) {
        const int y = place.y + static_cast<int>(i) * h;
        // An outlined block was placed without a fit test, so lines that would run past the axis
        // are dropped.
        if (place.outlined && y + h > layout.axisBottom)
            break;
        draw(i, place.x, y);
    }
}
