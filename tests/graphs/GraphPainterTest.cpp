/*
 * Drives PaintGraph over a RecordingSurface, which records each pen, font, line, shade and text
 * call. The tests check those calls, the returned PaintedLayout and the console lines that
 * TraceCapture collects. Most tests paint a graph once to learn its layout, then use XAtColumn to
 * turn chosen pixel columns into data x. They place markers, bands or spans at those x values,
 * paint again and compare pixel positions against the 400 x 300 inner plot. NiceStep and the
 * tick-format helpers are tested on their own first. Every refused paint is expected to make no
 * surface call and to return an empty layout.
 */
#include "GraphTestSupport.h"
#include "graphs/GraphPainter.h"
#include "graphs/RecordingSurface.h"
#include "platform/Trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Kind = SurfaceCall::Kind;

// Inner plot of a 400 x 300 pane: (axisLeft, innerTop, plotRight, axisBottom).
constexpr PlotRect PANE_400_300 = {60, 33, 390, 250};
// Left column of the y labels and the horizontal grid lines, and the bottom row that vertical grid
// and marker lines run down to. Both lie outside the inner plot of PANE_400_300.
constexpr int PLOT_LEFT = 10;
constexpr int PLOT_BOTTOM = 300;

// x from 0 to 100 and y from 0 to 10 in a 400 x 300 pane: ticks every 20 in x and 2 in y,
// tick spacing 43 and 66 pixels, so labels are 2 * 33 / 3 = 22 pixels tall.
constexpr int FONT_HEIGHT = 22;

// One trace from (0, 0) to (100, 10), the data range the constants above are worked out for. Its
// line is drawn in index 0's red.
Graph StandardGraph()
{
    Graph graph;
    AddPoints(graph, {0, 100}, {0, 10}, "trace");
    return graph;
}

// Everything one paint leaves behind: the recorded calls, the console text, and the layout that
// maps data to pixels.
struct Painted {
    RecordingSurface surface;
    std::string console;
    PaintedLayout layout;
};

// Paints into the pane (0, 0)-(right, bottom). The capture lives only for this call, so console
// holds this paint's lines alone.
void PaintInto(const Graph& graph, Painted& painted, int right = 400, int bottom = 300)
{
    TraceCapture capture;
    painted.layout = PaintGraph(graph, painted.surface, 0, 0, right, bottom);
    painted.console = capture.Text();
}

// Line segments of one colour, in drawing order. The tests tell grid, markers, bands and traces
// apart by giving each its own colour.
std::vector<SurfaceCall> LinesInColour(const RecordingSurface& surface, Rgb colour)
{
    std::vector<SurfaceCall> lines;
    for (const SurfaceCall& call : surface.CallsOf(Kind::LineTo))
        if (call.colour == colour)
            lines.push_back(call);
    return lines;
}

}  // namespace

