/*
 * Checks how the painter turns a trace's points into pen, move and line calls. DrawTracePixels
 * paints a fixed frame once to learn its pixel layout, places the points under test at chosen
 * pixel centres, paints again and cuts the calls of trace 1 out of the recording. The table test
 * compares those calls with expected logs. A dense trace bounds the number of line calls by the
 * plot's pixel columns.
 */
#include "GraphTestSupport.h"
#include "graphs/GraphPainter.h"
#include "graphs/RecordingSurface.h"
#include "platform/Trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Kind = SurfaceCall::Kind;

// DrawTracePixels finds where the trace under test starts by the text colour being set to this
// value.
constexpr Rgb MAIN = {0, 128, 0};  // trace 1
// The pen the painter selects for points whose flag is 1, as the flag cases expect.
constexpr Rgb ALT = {0, 0, 255};
// A NaN in either coordinate marks a point that has no pixel.
constexpr double GAP = std::numeric_limits<double>::quiet_NaN();

struct PixelPoint {
    double column, row;  // a pixel, or GAP for a point without one
};

// Draws trace 1 through the given pixels of a 400 x 300 pane (trace 0 fixes the axes at x 0 to
// 100 and y 0 to 10) and returns the calls the trace made, before its legend, as log lines.
std::string DrawTracePixels(const std::vector<PixelPoint>& points, const std::vector<uint8_t>& flags = {})
{
    Graph frame;
    AddPoints(frame, {0, 100}, {0, 10}, "frame");
    PaintedLayout layout;
    {
        // The first paint only measures the layout for the frame's axes, so its surface and
        // capture end with this block.
        RecordingSurface surface;
        TraceCapture capture;
        layout = PaintGraph(frame, surface, 0, 0, 400, 300);
    }
    std::vector<double> x, y;
    for (const PixelPoint& p : points) {
        // NaN is tested before the cast because converting NaN to int is undefined.
        x.push_back(std::isnan(p.column) ? GAP : XAtColumn(layout, static_cast<int>(p.column)));
        y.push_back(std::isnan(p.row) ? GAP : YAtRow(layout, static_cast<int>(p.row)));
    }
    // Trace 0 spans 0..100 by 0..10. The expected logs rely on the pixels taken from the first
    // layout still holding once this trace is added.
    AddPoints(frame, x, y, "under test", flags);

    RecordingSurface surface;
    TraceCapture capture;
    PaintGraph(frame, surface, 0, 0, 400, 300);
    const std::vector<SurfaceCall>& calls = surface.Calls();
    size_t i = 0;
    // Skips to the call that sets the text colour to trace 1's colour, because the trace's own
    // strokes follow it.
    while (i < calls.size() && !(calls[i].kind == Kind::TextColour && calls[i].colour == MAIN))
        ++i;
    RecordingSurface trace;
    // Copies only pen, move and line calls onto a fresh surface, so the log holds this trace
    // alone. Copying stops at the first text call, which is the trace's legend.
    for (++i; i < calls.size() && calls[i].kind != Kind::Text; ++i) {
        const SurfaceCall& call = calls[i];
        if (call.kind == Kind::Pen)
            trace.SelectPen(call.colour);
        else if (call.kind == Kind::MoveTo)
            trace.MoveTo(call.x, call.y);
        else if (call.kind == Kind::LineTo)
            trace.LineTo(call.x, call.y);
    }
    return trace.Log();
}

}  // namespace

