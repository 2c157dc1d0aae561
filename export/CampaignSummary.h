// A campaign at a glance: graphs over its results table (each recording's xDSL share and
// rate error with their uncertainties, a histogram of the share with the detections
// counted) drawn by the graph painter as PNG and SVG, and an index.html holding them and
// the table, each recording's row linked to its report folder where there is one.
#pragma once

#include "export/ResultsTable.h"

#include <string>
#include <vector>

struct CampaignSummaryOptions {
    std::string folder;                      // where the files go; made when missing
    std::vector<std::string> reportFolders;  // per row: its report folder, or empty for none
    int width = 1000;                        // image size in pixels
    int height = 600;
};

// The files written: share, rate-error and share-histogram (.png and .svg each) and
// index.html. A figure a row lacks (refused, failed, not measured) is left out of the
// graphs, never drawn as a number it is not. False with the reason when a file could not
// be written.
bool WriteCampaignSummary(const std::vector<TableRow>& rows, const CampaignSummaryOptions& options,
                          std::string* error);

// Text as HTML shows it literally, in an element or a quoted attribute.
std::string HtmlEscaped(const std::string& text);