TEST(NiceStep, PicksTheNearestOfOneTwoFiveTimesAPowerOfTen)
{
    struct Case { double raw, step; };
    // The choice switches between 14.9 and 15, 31.9 and 32, and 70.9 and 71. So 32 goes to 50 and
    // 71 to 100, not to the arithmetic midpoints 35 and 75. 0.37 rounds up to 0.5.
    const Case cases[] = {
        {0.37, 0.5}, {1, 1},     {1.5, 2},   {3.2, 5},       {7.1, 10},    {14, 10},     {14.9, 10},
        {15, 20},    {31.9, 20}, {32, 50},   {70.9, 50},     {71, 100},    {99, 100},    {0.001, 0.001},
        {2.3e6, 2e6}, {4.5e-7, 5e-7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        // Relative tolerance, because the steps range from 5e-7 to 2e6.
        EXPECT_NEAR(NiceStep(c.raw), c.step, c.step * 1e-12);
    }
}

TEST(NiceStep, HasNoStepForRawValuesWithoutOne)
{
    // Besides zero, negative and non-finite values, both ends of the double range also give 0.0.
    for (double raw : {0.0, -1.0, -1e-9, std::nan(""), std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()})
        EXPECT_EQ(NiceStep(raw), 0.0) << raw;
}

TEST(TickFormat, AcceptsOneDoubleConversionOnly)
{
    struct Case { const char* format; bool ok; };
    // Exactly one double conversion is accepted, with flags, width, precision and the l modifier
    // allowed (%-8.3lf). A * width, the L length, %n, %s, %d and a second conversion are refused.
    // A lone %% is no conversion, though it may follow one.
    const Case cases[] = {
        {"%g", true},   {"%g dB", true}, {"%g%%", true}, {"%g K", true}, {"%g M", true}, {"%-8.3lf", true},
        {"%e", true},   {"", false},     {"abc", false}, {"%s", false},  {"%d", false},  {"%g %g", false},
        {"%*g", false}, {"%", false},    {"%Lg", false}, {"%n", false},  {"%%", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsTickFormat(c.format), c.ok) << c.format;
    // %% prints a single %. A refused format such as %s falls back to the plain number. A field
    // width of 300 comes out in full, 300 characters long.
    EXPECT_EQ(FormatTickLabel("%g dB", -12.5), "-12.5 dB");
    EXPECT_EQ(FormatTickLabel("%g%%", 40), "40%");
    EXPECT_EQ(FormatTickLabel("%s", 3), "3");
    EXPECT_EQ(FormatTickLabel("%300.1f", 1).size(), 300u);
}

TEST(GraphPaint, GraphWithoutTracesPaintsNothing)
{
    // A title but no trace: PaintGraph returns before any surface call or console line.
    Graph graph;
    graph.SetTitle("Title");
    Painted painted;
    PaintInto(graph, painted);
    EXPECT_TRUE(painted.surface.Calls().empty());
    EXPECT_EQ(painted.console, "");
    EXPECT_EQ(painted.layout, PaintedLayout{});
}

TEST(GraphPaint, PaneOf400By300PutsLabelsGridAndPlotInPlace)
{
    Graph graph = StandardGraph();
    Painted painted;
    PaintInto(graph, painted);
    // The only console line of a successful paint of this graph.
    EXPECT_EQ(painted.console, "idealPixStep = 50\n");
    const PaintedLayout& l = painted.layout;
    EXPECT_EQ(l.plot, PANE_400_300);
    // The data's corners land on the inner rectangle's corners.
    EXPECT_NEAR((0 + l.xOffset) * l.xScale, 60, 1e-9);
    EXPECT_NEAR((100 + l.xOffset) * l.xScale, 390, 1e-9);
    EXPECT_NEAR((l.yTop - 0) * l.yScale, 250, 1e-9);
    EXPECT_NEAR((l.yTop - 10) * l.yScale, 33, 1e-9);

    const RecordingSurface& s = painted.surface;
    // The first font selected is the label font, upright, at the height worked out above.
    EXPECT_EQ(s.CallsOf(Kind::Font).front().font, (SurfaceFont{"Arial", FONT_HEIGHT, false}));
    // y labels from the top, each just above its grid line across the whole plot width.
    const std::vector<SurfaceCall> texts = s.CallsOf(Kind::Text);
    const char* yLabels[] = {"10", "8", "6", "4", "2", "0"};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(yLabels[i]);
        const SurfaceCall& text = texts[static_cast<size_t>(i)];
        EXPECT_EQ(text.text, yLabels[i]);
        EXPECT_EQ(text.x, PLOT_LEFT);
        EXPECT_EQ(text.colour, (Rgb{0, 0, 0}));
        // Each label stands one font height above the row of its value, so it reads just over its
        // grid line.
        const int row = static_cast<int>((l.yTop - std::stod(yLabels[i])) * l.yScale);
        EXPECT_EQ(text.y, row - FONT_HEIGHT);
    }
    const std::vector<SurfaceCall> grid = LinesInColour(s, {160, 160, 160});
    // Six horizontal lines for y 0..10 by 2 and six vertical ones for x 0..100 by 20, all grey.
    // The horizontal ones come first and run from the y labels' column to the plot's right edge.
    ASSERT_EQ(grid.size(), 6u + 6u);
    EXPECT_EQ(grid[0].fromX, PLOT_LEFT);
    EXPECT_EQ(grid[0].x, 390);
    // x labels from the right, rotated, reading up from 5 pixels above the plot bottom.
    const SurfaceCall* x100 = s.FindText("100");
    ASSERT_NE(x100, nullptr);
    EXPECT_TRUE(x100->font.rotated);
    EXPECT_EQ(x100->y, PLOT_BOTTOM - 5);
    // grid[6] is the vertical line for x = 100, since vertical lines are drawn from the right. The
    // rotated "100" stands one font height left of it, and the vertical lines run from the plot
    // top down to the pane bottom.
    EXPECT_EQ(x100->x, grid[6].x - FONT_HEIGHT);
    EXPECT_EQ(grid[6].fromY, 33);
    EXPECT_EQ(grid[6].y, PLOT_BOTTOM);
}

TEST(GraphPaint, RestoresThePenAndFontItFound)
{
    Graph graph = StandardGraph();
    Painted painted;
    // A pen set before painting, and the default font, must both be current again after the paint.
    painted.surface.SelectPen({1, 2, 3});
    PaintInto(graph, painted);
    EXPECT_EQ(painted.surface.Pen(), (Rgb{1, 2, 3}));
    EXPECT_EQ(painted.surface.Font(), SurfaceFont{});
}

TEST(GraphPaint, TooSmallPaneDrawsNothingAndReturnsNoLayout)
{
    struct Case { int right, bottom; const char* console; };
    // A wide but short pane is refused on its height alone. Panes of 3 x 3, zero or negative size
    // get an idealPixStep of 0. Each message gives the pane's size and then a second size derived
    // from it, and in every case the refusal comes before the first surface call.
    const Case cases[] = {
        {1000, 80, "idealPixStep = 31\nWindow [1000, 80] [919, 29] too small for graph\n"},
        // A plot under 4 pixels a side has no tick spacing at all.
        {3, 3, "idealPixStep = 0\nWindow [3, 3] [2, 3] too small for graph\n"},
        {0, 0, "idealPixStep = 0\nWindow [0, 0] [0, 0] too small for graph\n"},
        {-50, -20, "idealPixStep = 0\nWindow [-50, -20] [-47, -20] too small for graph\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.console);
        Graph graph = StandardGraph();
        Painted first;
        // The same graph paints normally at 400 x 300, so the refusal below depends only on the
        // pane size.
        PaintInto(graph, first);
        EXPECT_EQ(first.layout.plot, PANE_400_300);
        Painted painted;
        PaintInto(graph, painted, c.right, c.bottom);
        EXPECT_EQ(painted.console, c.console);
        EXPECT_TRUE(painted.surface.Calls().empty());
        // The pane that painted it keeps nothing to hit: the screen shows no plot.
        EXPECT_EQ(painted.layout, PaintedLayout{});
    }
}

TEST(GraphPaint, RectanglesAtTheLimitsOfIntArePaintedOrRefusedSafely)
{
    constexpr int LOW = std::numeric_limits<int>::min();
    constexpr int HIGH = std::numeric_limits<int>::max();
    Graph graph = StandardGraph();
    RecordingSurface surface;
    TraceCapture capture;
    // Right minus left here exceeds int's range, yet the paint succeeds and draws. The same
    // corners swapped make a negative size and are refused as too small.
    EXPECT_FALSE(PaintGraph(graph, surface, LOW, LOW, HIGH, HIGH).plot.IsEmpty());
    EXPECT_FALSE(surface.Calls().empty());
    const Graph inverted = StandardGraph();
    EXPECT_TRUE(PaintGraph(inverted, surface, HIGH, HIGH, LOW, LOW).plot.IsEmpty());
    EXPECT_NE(capture.Text().find("too small for graph"), std::string::npos);
}

TEST(GraphPaint, SingleYValueIsWidenedByOneOnTheSideAwayFromZero)
{
    struct Case { double y, low, high; };
    // A flat trace gets a one-unit range: y = 5 spans 4..5, y = 0 spans -1..0 and y = -5 spans
    // -5..-4. At 1e20, where subtracting one changes nothing in a double, the test expects a span
    // of 1e11 instead.
    const Case cases[] = {{5, 4, 5}, {0, -1, 0}, {-5, -5, -4}, {1e20, 1e20 - 1e11, 1e20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        Graph graph;
        AddPoints(graph, {0, 100}, {c.y, c.y});
        Painted painted;
        PaintInto(graph, painted);
        // Labels such as "1e+20" may widen the left margin; the rows stay.
        const PaintedLayout& l = painted.layout;
        EXPECT_EQ(l.plot.top, PANE_400_300.top);
        EXPECT_EQ(l.plot.bottom, PANE_400_300.bottom);
        // The top and bottom of that range fall on rows 33 and 250, within a thousandth of a
        // pixel.
        EXPECT_NEAR((l.yTop - c.high) * l.yScale, 33, 1e-3);
        EXPECT_NEAR((l.yTop - c.low) * l.yScale, 250, 1e-3);
    }
}

TEST(GraphPaint, GraphsWithoutFiniteDataStillPaintFrameAndLegend)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    Graph graph;
    graph.SetTitle("Nothing measured");
    // Only the third point has a finite x and only the first has a finite y, so no point is finite
    // in both and no red trace line appears. The NaN marker draws no line either. The title and
    // the legend name of the empty trace are still drawn, and the layout is the usual one.
    AddPoints(graph, {nan, inf, 1}, {1, 2, nan}, "nan");
    graph.AddTrace(0, nullptr, nullptr, "empty");
    graph.AddMarker(nan, {1, 1, 1}, false);
    graph.SetBandLabel(inf, "D1", "1", {2, 2, 2});
    Painted painted;
    PaintInto(graph, painted);
    EXPECT_EQ(painted.layout.plot, PANE_400_300);
    EXPECT_NE(painted.surface.FindText("Nothing measured"), nullptr);
    EXPECT_NE(painted.surface.FindText("empty"), nullptr);
    EXPECT_TRUE(LinesInColour(painted.surface, {255, 0, 0}).empty());
    EXPECT_TRUE(LinesInColour(painted.surface, {1, 1, 1}).empty());
}

TEST(GraphPaint, RangeTooWideToScaleIsRefused)
{
    Graph graph;
    // A y span of 2e308 overflows a double. Scaling is refused after the tick spacing is logged
    // and before anything is drawn.
    AddPoints(graph, {0, 1}, {-1e308, 1e308});
    Painted painted;
    PaintInto(graph, painted);
    EXPECT_EQ(painted.console,
              "idealPixStep = 50\nGraph range x [0, 1] y [-1e+308, 1e+308] cannot be scaled\n");
    EXPECT_TRUE(painted.surface.Calls().empty());
    EXPECT_EQ(painted.layout, PaintedLayout{});
}

TEST(GraphPaint, XTicksNearZeroAreLabelledZeroButYTicksAreNot)
{
    Graph graph;
    // Rotated texts are the x labels and upright ones the y labels. The x side shows a plain "0"
    // and no exponent, while the y labels for the same values do not include "0".
    AddPoints(graph, {-0.3, 0.3}, {-0.3, 0.3});
    Painted painted;
    PaintInto(graph, painted);
    std::vector<std::string> xLabels, yLabels;
    for (const SurfaceCall& text : painted.surface.CallsOf(Kind::Text))
        (text.font.rotated ? xLabels : yLabels).push_back(text.text);
    EXPECT_NE(std::find(xLabels.begin(), xLabels.end(), "0"), xLabels.end());
    for (const std::string& label : xLabels)
        EXPECT_EQ(label.find("e-"), std::string::npos) << label;
    // The repeated subtraction of 0.1 from 0.3 leaves a residue where zero should be.
    EXPECT_EQ(std::find(yLabels.begin(), yLabels.end(), "0"), yLabels.end());
}

TEST(GraphPaint, BadTickFormatsFallBackToPlainNumbers)
{
    Graph graph = StandardGraph();
    // Both formats fail IsTickFormat, the x one through %s and the y one through a second
    // conversion. The labels then show the bare values.
    graph.SetXFormat("%s");
    graph.SetYFormat("%g %s dB");
    Painted painted;
    PaintInto(graph, painted);
    EXPECT_NE(painted.surface.FindText("100"), nullptr);
    EXPECT_NE(painted.surface.FindText("10"), nullptr);
}

TEST(GraphPaint, TitleIsCentredRightOfTheYLabelsAndShrunkWhenTooWide)
{
    // Text widths come from the recording surface's character width for a font height, so expected
    // positions can be computed exactly.
    const int charW = RecordingSurface::CharWidth(FONT_HEIGHT);
    const int labelW = 2 * charW;  // "10"
    // Room for the title runs from the end of the widest y label, "10", to the plot's right edge.
    const int avail = 390 - labelW - PLOT_LEFT;
    struct Case { std::string title; const char* yFormat; int fontHeight; };
    // A short title keeps the label font. The wide one shrinks its font in the ratio of avail to
    // its width in the label font. When the labels leave no room at all, the title is not drawn.
    const Case cases[] = {
        {"Spectrum", "%g", FONT_HEIGHT},
        {std::string(40, 'W'), "%g", avail * FONT_HEIGHT / (40 * charW)},  // 440 pixels in the label font
        {"Lost", "%g ...................................... units", 0},   // labels wider than the plot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Graph graph = StandardGraph();
        graph.SetTitle(c.title);
        graph.SetYFormat(c.yFormat);
        Painted painted;
        PaintInto(graph, painted);
        const SurfaceCall* title = painted.surface.FindText(c.title);
        if (c.fontHeight == 0) {
            EXPECT_EQ(title, nullptr);
            continue;
        }
        ASSERT_NE(title, nullptr);
        const int topRow = static_cast<int>((painted.layout.yTop - 10) * painted.layout.yScale);  // grid line of y = 10
        const int titleW = static_cast<int>(c.title.size()) * RecordingSurface::CharWidth(c.fontHeight);
        EXPECT_EQ(title->font, (SurfaceFont{"Arial", c.fontHeight, false}));
        // The title is centred in the available room. It sits one label-font height above the top
        // grid line, even when the title's own font has shrunk.
        EXPECT_EQ(title->x, PLOT_LEFT + labelW + (avail - titleW) / 2);
        EXPECT_EQ(title->y, topRow - FONT_HEIGHT);
    }
}

TEST(GraphPaint, MarkersOnTheEdgesAreDrawnAndOnePixelOutsideAreNot)
{
    Graph graph = StandardGraph();
    // Only its layout is used, to turn the chosen columns into marker x values.
    Painted layout;
    PaintInto(graph, layout);
    struct Case { int column; Rgb colour; bool tickOnly; bool drawn; };
    // Columns 60 and 390 are the inner plot's edges and get a line; 59 and 391 lie one pixel
    // outside and do not. A full marker starts at row 33 and a tick-only one at 250. Both end at
    // the pane's bottom row.
    const Case cases[] = {
        {59, {1, 0, 0}, false, false}, {60, {2, 0, 0}, false, true}, {200, {3, 0, 0}, true, true},
        {390, {4, 0, 0}, true, true},  {391, {5, 0, 0}, false, false},
    };
    for (const Case& c : cases)
        graph.AddMarker(XAtColumn(layout.layout, c.column), c.colour, c.tickOnly);
    Painted painted;
    PaintInto(graph, painted);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const std::vector<SurfaceCall> lines = LinesInColour(painted.surface, c.colour);
        ASSERT_EQ(lines.size(), c.drawn ? 1u : 0u);
        if (!c.drawn)
            continue;
        EXPECT_EQ(lines[0].fromX, c.column);
        EXPECT_EQ(lines[0].x, c.column);
        EXPECT_EQ(lines[0].fromY, c.tickOnly ? 250 : 33);
        EXPECT_EQ(lines[0].y, PLOT_BOTTOM);
    }
}

TEST(GraphPaint, BandNamesNeedToBeStrictlyNarrowerThanTheirBand)
{
    const int charW = RecordingSurface::CharWidth(FONT_HEIGHT);
    struct Case { int width; const char* longName; const char* shortName; const char* drawn; };
    // A name is drawn only when its pixel width is strictly less than its band's. The long name is
    // tried first, then the short one. An empty long name means no label at all, even when the
    // short one would fit.
    const Case cases[] = {
        {2 * charW + 1, "D1", "1", "D1"},
        {2 * charW, "D1", "1", "1"},      // exactly as wide: the short name instead
        {charW, "D1", "1", nullptr},      // neither fits
        {5 * charW, "D1", "", "D1"},
        {charW, "D1", "", nullptr},
        {5 * charW, "", "1", nullptr},    // no long name, no label at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // Data along the top and one point at the bottom right: the bottom left, where the
        // names go, is free of traces.
        Graph graph;
        AddPoints(graph, {0, 100}, {10, 10}, "top");
        AddPoints(graph, {100}, {0}, "corner");
        Painted layout;
        PaintInto(graph, layout);
        const Rgb colour = {10, 20, 30};
        // No earlier label exists, so the band runs from the plot's left edge, column 60, to this
        // boundary at 60 + width.
        graph.SetBandLabel(XAtColumn(layout.layout, 60 + c.width), c.longName, c.shortName, colour);
        Painted painted;
        PaintInto(graph, painted);
        const std::vector<SurfaceCall> boundary = LinesInColour(painted.surface, colour);
        ASSERT_EQ(boundary.size(), 1u);
        EXPECT_EQ(boundary[0].fromX, 60 + c.width);
        EXPECT_EQ(boundary[0].fromY, 33);
        EXPECT_EQ(boundary[0].y, PLOT_BOTTOM);
        std::vector<SurfaceCall> names;
        for (const SurfaceCall& text : painted.surface.CallsOf(Kind::Text))
            if (text.colour == colour)
                names.push_back(text);
        if (c.drawn == nullptr) {
            EXPECT_TRUE(names.empty());
            continue;
        }
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0].text, c.drawn);
        const int nameW = static_cast<int>(names[0].text.size()) * charW;
        // Centred in the band. For example, width 2 * charW + 1 with "D1" gives x = 60 + 1 / 2 =
        // 60 in integer arithmetic.
        EXPECT_EQ(names[0].x, 60 + (c.width - nameW) / 2);
        // Above the x labels ("100" is the longest) rather than on the lowest data row.
        EXPECT_EQ(names[0].y, PLOT_BOTTOM - 5 - 3 * charW - FONT_HEIGHT);
    }
}

