// quorvane-snapshot: a recording's whole report (console, JSON summary, every slot as PNG
// and SVG) after opening it and after each of a list of clicks on its graphs, so that two
// builds can be compared file by file when a change must leave every result as it was.
//
//   quorvane-snapshot OUTDIR FILE [--notch DB] [--refined] [--fft-of-fft] [--iq-rotate]
//                     [--multi-line] [--rate HZ] [--iq-centre HZ] [--format TYPE]
//                     [click:ROLE:X:Y ...]
//
// ROLE is sweep, ce, iq or spectrum; X and Y are graph coordinates. OUTDIR/0 holds the
// report after opening, OUTDIR/N the one after the Nth click.
#include "document/DocumentFile.h"
#include "document/QuorvaneDoc.h"
#include "document/Workspace.h"
#include "export/Report.h"
#include "platform/Trace.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

struct Click {
    SlotRole role;
    double x;
    double y;
};

bool ParseClick(const std::string& text, Click& click)
{
    static const std::map<std::string, SlotRole> roles{{"sweep", SlotRole::PpmSweep},
                                                       {"ce", SlotRole::CyclicExtension},
                                                       {"iq", SlotRole::IqRotate},
                                                       {"spectrum", SlotRole::Spectrum}};
    char role[32] = {};
    if (std::sscanf(text.c_str(), "click:%31[a-z]:%lf:%lf", role, &click.x, &click.y) != 3)
        return false;
    const auto found = roles.find(role);
    if (found == roles.end())
        return false;
    click.role = found->second;
    return true;
}

int SlotOf(const CQuorvaneDoc& doc, SlotRole role)
{
    for (int slot = 0; slot < doc.SlotCount(); ++slot)
        if (doc.RoleOf(slot) == role || (role == SlotRole::Spectrum && doc.IsSpectrumSlot(slot)))
            return slot;
    return -1;
}

bool Write(CQuorvaneDoc& doc, const std::string& file, const std::filesystem::path& folder, const std::string& console)
{
    std::filesystem::create_directories(folder);
    ReportOptions options;
    options.outFolder = folder.string();
    options.jsonPath = (folder / "summary.json").string();
    options.consolePath = (folder / "console.log").string();
    options.consoleText = console;
    std::string error;
    if (!WriteReport(doc, file, true, options, &error)) {
        std::fprintf(stderr, "quorvane-snapshot: %s\n", error.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: quorvane-snapshot OUTDIR FILE [options] [click:ROLE:X:Y ...]\n");
        return 1;
    }
    const std::filesystem::path out = argv[1];
    const std::string file = argv[2];
    Workspace application;
    std::vector<Click> clicks;
    ReadOptions read;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        Click click{};
        if (arg == "--notch" && i + 1 < argc)
            application.m_analysisDefaults.m_carrierNotchLevel = std::atof(argv[++i]);
        else if (arg == "--refined")
            application.m_analysisDefaults.m_useRefinedPpm = true;
        else if (arg == "--fft-of-fft")
            application.m_viewDefaults.m_showFftOfFft = true;
        else if (arg == "--iq-rotate")
            application.m_viewDefaults.m_showIqRotate = true;
        else if (arg == "--multi-line")
            application.m_viewDefaults.m_allowMultiLine = true;
        else if (arg == "--rate" && i + 1 < argc)
            read.raw.sampleRate = std::atof(argv[++i]);
        else if (arg == "--iq-centre" && i + 1 < argc)
            read.raw.centre = std::atof(argv[++i]);
        else if (arg == "--format" && i + 1 < argc)
            read.raw.format = argv[++i];
        else if (ParseClick(arg, click))
            clicks.push_back(click);
        else {
            std::fprintf(stderr, "quorvane-snapshot: %s?\n", arg.c_str());
            return 1;
        }
    }

    TraceCapture console;
    CQuorvaneDoc doc;
    const OpenResult opened = OpenRecording(doc, file, read, application);
    if (opened.status != OpenStatus::Accepted) {
        std::fprintf(stderr, "quorvane-snapshot: %s refused\n%s", file.c_str(), console.Text().c_str());
        return 2;
    }
    if (!Write(doc, file, out / "0", console.Text()))
        return 1;
    for (size_t i = 0; i < clicks.size(); ++i) {
        console.Clear();
        const int slot = SlotOf(doc, clicks[i].role);
        if (slot < 0) {
            std::fprintf(stderr, "quorvane-snapshot: no graph for click %zu\n", i + 1);
            return 1;
        }
        doc.PressGraph(slot, clicks[i].x, clicks[i].y);
        doc.OnGraphClick(clicks[i].x, clicks[i].y, slot, false, false);
        if (!Write(doc, file, out / std::to_string(i + 1), console.Text()))
            return 1;
    }
    return 0;
}
