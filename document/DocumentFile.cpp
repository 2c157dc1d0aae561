#include "document/DocumentFile.h"

#include "calibration/CalibrationTable.h"
#include "document/QuorvaneDoc.h"
#include "document/Workspace.h"
#include "platform/Archive.h"
#include "recording/SampleCoding.h"
#include "recording/WavFile.h"

#include <exception>

namespace {

// What a document adds to a recording read: the calibration curves of the file `fileName`
// at `filePath`, the view values (the defaults, when given) and the spectrum's place.
void FinishLoad(Recording& recording, CviewParams& view, const std::string& fileName, const std::string& filePath,
                const CviewParams* viewDefaults)
{
    recording.m_fileName = fileName;
    recording.m_hereCalibration->SetRecording(fileName, filePath);
    recording.m_hereCalibration->LoadViewFile();
    recording.m_responseCalibration->SetRecording(fileName, filePath);
    if (recording.m_responseCalibration->FindAndLoad() > 0) {
        const double atCentre = recording.m_responseCalibration->Interpolate(recording.m_centreFrequency);
        recording.m_responseCalibration->OffsetValues(-atCentre);
    }

    if (viewDefaults)
        view.CopyViewValuesFrom(*viewDefaults);
    view.m_spectrumCentre = recording.m_centreFrequency / 1000000.0;
    view.m_hereTable = recording.m_hereCalibration.get();
    view.m_thereTable = recording.m_thereCalibration.get();
    view.m_spectrumWidth = FullSpectrumWidthKHz(recording.m_header.SampleRate);
    if (recording.m_centreFrequency == 0.0)
        view.m_showIqRotate = true;
}

// Empties the document when the scope is left by an exception (a cancelled reading or
// analysis, memory run out): nothing of a recording half read or half analysed stays.
class EmptiedOnThrow {
public:
    EmptiedOnThrow(CQuorvaneDoc& doc, Workspace* workspace) : m_doc(doc), m_workspace(workspace) {}
    ~EmptiedOnThrow()
    {
        if (std::uncaught_exceptions() <= m_exceptions)
            return;
        m_doc.ClearRecording();
        if (m_workspace)
            m_workspace->m_recordings.Remove(m_doc);
    }
    EmptiedOnThrow(const EmptiedOnThrow&) = delete;
    EmptiedOnThrow& operator=(const EmptiedOnThrow&) = delete;

private:
    CQuorvaneDoc& m_doc;
    Workspace* m_workspace;
    int m_exceptions = std::uncaught_exceptions();
};

} // namespace

OpenResult LoadRecording(CQuorvaneDoc& doc, Archive& archive, const std::filesystem::path& path, const ReadFunction& read,
                         const ReadOptions& options, Workspace* workspace)
{
    const EmptiedOnThrow emptied(doc, workspace);
    doc.ClearRecording();
    // The front end's analysis values are the ones a recording is read and analysed with.
    if (workspace)
        doc.m_analysisParams.CopyFrom(workspace->m_analysisDefaults);
    ReadAlike alike{options.raw, false, options.range};
    ReadLimits limits;
    limits.maxFrames = FramesWithin(doc.m_analysisParams.m_maxFileLength);
    limits.options = options;
    if (options.recoverCutOff)
        limits.options.recoverCutOff = [&](const CutOff& cutOff) {
            return alike.cutOffRecovered = options.recoverCutOff(cutOff);
        };
    const ReadResult result = read(archive, path, doc.m_recording, limits);
    if (result.refusal == Refusal::FileEndedEarly) {
        // A half-read recording is never kept.
        doc.ClearRecording();
        if (workspace)
            workspace->m_recordings.Remove(doc);
        return {OpenStatus::ReadFailed, "Unexpected file format.", std::string(), result.refusal};
    }
    if (!result.Accepted()) {
        doc.ClearRecording();
        doc.m_recording.m_refusal = result.line;
        return {OpenStatus::Refused, std::string(), result.line, result.refusal};
    }
    doc.m_recording.m_refusal.clear();
    FinishLoad(doc.m_recording, doc.m_viewParams, archive.FileName(), archive.FilePath(),
               workspace ? &workspace->m_viewDefaults : nullptr);
    doc.RunAnalysis(FULL_SCALE);
    // Read again, it keeps its place in the list.
    if (workspace)
        workspace->m_recordings.Add(doc);
    doc.m_recording.m_readAlike = alike;
    return {OpenStatus::Accepted, std::string(), std::string()};
}

OpenResult OpenRecording(CQuorvaneDoc& doc, const std::filesystem::path& path, const ReadOptions& options,
                         Workspace& workspace)
{
    std::string error;
    std::unique_ptr<Archive> archive = Archive::OpenForLoad(path, &error);
    if (!archive)
        return {OpenStatus::CannotOpen, "Cannot open the file: " + error, std::string()};
    // A name of no form is refused with a line naming the forms read.
    return LoadRecording(doc, *archive, path, ReadFunctionFor(path, options.raw), options, &workspace);
}

OpenResult ReadAgain(CQuorvaneDoc& doc, const std::filesystem::path& path, Workspace& workspace)
{
    const Recording& recording = doc.GetRecording();
    if (recording.m_isComparison || (path.empty() && !recording.m_generated))
        return {OpenStatus::Accepted, std::string(), std::string()};
    if (!path.empty()) {
        const ReadAlike alike = recording.m_readAlike;
        ReadOptions options;
        options.raw = alike.raw;
        options.range = alike.range;
        if (alike.cutOffRecovered)
            options.recoverCutOff = [](const CutOff&) { return true; };
        return OpenRecording(doc, path, options, workspace);
    }
    // A copy: generating starts from the values it is given.
    const CgenParams gen = doc.GenParams();
    if (!doc.GenerateRecording(gen, workspace))
        return {OpenStatus::Refused, "The recording could not be generated again.", std::string()};
    const EmptiedOnThrow emptied(doc, nullptr);
    doc.RunAnalysis(gen.m_peakSignal);
    return {OpenStatus::Accepted, std::string(), std::string()};
}

SaveResult SaveRecording(CQuorvaneDoc& doc, const std::filesystem::path& path)
{
    std::string why;
    if (!doc.CanStore(path.filename().string(), &why))
        return {false, "Nothing was written: " + why + "."};
    std::unique_ptr<Archive> archive = Archive::OpenForStore(path, &why);
    if (!archive)
        return {false, "Nothing was written: " + why + "."};
    if (!doc.Serialize(*archive) || !archive->Commit(&why))
        return {false, "Nothing was written: " + why + "."};
    Recording& recording = doc.m_recording;
    FileContents written;
    written.m_channels = static_cast<uint16_t>(recording.m_channelCount);
    written.m_frames = recording.m_channels[0]->m_count;
    recording.m_file = written;
    // The samples now lie in the file written: 16-bit, at its end, after its header.
    const uint64_t dataBytes = static_cast<uint64_t>(written.m_frames) * written.m_channels * 2;
    std::error_code sizeError;
    const uint64_t fileBytes = std::filesystem::file_size(path, sizeError);
    recording.m_stored = {sizeError || fileBytes < dataBytes ? 0 : fileBytes - dataBytes, dataBytes,
                          sizeError ? std::string() : SigmfDatatypeOf(SampleCoding(), written.m_channels)};
    // The file written is whole and says its own rate, and holds what the writer makes of
    // the channels: saved again, they come out the same.
    recording.m_readAlike = ReadAlike();
    for (DcShift& shift : recording.m_dcShifts)
        shift.exact = true;
    recording.m_fileName = path.filename().string();
    return {true, std::string()};
}
