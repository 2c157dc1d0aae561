// The xDSL share through the analysed range, stretch by stretch, as the JSON summary's
// analysis.xdsl_over_time and as the report folder's xdsl-over-time.csv. Times are seconds
// from the recording's first sample, so that a range's stretches read where they lie in the file.
#pragma once

#include "export/SummaryFields.h"

#include <string>

// One object per stretch: start_s, length_s, xdsl_share_percent,
// xdsl_share_uncertainty_percent, detection_significance, xdsl_detected.
Json OverTimeJson(const AnalysisResults& results);

// The same as CSV, a header line first; numbers that were not measured are empty cells.
std::string OverTimeCsv(const AnalysisResults& results);
