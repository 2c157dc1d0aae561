// What analyze and compare leave behind: every graph slot in use as PNG and SVG, and a
// JSON summary of the recording, the measurements and the graphs.
#pragma once

#include <string>

class CQuorvaneDoc;

struct ReportOptions {
    std::string outFolder; // slot-N.png and slot-N.svg go here; empty: no images
    std::string jsonPath;  // the summary; empty: none
    int width = 1000;      // image size in pixels
    int height = 600;
};

// The JSON summary of a document read (or made) from `file`.
std::string SummaryJson(const CQuorvaneDoc& doc, const std::string& file, bool accepted);

// Writes the images and the summary; false with the reason in *error when a file could
// not be written.
bool WriteReport(CQuorvaneDoc& doc, const std::string& file, bool accepted, const ReportOptions& options,
                 std::string* error);