TEST(GraphPaint, BandsSplitThePlotBetweenTheirBoundaries)
{
    Graph graph = StandardGraph();
    Painted layout;
    PaintInto(graph, layout);
    const Rgb colour = {0, 0, 128};
    // Left of the plot: no line, no name, but it starts the next band.
    graph.SetBandLabel(XAtColumn(layout.layout, 30), "U0", "0", colour);
    // Each label names the band ending at its x. That band starts at the previous label or at the
    // plot's left edge.
    graph.SetBandLabel(XAtColumn(layout.layout, 200), "D1", "1", colour);
    graph.SetBandLabel(XAtColumn(layout.layout, 300), "U1", "2", colour);
    // Beyond the right edge: the name is centred in what is left of the plot.
    graph.SetBandLabel(XAtColumn(layout.layout, 500), "D2", "3", colour);
    Painted painted;
    PaintInto(graph, painted);
    std::vector<int> lines;
    for (const SurfaceCall& line : LinesInColour(painted.surface, colour))
        lines.push_back(line.x);
    // Boundary lines appear only where the column lies within the plot, so the labels at columns
    // 30 and 500 draw none.
    EXPECT_EQ(lines, (std::vector<int>{200, 300}));
    const int charW = RecordingSurface::CharWidth(FONT_HEIGHT);
    EXPECT_EQ(painted.surface.FindText("U0"), nullptr);
    // The widths 140, 100 and 90 are the spans 60-200, 200-300 and 300-390. The last one is cut at
    // the plot's right edge.
    EXPECT_EQ(painted.surface.FindText("D1")->x, 60 + (140 - 2 * charW) / 2);
    EXPECT_EQ(painted.surface.FindText("U1")->x, 200 + (100 - 2 * charW) / 2);
    EXPECT_EQ(painted.surface.FindText("D2")->x, 300 + (90 - 2 * charW) / 2);
}

