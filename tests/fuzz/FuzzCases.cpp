#include "FuzzCases.h"

#include "DocumentChecks.h"

#include "calibration/CalibrationTable.h"
#include "document/DocumentFile.h"
#include "document/QuorvaneDoc.h"
#include "document/Workspace.h"
#include "platform/Archive.h"
#include "recording/Readers.h"
#include "recording/Recording.h"
#include "recording/Sdriq.h"
#include "recording/SigmfReader.h"
#include "recording/WavFile.h"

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
    for (const auto& [frequency, value] : table.Points())
        if (!std::isfinite(frequency) || !std::isfinite(value))
            return std::string("a curve point is not finite ") + when;
    for (double f : {-1e300, -1.0, 0.0, 1e3, 1.5e6, 3e7, 1e300})
        if (!std::isfinite(table.Interpolate(f)))
            return std::string("an interpolated value is not finite ") + when;
    return {};
}

} // namespace

// What every reader's case checks once the document has read (and analysed) a recording.
std::string CheckReadDocument(CQuorvaneDoc& doc, ConsoleWatch& console, Workspace& workspace)
{
    if (doc.GetRecording().m_channelCount == 0)
        return {};
    // Every accepted document holds two equal channels, and shows only finite values.
    if (doc.GetRecording().m_channelCount != 2 || doc.GetRecording().m_channels[0]->m_count != doc.GetRecording().m_channels[1]->m_count)
        return "an accepted recording does not hold two equal channels";
    PaintGraphs(doc, 640, 400);
    std::string fault = NotFiniteInDocument(doc);
    if (!fault.empty())
        return fault;
    if (!console.Offending().empty())
        return "a console line shows a value that is not finite: " + console.Offending();

    // What was read can be saved, unless the writer says why not (a rate no .wav header can
    // say), and the copy reads back whole.
    const std::filesystem::path copy = ScratchFolder() / "copy.wav";
    if (doc.GetRecording().m_channels[0]->m_count > 0 && doc.CanStore(copy.filename().string(), nullptr)) {
        if (!SaveRecording(doc, copy).written)
            return "an accepted recording could not be saved";
        CQuorvaneDoc again;
        const OpenResult reread = OpenRecording(again, copy, ReadOptions(), workspace);
        std::filesystem::remove(copy);
        if (reread.status != OpenStatus::Accepted)
            return "a saved recording does not read back";
        if (again.GetRecording().m_channels[0]->m_count != doc.GetRecording().m_channels[0]->m_count)
            return "a saved recording reads back with another length";
    }
    return {};
}

