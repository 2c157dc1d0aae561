// The one plot description that every analysis fills and the view draws: up to 20 traces,
// tick-label formats, a title, up to 10 vertical markers, named bands along x, shaded spans
// of x beneath the traces and a short note. A Graph is
// filled once and then only read; the painter (GraphPainter.h) takes it const and hands the
// pixel layout of each paint back to whoever painted it.
#pragma once

#include "graphs/Rgb.h"

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct GraphTrace {
    int m_count = 0;                        // points in m_x, m_y and m_altFlags
    std::unique_ptr<double[]> m_x;          // x values, in any order (normally ascending)
    std::unique_ptr<double[]> m_y;
    // Per point, or null: nonzero draws the segment ending at this point (and, for point 0,
    // the start of the line) in m_altColour.
    std::unique_ptr<uint8_t[]> m_altFlags;
    Rgb m_colour;                           // line and legend text
    Rgb m_altColour;
    std::string m_name;                     // legend text
};

// What an axis shows and in which unit ("Frequency", "MHz"); drawn as "Frequency (MHz)"
// beside the axis. Either part may be empty; an empty name draws nothing. The tick labels
// show the values times m_tickScale, for values far from 1 whose unit then says the power
// of ten ("x10^12"); the values themselves stay as they are.
struct AxisTitle {
    std::string m_name;
    std::string m_unit;
    double m_tickScale = 1.0;
    std::string Text() const { return m_name.empty() || m_unit.empty() ? m_name : m_name + " (" + m_unit + ")"; }
    friend bool operator==(const AxisTitle&, const AxisTitle&) = default;
};

struct BandLabel {
    std::string m_longName;   // drawn when it fits in the band
    std::string m_shortName;  // drawn when only this fits
    Rgb m_colour;             // boundary line and label text
};

// A stretch of x shaded from the bottom of the plot to its top, beneath everything drawn in it.
struct ShadedSpan {
    double m_low = 0.0;       // graph x units
    double m_high = 0.0;
    Rgb m_colour;             // drawn translucent, so the grid shows through
    std::string m_name;       // what it marks, for exports
};

class Graph {
public:
    static constexpr int MAX_TRACES = 20;
    static constexpr int MAX_MARKERS = 10;

    Graph() = default;
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;
    Graph(Graph&&) = default;
    Graph& operator=(Graph&&) = default;

    // Takes ownership of x, y and altFlags (count elements each) and returns the new trace's
    // index, or -1 when the graph already holds MAX_TRACES traces. The arrays are passed by
    // value, so on refusal they are released when this call returns and the graph is left
    // exactly as it was. A negative count, or a null x or y, gives a trace of zero points
    // (it still takes an index and a legend line) rather than a read through a bad array.
    int AddTrace(int count, std::unique_ptr<double[]> x, std::unique_ptr<double[]> y, const std::string& name,
                 std::unique_ptr<uint8_t[]> altFlags = nullptr);

    void SetTitle(const std::string& title);
    // Tick-label formats: printf with exactly one floating-point conversion ("%g dB", "%g%%").
    void SetXFormat(const std::string& format);
    void SetYFormat(const std::string& format);
    // What each axis shows, drawn below the x tick labels and left of the y tick labels.
    void SetAxisTitles(AxisTitle x, AxisTitle y);

    // Names the band that ends at x (from the previous key, or the left edge); an entry at
    // exactly the same x is replaced. A NaN x is ignored.
    void SetBandLabel(double x, const std::string& longName, const std::string& shortName, Rgb colour);

    // Adds a vertical marker; once MAX_MARKERS are held, further markers are dropped.
    void AddMarker(double x, Rgb colour, bool tickOnly);
    // Shades x from low to high (either order); a bound that is not finite is refused.
    void AddShadedSpan(double low, double high, Rgb colour, const std::string& name);
    // A line of text drawn inside the plot, top left, where it covers no trace if it can;
    // the short form where the whole line does not fit across the plot.
    void SetNote(const std::string& note, const std::string& shortNote = {});

    int m_traceCount = 0;
    std::array<std::unique_ptr<GraphTrace>, MAX_TRACES> m_traces;
    std::string m_title;
    std::string m_xFormat = "%g";
    std::string m_yFormat = "%g";
    AxisTitle m_xTitle;                     // empty: none
    AxisTitle m_yTitle;
    // The y tick labels read the value negated: an axis running down (time in a waterfall)
    // is plotted as -y.
    bool m_yLabelsNegated = false;
    // Union of the finite coordinates of all points ever added; NaN and infinity never move a bound.
    double m_xMax = std::numeric_limits<double>::lowest();
    double m_xMin = std::numeric_limits<double>::max();
    double m_yMax = std::numeric_limits<double>::lowest();
    double m_yMin = std::numeric_limits<double>::max();
    double m_heightFraction = 1.0;  // share of the painted height that the plot uses
    double m_widthFraction = 0.95;  // share of the painted width, centred
    int m_markerCount = 0;
    std::array<double, MAX_MARKERS> m_markerX{};  // graph x units
    std::array<Rgb, MAX_MARKERS> m_markerColour{};
    // True: a short tick across the x-label band only; false: a line over the full height.
    std::array<bool, MAX_MARKERS> m_markerTickOnly{};
    // Key: x where a band ends, ascending.
    std::map<double, BandLabel> m_bandLabels;
    std::vector<ShadedSpan> m_shadedSpans;  // in the order added
    std::string m_note;                     // empty: none
    std::string m_shortNote;                // empty: none
};