TEST(GraphPaint, LegendTakesOneLinePerTraceInTheTraceColourAtTheTopRightWhenFree)
{
    // Flat traces along the bottom leave the top right corner free.
    Graph graph;
    // Six flat traces along y = 0, one of them named "". The seventh is a single point at (100,
    // 10), which sets the y range to 0..10 without drawing a line.
    for (int i = 0; i < 6; ++i)
        AddPoints(graph, {0, 100}, {0, 0}, i == 1 ? "" : "t" + std::to_string(i));
    AddPoints(graph, {100}, {10}, "t6");
    Painted painted;
    PaintInto(graph, painted);
    const SurfaceCall* first = painted.surface.FindText("t0");
    const SurfaceCall* seventh = painted.surface.FindText("t6");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(seventh, nullptr);
    // x = 390 - 20 * 11 = 170 and y = 33 + 10 = 43. Each later trace goes one font height lower,
    // and the unnamed index 1 still takes its row, so t6 lands six rows down.
    EXPECT_EQ(first->x, 390 - 20 * (FONT_HEIGHT / 2));
    EXPECT_EQ(first->y, 33 + 10);
    EXPECT_EQ(seventh->x, first->x);
    EXPECT_EQ(seventh->y, first->y + 6 * FONT_HEIGHT);
    // Names are written in their trace's colour: red for index 0, blue for index 2.
    EXPECT_EQ(first->colour, (Rgb{255, 0, 0}));
    EXPECT_EQ(painted.surface.FindText("t2")->colour, (Rgb{0, 0, 255}));
    EXPECT_EQ(painted.layout.plot, PANE_400_300);
}