namespace {

// What every reader's case checks once the reader alone is done with `recording`: the
// same as for a document, short of the analysis.
std::string CheckRecording(Recording& recording, const ReadResult& result, ConsoleWatch& console)
{
    if (result.Accepted() != (recording.m_channelCount > 0))
        return "a reader's result does not agree with the channels it left";
    if (!result.Accepted())
        return result.refusal != Refusal::FileEndedEarly && result.line.empty() ? "a refusal without its line"
                                                                                  : std::string();
    if (recording.m_channelCount != 2 || recording.m_channels[0]->m_count != recording.m_channels[1]->m_count)
        return "an accepted recording does not hold two equal channels";
    // The analysis divides by the rate and tunes to the centre.
    const double rate = recording.m_channels[0]->m_sampleRate;
    if (!std::isfinite(rate) || rate <= 0.0 || !std::isfinite(recording.m_centreFrequency))
        return "an accepted recording has a rate or centre that is not a finite number";
    if (!console.Offending().empty())
        return "a console line shows a value that is not finite: " + console.Offending();

    const std::filesystem::path copy = ScratchFolder() / "copy.wav";
    if (recording.m_channels[0]->m_count > 0 && WavWriter::CanStore(recording, copy.filename().string(), nullptr)) {
        std::string error;
        std::unique_ptr<Archive> store = Archive::OpenForStore(copy, &error);
        if (!store || !WavWriter(recording, *store).Store() || !store->Commit(&error))
            return "an accepted recording could not be saved";
        Recording again;
        std::unique_ptr<Archive> load = Archive::OpenForLoad(copy, &error);
        const ReadResult reread = load ? ReadRecording(*load, copy, again, ReadLimits()) : ReadResult{Refusal::FileEndedEarly, {}};
        std::filesystem::remove(copy);
        if (!reread.Accepted())
            return "a saved recording does not read back";
        if (again.m_channels[0]->m_count != recording.m_channels[0]->m_count)
            return "a saved recording reads back with another length";
    }
    return {};
}

// One reading of a fuzz input: the file as an archive, its name, the reader and options.
struct FuzzRead {
    std::unique_ptr<Archive> archive;
    std::filesystem::path path;
    ReadFunction read;
    ReadOptions options;
};

// Recordings stay small so that a run stays fast whatever the header claims (the
// document's "Max file length" of 0.1 M samples).
constexpr double MAX_LENGTH_MSAMPLES = 0.1;

// Through the reader alone, or (`analyse`) through a document as File > Open reads it.
std::string RunRead(FuzzRead read, ConsoleWatch& console, bool analyse)
{
    if (!read.archive)
        return {};
    if (!analyse) {
        Recording recording;
        const ReadResult result =
            read.read(*read.archive, read.path, recording, {FramesWithin(MAX_LENGTH_MSAMPLES), read.options});
        return CheckRecording(recording, result, console);
    }
    Workspace application;
    application.m_analysisDefaults.m_maxFileLength = MAX_LENGTH_MSAMPLES;
    CQuorvaneDoc doc;
    LoadRecording(doc, *read.archive, read.path, read.read, read.options, &application);
    return CheckReadDocument(doc, console, application);
}

// Twice: as File > Open reads it, then as a caller that recovers cut-off recordings does.
std::string WavCase(const uint8_t* data, size_t size, bool analyse)
{
    // Lines that quote the file's own chunk ids.
    ConsoleWatch console({"ChunkID = ", "Subchunk1ID = ", "Subchunk2ID = ", "Dump of unknown "});
    ReadOptions recover;
    recover.recoverCutOff = [](const CutOff& cutOff) { return cutOff.framesPresent <= cutOff.framesClaimed; };
    for (const ReadOptions& options : {ReadOptions(), recover}) {
        std::string fault = RunRead({Archive::FromMemory("fuzz.wav", std::vector<uint8_t>(data, data + size)), "fuzz.wav",
                                     ReadWavRecording, options},
                                    console, analyse);
        if (!fault.empty())
            return fault;
    }
    return {};
}

std::string SigmfCase(const uint8_t* data, size_t size, bool analyse)
{
    // Lines that quote the metadata's own text.
    ConsoleWatch console(
        {"core:datatype = ", "Rejected as SigMF datatype ", "SigMF archive member ", "Rejected as the archive holds no "});
    const uint8_t* end = data + size;
    const uint8_t* nul = std::find(data, end, uint8_t{0});
    const std::string meta(data, nul);
    std::vector<uint8_t> dataset(nul == end ? end : nul + 1, end);
    if (!meta.empty()) {
        const uint64_t length = dataset.size();
        ReadFunction read = [&meta, length](Archive& archive, const std::filesystem::path&, Recording& recording,
                                            const ReadLimits& limits) {
            return ReadSigmfDataset(meta, archive, 0, length, recording, limits);
        };
        return RunRead({Archive::FromMemory("fuzz.sigmf-data", std::move(dataset)), "fuzz.sigmf-meta", read, ReadOptions()},
                       console, analyse);
    }
    // An archive is opened again by name, so it goes through a file.
    const std::filesystem::path path = ScratchFolder() / "fuzz.sigmf";
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(dataset.data(), 1, dataset.size(), file);
        std::fclose(file);
    }
    std::string error;
    std::string fault = RunRead({Archive::OpenForLoad(path, &error), path, ReadSigmf, ReadOptions()}, console, analyse);
    std::filesystem::remove(path);
    return fault;
}

std::string RawCase(const uint8_t* data, size_t size, bool analyse)
{
    static const char* const EXTENSIONS[] = {".cf32", ".cs16", ".cs8", ".cu8", ".raw"};
    static const char* const TYPES[] = {"", "cf32_be", "ci16_le", "cu16_be", "ci32_le", "ri8", "ru8", "cf32"};
    ConsoleWatch console({"Raw I/Q file ", "Sample type = ", "Rejected as sample type ", "Rejected as the sample "});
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
    const std::vector<uint8_t> rest(input.Rest(), input.Rest() + input.Remaining());
    return RunRead({Archive::FromMemory(name, rest), name, ReadRecording, options}, console, analyse);
}

// An .sdriq file of any bytes; its header's CRC made right from the first byte on when
// that byte is odd, so that the reading gets past the check too.
std::string SdriqCase(const uint8_t* data, size_t size, bool analyse)
{
    ConsoleWatch console({"SDRangel recording "});
    FuzzInput input(data, size);
    uint8_t choice = 0;
    input.U8(choice);
    std::vector<uint8_t> file(input.Rest(), input.Rest() + input.Remaining());
    if ((choice & 1) && file.size() >= SDRIQ_HEADER_BYTES) {
        const uint32_t crc = Crc32(file.data(), 28);
        for (int i = 0; i < 4; ++i)
            file[28 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (8 * i));
    }
    return RunRead({Archive::FromMemory("fuzz.sdriq", file), "fuzz.sdriq", ReadRecording, ReadOptions()}, console,
                   analyse);
}

} // namespace

std::string RunSdriqCase(const uint8_t* data, size_t size)
{
    return SdriqCase(data, size, false);
}

std::string AnalyseSdriqCase(const uint8_t* data, size_t size)
{
    return SdriqCase(data, size, true);
}

std::string RunWavCase(const uint8_t* data, size_t size)
{
    return WavCase(data, size, false);
}

std::string RunSigmfCase(const uint8_t* data, size_t size)
{
    return SigmfCase(data, size, false);
}

std::string RunRawCase(const uint8_t* data, size_t size)
{
    return RawCase(data, size, false);
}

std::string AnalyseWavCase(const uint8_t* data, size_t size)
{
    return WavCase(data, size, true);
}

std::string AnalyseSigmfCase(const uint8_t* data, size_t size)
{
    return SigmfCase(data, size, true);
}

std::string AnalyseRawCase(const uint8_t* data, size_t size)
{
    return RawCase(data, size, true);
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
