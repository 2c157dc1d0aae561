// The campaign summary (export/CampaignSummary.h) of a results table, as batch --summary,
// merge --summary and the summary command write it.
#pragma once

#include <string>

struct ReportOptions;

// Writes the summary of the table `tableBase` (.jsonl read) into `folder`; each row links to
// its report under `reportsFolder` (batch --reports) when that report is there. The exit
// code: 0, or 1 after a one-line reason.
int WriteTableSummary(const std::string& tableBase, const std::string& folder, const std::string& reportsFolder,
                      const ReportOptions& images);
