/*
 * Wires up the report options that analyze and compare share, and finishes their runs. The two Add
 * functions register options whose callbacks write straight into the caller's ReportOptions, so
 * those options must live through the parse. FinishReport completes the summary path and hands
 * over to WriteReport. WriteOverviewImage adds analyze's overview.png beside the graphs.
 */
#include "cli/ReportCommand.h"

#include "cli/Options.h"
#include "document/Overview.h"
#include "document/QuorvaneDoc.h"
#include "export/OverviewImage.h"
#include "graphs/qt/GraphImage.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>

void AddReportOptions(CLI::App& command, ReportOptions& options)
{
    AddTextOption(command, "--out", "DIR",
                  "writes every graph as DIR/slot-N.png and DIR/slot-N.svg, and the JSON summary as\n"
                  "DIR/summary.json unless --json names another file",
                  [&options](const std::string& folder) { options.outFolder = folder; });
    AddTextOption(command, "--json", "FILE", "writes the JSON summary to FILE",
                  [&options](const std::string& path) { options.jsonPath = path; });
    AddImageSizeOption(command, options);
}

void AddImageSizeOption(CLI::App& command, ReportOptions& options)
{
    // Used only to print the default size in the help, from ReportOptions' own initialisers.
    const ReportOptions defaults;
    AddTextOption(command, "--image-size", "WxH",
                  "the images' size in pixels, each 100 to 8000, default " + std::to_string(defaults.width) + "x" +
                      std::to_string(defaults.height),
                  [&options](const std::string& size) {
                      int width = 0, height = 0;
                      char tail = 0;
                      // The trailing %c catches anything after the height. "800x600" makes 2
                      // conversions and is taken; "800x600px" makes 3 and "800" makes 1, and both
                      // are refused. Out-of-range sizes are refused before options changes.
                      if (std::sscanf(size.c_str(), "%dx%d%c", &width, &height, &tail) != 2 || width < 100 ||
                          height < 100 || width > 8000 || height > 8000)
                          throw CLI::ValidationError("--image-size takes WIDTHxHEIGHT, each 100 to 8000 pixels");
                      options.width = width;
                      options.height = height;
                  });
}

int FinishReport(CQuorvaneDoc& doc, const std::string& file, const ReportOptions& options)
{
    // What the command printed reaches stdout before the report's files are written.
    std::fflush(stdout);
    // A report folder holds its summary, as the desktop's Export Report writes it.
    ReportOptions report = options;
    // For example, --out res without --json writes res/summary.json; a --json path given
    // explicitly wins.
    if (!report.outFolder.empty() && report.jsonPath.empty())
        report.jsonPath = (std::filesystem::path(report.outFolder) / "summary.json").string();
    std::string error;
    // Every report written from here is marked accepted.
    if (!WriteReport(doc, file, true, report, &error))
        return Fail(error);
    return EXIT_DONE;
}

int WriteOverviewImage(const CQuorvaneDoc& doc, const std::string& file, const ReportOptions& options)
{
    const Recording& recording = doc.GetRecording();
    // A missing folder, a generated recording or a comparison skips the overview and still counts
    // as success.
    if (options.outFolder.empty() || recording.m_generated || recording.m_isComparison)
        return EXIT_DONE;
    OverviewPicture picture;
    std::string error;
    // A recording BuildOverview cannot use only gets a note and EXIT_DONE; a failure to draw below
    // does fail the run.
    if (!BuildOverview(file, recording.m_readAlike, picture, {}, &error)) {
        std::fprintf(stderr, "quorvane-cli: no overview.png: %s\n", error.c_str());
        return EXIT_DONE;
    }
    // The overview keeps room for its colour bar even where the graphs are drawn small.
    const std::string path = (std::filesystem::path(options.outFolder) / "overview.png").string();
    if (!EnsureGuiApplication() ||
        !WriteOverviewPng(picture, doc.Results().m_range, path, std::max(options.width, 400), std::max(options.height, 300),
                          &error))
        return Fail("overview.png: " + (error.empty() ? std::string("no graphics environment") : error));
    return EXIT_DONE;
}
