// Where the legend goes: one line per trace in the trace's colour, inside the plot where no
// trace passes (the top right corner first), or else in a strip above the plot.
#pragma once

#include "graphs/TextBox.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class Graph;
class PlacedTexts;
class Surface;
class TraceCover;
struct PaintLayout;

struct LegendEntry {
    std::string name;
    int width = 0;  // pixels in the label font
};

struct LegendPlace {
    bool inStrip = false;   // false: a block of lines inside the plot at (x, y)
    int x = 0, y = 0;
    bool outlined = false;  // over the traces, for want of room: outlined, and only the lines that fit
};

// The traces' names measured in the layout's label font.
std::vector<LegendEntry> MeasureLegend(const Graph& graph, Surface& surface, const PaintLayout& layout);

// A block inside the inner plot that no trace, marker line or placed text touches, or nothing.
std::optional<LegendPlace> FindLegendBlock(const std::vector<LegendEntry>& entries, const PaintLayout& layout,
                                           const TraceCover& cover, const PlacedTexts& texts);

// The last resort when neither a free block nor a strip fits: the top right corner.
LegendPlace CrowdedLegend(const std::vector<LegendEntry>& entries, const PaintLayout& layout);

// Pixels the strip above the plot needs for these entries, flowed across the plot's width.
int LegendStripHeight(const std::vector<LegendEntry>& entries, const PaintLayout& layout);

// Calls place(index, x, y) for each trace's name: stacked lines in a block, or flowed
// left to right (and wrapped) in the strip. Empty names take a line in a block only.
void ForEachLegendLine(const std::vector<LegendEntry>& entries, const PaintLayout& layout, const LegendPlace& place,
                       const std::function<void(size_t index, int x, int y)>& draw);