TEST(GraphPaint, LegendMovesToWhereNoTraceRunsOrAboveThePlot)
{
    // A trace along the top: the legend leaves the top right for the free space below.
    Graph low;
    // The trace at y = 9 crosses the legend's usual rows from 43 downward, and the points at 0 and
    // 10 fix the range. The legend therefore moves lower while the plot stays where it was.
    AddPoints(low, {0, 100}, {9, 9}, "along the top");
    AddPoints(low, {0}, {0}, "floor");
    AddPoints(low, {0}, {10}, "ceiling");
    Painted lowPainted;
    PaintInto(low, lowPainted);
    const SurfaceCall* name = lowPainted.surface.FindText("along the top");
    ASSERT_NE(name, nullptr);
    EXPECT_GT(name->y, 33 + 10);
    EXPECT_EQ(lowPainted.layout.plot, PANE_400_300);

    // Traces zigzagging over the whole plot leave no room: the names go in one line into a
    // strip above the plot, which starts lower by that line.
    Graph full;
    std::vector<double> x, y;
    // 201 points alternate between 0 and 10 every half unit, crossing every part of the plot.
    for (int i = 0; i <= 200; ++i) {
        x.push_back(i * 0.5);
        y.push_back(i % 2 == 0 ? 0 : 10);
    }
    AddPoints(full, x, y, "zig");
    AddPoints(full, x, y, "zag");
    Painted fullPainted;
    PaintInto(full, fullPainted);
    const SurfaceCall* zig = fullPainted.surface.FindText("zig");
    const SurfaceCall* zag = fullPainted.surface.FindText("zag");
    ASSERT_NE(zig, nullptr);
    ASSERT_NE(zag, nullptr);
    EXPECT_EQ(zig->y, zag->y);
    EXPECT_LT(zig->x, zag->x);
    // The strip's text ends at or above the plot's new top, which now lies below the usual row 33.
    EXPECT_LE(zig->y + zig->font.height, fullPainted.layout.plot.top);
    EXPECT_GT(fullPainted.layout.plot.top, PANE_400_300.top);
}