TEST(TracePaint, DrawsOneSegmentPerPixelStep)
{
    struct Case { const char* name; std::vector<PixelPoint> points; std::vector<uint8_t> flags; const char* log; };
    // In the column case, rows 100, 140, 90 and 120 of column 100 become one stroke from 90 to
    // 140. The painter then moves to the last row, 120, and the line goes on from there to column
    // 200.
    const Case cases[] = {
        {"points on the pixel reached cost nothing",
         {{100, 100}, {100, 100}, {150, 120}, {150, 120}},
         {},
         "pen (0, 128, 0)\nmove 100 100\nline 100 100 -> 150 120 (0, 128, 0)\n"
         "line 150 120 -> 150 120 (0, 128, 0)\n"},
        {"a column run is one stroke over its extent",
         {{100, 100}, {100, 140}, {100, 90}, {100, 120}, {200, 50}},
         {},
         "pen (0, 128, 0)\nmove 100 100\nmove 100 90\nline 100 90 -> 100 140 (0, 128, 0)\nmove 100 120\n"
         "line 100 120 -> 200 50 (0, 128, 0)\n"},
        {"a row run is one stroke, the last point joined as usual",
         {{100, 100}, {110, 100}, {120, 100}, {130, 100}, {140, 100}},
         {},
         "pen (0, 128, 0)\nmove 100 100\nmove 100 100\nline 100 100 -> 130 100 (0, 128, 0)\nmove 130 100\n"
         "line 130 100 -> 140 100 (0, 128, 0)\n"},
        {"a row run ends where the flags change pen",
         {{100, 100}, {110, 100}, {120, 100}, {130, 100}, {140, 100}},
         {0, 0, 0, 1, 1},
         "pen (0, 128, 0)\nmove 100 100\nmove 100 100\nline 100 100 -> 110 100 (0, 128, 0)\nmove 110 100\n"
         "line 110 100 -> 120 100 (0, 128, 0)\nmove 120 100\npen (0, 0, 255)\n"
         "line 120 100 -> 130 100 (0, 0, 255)\nmove 130 100\nline 130 100 -> 140 100 (0, 0, 255)\n"},
        {"each segment takes the pen of the point it ends at, point 0 the start",
         {{100, 100}, {110, 110}, {120, 120}},
         {1, 0, 1},
         "pen (0, 128, 0)\npen (0, 0, 255)\nmove 100 100\npen (0, 128, 0)\nline 100 100 -> 110 110 (0, 128, 0)\n"
         "pen (0, 0, 255)\nline 110 110 -> 120 120 (0, 0, 255)\n"},
        {"a point without a pixel breaks the line",
         {{100, 100}, {110, 110}, {GAP, 120}, {130, 130}, {140, GAP}, {150, 150}, {160, 160}},
         {},
         "pen (0, 128, 0)\nmove 100 100\nline 100 100 -> 110 110 (0, 128, 0)\nmove 150 150\n"
         "line 150 150 -> 160 160 (0, 128, 0)\n"},
        {"a single point draws nothing", {{100, 100}}, {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DrawTracePixels(c.points, c.flags), c.log) << c.name;
}

TEST(TracePaint, CallsFollowThePixelsNotThePoints)
{
    // 100000 points over x 0..100 put about 300 points in each pixel column of the plot.
    constexpr int POINTS = 100000;
    std::vector<double> x(POINTS), y(POINTS);
    for (int i = 0; i < POINTS; ++i) {
        x[static_cast<size_t>(i)] = 100.0 * i / (POINTS - 1);
        y[static_cast<size_t>(i)] = 5 + 5 * std::sin(i * 0.01);
    }
    Graph graph;
    AddPoints(graph, x, y);
    RecordingSurface surface;
    TraceCapture capture;
    PaintGraph(graph, surface, 0, 0, 400, 300);
    size_t traceLines = 0;
    // Only lines in trace 0's red are counted, so other calls in the recording don't add to the
    // total.
    for (const SurfaceCall& line : surface.CallsOf(Kind::LineTo))
        traceLines += line.colour == Rgb{255, 0, 0};
    // At most a stroke and a join per pixel column of the 330-pixel wide inner plot.
    EXPECT_GT(traceLines, 300u);
    // More than 300 shows the sine was drawn across most columns. 2 × 331 + 1 allows a stroke and
    // a join in each column plus one.
    EXPECT_LE(traceLines, 2u * 331u + 1u);
}
