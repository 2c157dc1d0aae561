// What analyze and compare, and the desktop program's File > Export Report, leave behind:
// every graph slot in use as PNG and SVG, a JSON summary of the recording, the measurements
// and the graphs, and (from the desktop program) the console account.
#pragma once

#include <string>

class CQuorvaneDoc;

struct ReportOptions {
    std::string outFolder; // slot-N.png and slot-N.svg go here; empty: no images
    std::string jsonPath;  // the summary; empty: none
    std::string consolePath; // the console account, consoleText; empty: none
    std::string consoleText;
    int width = 1000;      // image size in pixels
    int height = 600;
};

// The JSON summary of a document read (or made) from `file`.
std::string SummaryJson(const CQuorvaneDoc& doc, const std::string& file, bool accepted);

// Writes the images, the summary and the console account; false with the reason in *error
// when a file could not be written. Each file is written under a temporary name and put in
// place only when complete.
bool WriteReport(const CQuorvaneDoc& doc, const std::string& file, bool accepted, const ReportOptions& options,
                 std::string* error);

// Makes what drawing images needs in a process without a desktop session (a runtime
// folder, an off-screen application object); false when it cannot be had.
bool ReadyForImages();

// Writes text to path through a temporary file beside it; false with the reason in *error.
bool WriteTextFile(const std::string& path, const std::string& text, std::string* error);