TEST(GraphPaint, LegendLeavesAMarkerLineUncovered)
{
    // Flat traces along the bottom leave the top right corner, where the legend stands,
    // free but for a marker line through the legend's place; a tick-only marker leaves it
    // free.
    for (const bool tickOnly : {false, true}) {
        Graph graph;
        AddPoints(graph, {0, 100}, {0, 0}, "the floor");
        AddPoints(graph, {0}, {10}, "t1");
        // x = 60 maps to column 60 + 60 * 3.3 = 258, inside the top-right area where the legend
        // stands. A full-height marker there moves the legend off its column. A tick-only marker,
        // drawn only from row 250 down, lets it stay.
        graph.AddMarker(60, Rgb{255, 0, 255}, tickOnly);
        Painted painted;
        PaintInto(graph, painted);
        const SurfaceCall* name = painted.surface.FindText("the floor");
        ASSERT_NE(name, nullptr);
        const TextBox box = RecordingSurface::BoxOf(*name);
        const auto markerColumn = std::lround((60 + painted.layout.xOffset) * painted.layout.xScale);
        const bool covers = box.left <= markerColumn && markerColumn < box.right && box.bottom > painted.layout.plot.top;
        EXPECT_EQ(covers, tickOnly) << tickOnly << ": legend " << box.left << " to " << box.right << ", marker at "
                                    << markerColumn;
    }
}

