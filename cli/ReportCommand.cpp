#include "cli/ReportCommand.h"

#include <cstdio>

std::optional<std::string> TakeReportOptions(Arguments& args, ReportOptions& options)
{
    Arguments rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word != "--out" && word != "--json" && word != "--image-size") {
            rest.push_back(word);
            continue;
        }
        if (i + 1 == args.size())
            return word + " needs a value";
        const std::string& value = args[++i];
        if (word == "--out") {
            options.outFolder = value;
        } else if (word == "--json") {
            options.jsonPath = value;
        } else {
            int width = 0, height = 0;
            char tail = 0;
            if (std::sscanf(value.c_str(), "%dx%d%c", &width, &height, &tail) != 2 || width < 100 || height < 100 ||
                width > 8000 || height > 8000)
                return "--image-size takes WIDTHxHEIGHT, each 100 to 8000 pixels";
            options.width = width;
            options.height = height;
        }
    }
    args = std::move(rest);
    return std::nullopt;
}

int FinishReport(CQuorvaneDoc& doc, const std::string& file, const ReportOptions& options)
{
    std::fflush(stdout);
    std::string error;
    if (!WriteReport(doc, file, true, options, &error))
        return Fail(error);
    return EXIT_DONE;
}
