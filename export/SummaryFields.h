// The pieces the JSON summary and the results table share, so that a figure reads the same
// in both: numbers that are never NaN, the ratio's limit by name, the spans of the DMT.
#pragma once

#include "document/AnalysisResults.h" // the symbol analysis's figures

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <vector>

// Fields keep the order written: a reader scanning a summary sees the recording before
// the measurements and the graphs, and a table's columns stay in their order.
using Json = nlohmann::ordered_json;

// A value that is not finite, or absent, becomes null: no NaN or inf ever reaches a file.
Json JsonNumber(double value);
Json JsonNumber(std::optional<double> value);

// "none", "over_range" or "negative_other".
const char* RatioLimitName(NoiseRatioLimit limit);

// Where the DMT lies: one entry per span, lowest first, with its edges, whether they are
// absolute, the VDSL2 bands it falls in and its tones; empty when none was found.
Json XdslBandsJson(const std::vector<DmtSpan>& spans);

// The analysed stretch of the file: start and length in seconds and in frames, whether a
// range was asked for and whether the file's end cut it short.
Json RangeJson(const AnalysisResults& results);
// Seconds of `frames` at the results' sample rate; null without a rate.
Json FramesInSeconds(const AnalysisResults& results, int64_t frames);
