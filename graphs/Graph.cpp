/*
 * Fills a Graph one call at a time. AddTrace takes ownership of a trace's arrays, gives it a
 * colour from its index and widens the graph's running x and y bounds. The setters copy text,
 * formats and axis titles into the graph's fields. Markers go into fixed parallel arrays up to
 * their cap. Band labels are kept in an ordered map keyed by x, and shaded spans in a vector.
 */
#include "graphs/Graph.h"

#include "graphs/GraphPalette.h"

#include <algorithm>
#include <cmath>
#include <utility>

int Graph::AddTrace(int count, std::unique_ptr<double[]> x, std::unique_ptr<double[]> y, const std::string& name,
                    std::unique_ptr<uint8_t[]> altFlags)
{
    if (m_traceCount >= MAX_TRACES)
        return -1;
    // A zeroed count makes the bounds loop read nothing, so no element of a null or missing array
    // is ever touched.
    if (count < 0 || !x || !y)
        count = 0;

    const int index = m_traceCount;
    auto trace = std::make_unique<GraphTrace>();
    trace->m_count = count;
    trace->m_x = std::move(x);
    trace->m_y = std::move(y);
    trace->m_altFlags = std::move(altFlags);
    // The colour depends only on the index, so the third trace added always gets the same colour.
    trace->m_colour = TraceColour(index);
    trace->m_altColour = AltColourFor(trace->m_colour);
    trace->m_name = name;

    const double* xs = trace->m_x.get();
    const double* ys = trace->m_y.get();
    // Only finite values enter the bounds: an infinite bound would leave the painter no scale
    // at all, while the finite points still deserve one. The painter skips the others.
    for (int i = 0; i < count; ++i) {
        if (std::isfinite(xs[i])) {
            if (xs[i] > m_xMax)
                m_xMax = xs[i];
            if (xs[i] < m_xMin)
                m_xMin = xs[i];
        }
        if (std::isfinite(ys[i])) {
            if (ys[i] > m_yMax)
                m_yMax = ys[i];
            if (ys[i] < m_yMin)
                m_yMin = ys[i];
        }
    }

    // The index was m_traceCount before this call, so slots fill in order from 0 and m_traceCount
    // never passes MAX_TRACES.
    m_traces[static_cast<size_t>(index)] = std::move(trace);
    m_traceCount = index + 1;
    return index;
}

void Graph::SetTitle(const std::string& title)
{
    m_title = title;
}

void Graph::SetXFormat(const std::string& format)
{
    m_xFormat = format;
}

void Graph::SetYFormat(const std::string& format)
{
    m_yFormat = format;
}

void Graph::SetAxisTitles(AxisTitle x, AxisTitle y)
{
    m_xTitle = std::move(x);
    m_yTitle = std::move(y);
}

void Graph::SetBandLabel(double x, const std::string& longName, const std::string& shortName, Rgb colour)
{
    // A NaN key would break the map's ordering; such a band has no place on the axis anyway.
    if (std::isnan(x))
        return;
    // operator[] overwrites any label already stored under the same x.
    m_bandLabels[x] = BandLabel{longName, shortName, colour};
}

void Graph::AddMarker(double x, Rgb colour, bool tickOnly)
{
    if (m_markerCount >= MAX_MARKERS)
        return;
    // The cap check above keeps i below MAX_MARKERS, so all three parallel arrays take the same
    // slot.
    const auto i = static_cast<size_t>(m_markerCount);
    m_markerX[i] = x;
    m_markerColour[i] = colour;
    m_markerTickOnly[i] = tickOnly;
    ++m_markerCount;
}

void Graph::AddShadedSpan(double low, double high, Rgb colour, const std::string& name)
{
    if (!std::isfinite(low) || !std::isfinite(high))
        return;
    // Stored ordered: AddShadedSpan(5, 2, ...) keeps m_low 2 and m_high 5.
    m_shadedSpans.push_back(ShadedSpan{std::min(low, high), std::max(low, high), colour, name});
}

void Graph::SetNote(const std::string& note, const std::string& shortNote)
{
    m_note = note;
    m_shortNote = shortNote;
}
