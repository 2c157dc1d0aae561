// What analyze and compare share: the report options and the exit on a finished document.
#pragma once

#include "cli/Commands.h"
#include "cli/Report.h"

#include <optional>

// Takes "--out DIR", "--json FILE" and "--image-size WxH" out of args.
std::optional<std::string> TakeReportOptions(Arguments& args, ReportOptions& options);

// Writes the report of a finished document and returns the exit code.
int FinishReport(CQuorvaneDoc& doc, const std::string& file, const ReportOptions& options);
