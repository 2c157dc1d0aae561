/*
 * Turns each over-time stretch of the analysis results into a JSON object keyed by COLUMNS,
 * shifting start times by the analysed range's start. OverTimeCsv then builds its rows from that
 * same JSON, so the two outputs carry the same numbers.
 */
#include "export/OverTime.h"

#include <array>
#include <cstdio>

namespace {

const std::array<const char*, 6> COLUMNS = {"start_s",
                                            "length_s",
                                            "xdsl_share_percent",
                                            "xdsl_share_uncertainty_percent",
                                            "detection_significance",
                                            "xdsl_detected"};

double RangeStartSeconds(const AnalysisResults& r)
{
    // A sample rate of zero or below gives offset 0. For example, startFrame 96000 at 48000 Hz
    // gives 2 s.
    return r.m_sampleRate > 0 ? static_cast<double>(r.m_range.startFrame) / r.m_sampleRate : 0.0;
}

} // namespace

Json OverTimeJson(const AnalysisResults& r)
{
    Json stretches = Json::array();
    const double offset = RangeStartSeconds(r);
    for (const StretchFigures& f : r.m_symbols.m_overTime)
        stretches.push_back({{COLUMNS[0], JsonNumber(offset + f.startSeconds)},
                             {COLUMNS[1], JsonNumber(f.lengthSeconds)},
                             {COLUMNS[2], JsonNumber(f.sharePercent)},
                             {COLUMNS[3], JsonNumber(f.shareUncertaintyPercent)},
                             {COLUMNS[4], JsonNumber(f.significance)},
                             {COLUMNS[5], f.detected}});
    return stretches;
}

std::string OverTimeCsv(const AnalysisResults& r)
{
    std::string text;
    // The header names come from the same COLUMNS as the JSON keys, so the columns line up with
    // the values.
    for (const char* column : COLUMNS)
        text += std::string(text.empty() ? "" : ",") + column;
    text += "\n";
    // The JSON's numbers, written the JSON's way: a figure reads alike in both.
    for (const Json& stretch : OverTimeJson(r)) {
        std::string line;
        for (const char* column : COLUMNS) {
            const Json& value = stretch[column];
            // A null becomes an empty cell. Every other value is dumped as JSON text, so the
            // detected flag reads true or false.
            line += (line.empty() ? "" : ",") + (value.is_null() ? std::string() : value.dump());
        }
        text += line + "\n";
    }
    return text;
}
