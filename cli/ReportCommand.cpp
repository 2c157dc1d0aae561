#include "cli/ReportCommand.h"

#include "cli/Options.h"

#include <CLI/CLI.hpp>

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
    const ReportOptions defaults;
    AddTextOption(command, "--image-size", "WxH",
                  "the images' size in pixels, each 100 to 8000, default " + std::to_string(defaults.width) + "x" +
                      std::to_string(defaults.height),
                  [&options](const std::string& size) {
                      int width = 0, height = 0;
                      char tail = 0;
                      if (std::sscanf(size.c_str(), "%dx%d%c", &width, &height, &tail) != 2 || width < 100 ||
                          height < 100 || width > 8000 || height > 8000)
                          throw CLI::ValidationError("--image-size takes WIDTHxHEIGHT, each 100 to 8000 pixels");
                      options.width = width;
                      options.height = height;
                  });
}

int FinishReport(CQuorvaneDoc& doc, const std::string& file, const ReportOptions& options)
{
    std::fflush(stdout);
    // A report folder holds its summary, as the desktop's Export Report writes it.
    ReportOptions report = options;
    if (!report.outFolder.empty() && report.jsonPath.empty())
        report.jsonPath = (std::filesystem::path(report.outFolder) / "summary.json").string();
    std::string error;
    if (!WriteReport(doc, file, true, report, &error))
        return Fail(error);
    return EXIT_DONE;
}
