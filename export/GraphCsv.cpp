/*
 * Produces the CSV text of one graph in a document. The text has "#" header lines naming the
 * recording, the slot with its role and title, every field of the view and analysis settings, and
 * the markers. A column heading follows, then one row per point of each trace. Units come from
 * AxisUnit on the tick-label formats, with fallbacks to the axis titles and, for x, to the slot's
 * role.
 */
#include "export/GraphCsv.h"

#include "document/QuorvaneDoc.h"
#include "graphs/Graph.h"

#include <cmath>
#include <cstdio>
#include <span>

namespace {

// A field quoted where it holds a separator, a quote or a line break.
std::string Field(const std::string& text)
{
    // Quotes the field and doubles each inner quote; for example, a"b,c becomes "a""b,c".
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string Number(double value)
{
    // A value that is not finite becomes an empty cell.
    if (!std::isfinite(value))
        return {};
    char text[32];
    // Ten significant digits keep a value's precision well past what the tick labels show.
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

std::string Heading(const char* axis, const std::string& unit)
{
    return unit.empty() ? std::string(axis) : std::string(axis) + " (" + unit + ")";
}

// Where the tick labels carry no unit, what the graph's role says the axis is.
std::string XUnit(SlotRole role, const Graph& graph)
{
    // The x unit comes from the tick format first, then from the axis title, then from the role.
    std::string unit = AxisUnit(graph.m_xFormat);
    if (unit.empty())
        unit = graph.m_xTitle.m_unit;
    if (!unit.empty())
        return unit;
    switch (role) {
    case SlotRole::FftOfFft:
    case SlotRole::SuppressedFftOfFft:
        return "tones per MHz";
    case SlotRole::PpmSweep:
        return "ppm";
    case SlotRole::IqRotate:
        return "degrees";
    default:
        return {};
    }
}

// Takes a copy: the field table hands out accessors to values that may be changed.
template <class Params>
void WriteSettings(std::string& csv, const char* set, Params params)
{
    for (const auto& entry : Params::Fields()) {
        std::string line = "# " + std::string(set) + ": " + entry.field.label + " = " +
                           FieldText(entry.field, entry.value(params));
        if (*entry.field.unit != '\0')
            line += " " + std::string(entry.field.unit);
        csv += line + "\n";
    }
}

}  // namespace

std::string AxisUnit(const std::string& format)
{
    // Searches for the first conversion letter after the first '%'. Everything after that letter
    // is the unit, with "%%" read as "%" and surrounding spaces trimmed. For example, "%.1f dB"
    // gives "dB" and "%g%%" gives "%".
    const size_t conversion = format.find_first_of("eEfFgGaA", format.find('%'));
    if (format.find('%') == std::string::npos || conversion == std::string::npos)
        return {};
    std::string unit;
    for (size_t i = conversion + 1; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%')
            ++i;
        unit += format[i];
    }
    const size_t first = unit.find_first_not_of(' ');
    unit = first == std::string::npos ? std::string() : unit.substr(first, unit.find_last_not_of(' ') - first + 1);
    if (unit == "K")
        return "kHz";
    if (unit == "M")
        return "MHz";
    return unit;
}

std::string GraphCsv(const CQuorvaneDoc& doc, int slot, const std::string& recording)
{
    const Graph* graph = doc.GraphIn(slot);
    if (graph == nullptr)
        return {};
    const SlotRole role = doc.RoleOf(slot);
    const std::string xUnit = XUnit(role, *graph);
    // Tick labels in a level unit other than the relative dB carry no unit; the axis title does.
    const std::string yFormatUnit = AxisUnit(graph->m_yFormat);
    // The axis title's unit is used only when the tick labels carry none and are not rescaled
    // (tick scale 1.0).
    const std::string yUnit = yFormatUnit.empty() && graph->m_yTitle.m_tickScale == 1.0 ? graph->m_yTitle.m_unit
                                                                                        : yFormatUnit;
    std::string csv = "# Quorvane graph data\n";
    csv += "# Recording: " + recording + "\n";
    csv += "# Graph: " + std::to_string(slot + 1) + " (" + SlotRoleName(role) + ") " + graph->m_title + "\n";
    WriteSettings(csv, "View Params", doc.ViewParams());
    WriteSettings(csv, "Analysis Params", doc.AnalysisParams());
    // Markers are capped at MAX_MARKERS even if the count is larger.
    for (int m = 0; m < graph->m_markerCount && m < Graph::MAX_MARKERS; ++m)
        csv += "# Marker " + std::to_string(m + 1) + ": x = " + Number(graph->m_markerX[static_cast<size_t>(m)]) +
               (xUnit.empty() ? "" : " " + xUnit) + "\n";
    csv += "trace,name," + Field(Heading("x", xUnit)) + "," + Field(Heading("y", yUnit)) + "\n";
    for (int t = 0; t < graph->m_traceCount && t < Graph::MAX_TRACES; ++t) {
        const GraphTrace* trace = graph->m_traces[static_cast<size_t>(t)].get();
        // A null trace or one without arrays is skipped, but the numbering stays t + 1, so the
        // trace column can have gaps.
        if (trace == nullptr || !trace->m_x || !trace->m_y)
            continue;
        const std::string prefix = std::to_string(t + 1) + "," + Field(trace->m_name) + ",";
        for (int i = 0; i < trace->m_count; ++i)
            csv += prefix + Number(trace->m_x[i]) + "," + Number(trace->m_y[i]) + "\n";
    }
    return csv;
}