TEST(GraphPaint, SinglePointTraceDrawsNoLineButItsLegend)
{
    Graph graph;
    // One point makes no segment, so nothing is drawn in index 0's red. The legend still names the
    // trace, and the layout is the usual one.
    AddPoints(graph, {3}, {7}, "alone");
    Painted painted;
    PaintInto(graph, painted);
    EXPECT_TRUE(LinesInColour(painted.surface, {255, 0, 0}).empty());
    EXPECT_NE(painted.surface.FindText("alone"), nullptr);
    EXPECT_EQ(painted.layout.plot, PANE_400_300);
}

TEST(GraphPaint, TinyPaneStillPaintsWithFontsOfAtLeastOnePixel)
{
    Graph graph = StandardGraph();
    graph.SetTitle("Tiny");
    Painted painted;
    PaintInto(graph, painted, 8, 8);
    // The labels need wider margins than such a pane has.
    EXPECT_EQ(painted.console, "idealPixStep = 1\nWindow [8, 8] [2, -3] too small for graph\n");
    std::vector<SurfaceCall> fonts = painted.surface.CallsOf(Kind::Font);
    ASSERT_FALSE(fonts.empty());
    fonts.pop_back();  // the surface's own font, restored
    // Unlike the panes of the too-small test, this one gets as far as selecting fonts before it is
    // refused. Each of those fonts is at least one pixel high.
    for (const SurfaceCall& font : fonts)
        EXPECT_GE(font.font.height, 1);
    EXPECT_EQ(painted.surface.Font(), SurfaceFont{});
}

