#include "FuzzCases.h"

#include "DocumentChecks.h"

#include "calibration/CalibrationTable.h"
#include "document/DocumentFile.h"
#include "document/QuorvaneDoc.h"
#include "document/SharedState.h"
#include "platform/Archive.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A folder of this process for the files the cases write, removed when the process ends.
const std::filesystem::path& ScratchFolder()
{
    struct Folder {
        Folder() : path(std::filesystem::temp_directory_path() / ("quorvane-fuzz-" + std::to_string(::getpid())))
        {
            std::filesystem::create_directories(path);
        }
        ~Folder()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
        std::filesystem::path path;
    };
    static const Folder folder;
    return folder.path;
}

std::string CheckTable(CalibrationTable& table, const char* when)
{
    for (const auto& [frequency, value] : table.m_points)
        if (!std::isfinite(frequency) || !std::isfinite(value))
            return std::string("a curve point is not finite ") + when;
    for (double f : {-1e300, -1.0, 0.0, 1e3, 1.5e6, 3e7, 1e300})
        if (!std::isfinite(table.Interpolate(f)))
            return std::string("an interpolated value is not finite ") + when;
    return {};
}

} // namespace

std::string RunWavCase(const uint8_t* data, size_t size)
{
    // Lines that quote the file's own chunk ids.
    ConsoleWatch console({"ChunkID = ", "Subchunk1ID = ", "Subchunk2ID = ", "Dump of unknown "});
    ApplicationState application;
    // Keep the recordings small so a run stays fast whatever the header claims.
    application.m_analysisDefaults.m_maxFileLength = 0.1;
    CQuorvaneDoc doc;
    std::unique_ptr<Archive> archive = Archive::FromMemory("fuzz.wav", std::vector<uint8_t>(data, data + size));
    if (!doc.Serialize(*archive))
        doc.ClearRecording();
    if (doc.m_recording.m_channelCount == 0)
        return {};
    // Every accepted document holds two equal channels, and shows only finite values.
    if (doc.m_recording.m_channelCount != 2 || doc.m_recording.m_channels[0]->m_count != doc.m_recording.m_channels[1]->m_count)
        return "an accepted recording does not hold two equal channels";
    PaintGraphs(doc, 640, 400);
    std::string fault = NotFiniteInDocument(doc);
    if (!fault.empty())
        return fault;
    if (!console.Offending().empty())
        return "a console line shows a value that is not finite: " + console.Offending();

    // What was read can be saved, and the copy reads back whole.
    const std::filesystem::path copy = ScratchFolder() / "copy.wav";
    if (doc.m_recording.m_channels[0]->m_count > 0) {
        if (!SaveRecording(doc, copy).written)
            return "an accepted recording could not be saved";
        CQuorvaneDoc again;
        const OpenResult reread = OpenRecording(again, copy);
        std::filesystem::remove(copy);
        if (reread.status != OpenStatus::Accepted)
            return "a saved recording does not read back";
        if (again.m_recording.m_channels[0]->m_count != doc.m_recording.m_channels[0]->m_count)
            return "a saved recording reads back with another length";
    }
    return {};
}

std::string RunCsvCase(const uint8_t* data, size_t size)
{
    ConsoleWatch console({});
    const std::filesystem::path path = ScratchFolder() / "curve.csv";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return {};
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    CalibrationTable table;
    table.LoadCsv(path);
    std::string failure = CheckTable(table, "after loading");
    if (!failure.empty())
        return failure;
    table.m_tolerance = 100.0;
    table.SetPoint(1e6, 3.0);
    table.SetPoint(1e6 + 50, -3.0);
    failure = CheckTable(table, "after editing");
    if (!failure.empty())
        return failure;
    // As the reader does with a response curve: 0 dB at the centre.
    table.OffsetValues(-table.Interpolate(7e6));
    failure = CheckTable(table, "after the offset");
    if (failure.empty() && !console.Offending().empty())
        failure = "a console line shows a value that is not finite: " + console.Offending();
    return failure;
}
