#include "FuzzCases.h"

#include "DocumentChecks.h"

#include "calibration/CalibrationTable.h"
#include "document/DocumentFile.h"
#include "recording/SigmfReader.h"
#include "recording/WavFile.h"
#include "document/QuorvaneDoc.h"
#include "document/SharedState.h"
#include "platform/Archive.h"

#include "FuzzInput.h"

#include <algorithm>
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

// What every reader's case checks once the reader is done with `doc`.
std::string CheckReadDocument(CQuorvaneDoc& doc, ConsoleWatch& console)
{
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
    std::string fault = CheckReadDocument(doc, console);
    if (!fault.empty())
        return fault;
    // Again as a caller that recovers cut-off recordings reads it.
    ReadOptions recover;
    recover.recoverCutOff = [](const CutOff& cutOff) { return cutOff.framesPresent <= cutOff.framesClaimed; };
    CQuorvaneDoc again;
    archive = Archive::FromMemory("fuzz.wav", std::vector<uint8_t>(data, data + size));
    if (!WavReader(again, *archive, recover).Load())
        again.ClearRecording();
    return CheckReadDocument(again, console);
}

std::string RunSigmfCase(const uint8_t* data, size_t size)
{
    // Lines that quote the metadata's own text.
    ConsoleWatch console(
        {"core:datatype = ", "Rejected as SigMF datatype ", "SigMF archive member ", "Rejected as the archive holds no "});
    ApplicationState application;
    application.m_analysisDefaults.m_maxFileLength = 0.1;
    CQuorvaneDoc doc;
    const uint8_t* end = data + size;
    const uint8_t* nul = std::find(data, end, uint8_t{0});
    const std::string meta(data, nul);
    std::vector<uint8_t> dataset(nul == end ? end : nul + 1, end);
    bool read = true;
    if (meta.empty()) {
        // An archive is opened again by name, so it goes through a file.
        const std::filesystem::path path = ScratchFolder() / "fuzz.sigmf";
        if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fwrite(dataset.data(), 1, dataset.size(), file);
            std::fclose(file);
        }
        std::string error;
        if (std::unique_ptr<Archive> tar = Archive::OpenForLoad(path, &error))
            read = LoadSigmf(doc, *tar, path);
        std::filesystem::remove(path);
    } else {
        const uint64_t length = dataset.size();
        std::unique_ptr<Archive> archive = Archive::FromMemory("fuzz.sigmf-data", std::move(dataset));
        read = LoadSigmfDataset(doc, meta, *archive, 0, length, "fuzz.sigmf-meta", "fuzz.sigmf-meta");
    }
    if (!read)
        doc.ClearRecording();
    return CheckReadDocument(doc, console);
}

std::string RunRawCase(const uint8_t* data, size_t size)
{
    static const char* const EXTENSIONS[] = {".cf32", ".cs16", ".cs8", ".cu8", ".raw"};
    static const char* const TYPES[] = {"", "cf32_be", "ci16_le", "cu16_be", "ci32_le", "ri8", "ru8", "cf32"};
    ConsoleWatch console({"Raw I/Q file ", "Sample type = ", "Rejected as sample type ", "Rejected as the sample "});
    ApplicationState application;
    application.m_analysisDefaults.m_maxFileLength = 0.1;
    FuzzInput input(data, size);
    uint8_t choice = 0;
    input.U8(choice);
    ReadOptions options;
    options.raw.format = TYPES[(choice >> 3) % 8];
    if (choice & 0x40) {
        uint32_t rate = 0;
        input.U32(rate);
        options.raw.sampleRate = rate;
    }
    if (choice & 0x80) {
        double centre = 0.0;
        input.F64(centre);
        options.raw.centre = centre;
    }
    // Some of the names are gqrx names, so that rates and centres come from the name too.
    const std::string name = (choice & 0x04 ? "gqrx_20240101_120000_7100000_2000000_fc" : "fuzz") +
                             std::string(EXTENSIONS[(choice & 0x07) % 5]);
    const std::filesystem::path path = ScratchFolder() / name;
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(input.Rest(), 1, input.Remaining(), file);
        std::fclose(file);
    }
    CQuorvaneDoc doc;
    OpenRecording(doc, path, options);
    std::filesystem::remove(path);
    return CheckReadDocument(doc, console);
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