// Shaded spans go beneath everything else of the data, over the inner plot's height, cut to
// its width; one wholly outside is left out. The note stands inside the plot, top left.
TEST(GraphPaint, ShadedSpansLieBeneathTheTracesAndTheNoteInsideThePlot)
{
    Graph graph = StandardGraph();
    Painted layout;
    PaintInto(graph, layout);
    struct Case { double low, high; Rgb colour; bool drawn; int left, right; };
    // Given in pixel columns: 100..200 lies inside the plot. The data span -50..-10 lies left of x
    // = 0 and is left out. 300..1000 is cut at the right edge, column 390.
    const Case cases[] = {
        {XAtColumn(layout.layout, 100), XAtColumn(layout.layout, 200), {1, 2, 3}, true, 100, 200},
        {-50.0, -10.0, {4, 5, 6}, false, 0, 0},
        {XAtColumn(layout.layout, 300), 1000.0, {7, 8, 9}, true, 300, 390},
    };
    for (const Case& c : cases)
        graph.AddShadedSpan(c.high, c.low, c.colour, "xDSL"); // either order
    graph.SetNote("Centre frequency unknown");
    Painted painted;
    PaintInto(graph, painted);
    const std::vector<SurfaceCall> shades = painted.surface.CallsOf(Kind::Shade);
    // Only the two visible spans make Shade calls, in the order they were added, each from row 33
    // to row 250.
    ASSERT_EQ(shades.size(), 2u);
    size_t s = 0;
    for (const Case& c : cases) {
        if (!c.drawn)
            continue;
        SCOPED_TRACE(c.left);
        EXPECT_EQ(shades[s].colour, c.colour);
        EXPECT_EQ(shades[s].fromX, c.left);
        EXPECT_EQ(shades[s].x, c.right);
        EXPECT_EQ(shades[s].fromY, PANE_400_300.top);
        EXPECT_EQ(shades[s].y, PANE_400_300.bottom);
        ++s;
    }
    // Beneath the trace: every shade comes before the trace's first line.
    const auto& calls = painted.surface.Calls();
    const auto firstShade = std::find_if(calls.begin(), calls.end(), [](const SurfaceCall& c) { return c.kind == Kind::Shade; });
    const auto firstTraceLine = std::find_if(calls.begin(), calls.end(), [&](const SurfaceCall& c) {
        return c.kind == Kind::LineTo && c.colour == graph.m_traces[0]->m_colour;
    });
    // Iterator order is call order, so the first shade must come before the first red line.
    EXPECT_LT(firstShade, firstTraceLine);
    const SurfaceCall* note = painted.surface.FindText("Centre frequency unknown");
    ASSERT_TRUE(note);
    EXPECT_GT(note->x, PANE_400_300.left);
    EXPECT_GE(note->y, PANE_400_300.top);
    // The note sits at the plot's top left, within two label heights of its top row, and covers no
    // other text such as the legend.
    EXPECT_LT(note->y, PANE_400_300.top + 2 * FONT_HEIGHT);
    EXPECT_TRUE(painted.surface.OverlappingTexts().empty());

    // A note wider than the plot gives way to its short form.
    graph.SetNote(std::string(60, 'n'), "short");
    Painted narrow;
    PaintInto(graph, narrow);
    // Only the short form is recorded; the long note is not drawn at all.
    EXPECT_EQ(narrow.surface.FindText(std::string(60, 'n')), nullptr);
    EXPECT_NE(narrow.surface.FindText("short"), nullptr);
}
