// What analyze and compare share: the report options and the exit on a finished document.
#pragma once

#include "cli/Commands.h"
#include "export/Report.h"

// Adds "--out DIR", "--json FILE" and "--image-size WxH", which fill `options`; the
// options must outlive the parse.
void AddReportOptions(CLI::App& command, ReportOptions& options);
// Adds "--image-size WxH" alone, which fills the options' width and height.
void AddImageSizeOption(CLI::App& command, ReportOptions& options);

// Writes the report of a finished document and returns the exit code.
int FinishReport(CQuorvaneDoc& doc, const std::string& file, const ReportOptions& options);

// analyze's overview of the whole recording as DIR/overview.png (none for a generated
// recording or a comparison); a recording too short for one gets a note on stderr. Returns
// the exit code.
int WriteOverviewImage(const CQuorvaneDoc& doc, const std::string& file, const ReportOptions& options);
