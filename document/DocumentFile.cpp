#include "document/DocumentFile.h"

#include "document/QuorvaneDoc.h"
#include "document/RawIq.h"
#include "document/SharedState.h"
#include "document/SigmfReader.h"
#include "document/WavFile.h"
#include "platform/Archive.h"

namespace {

// The reader by the file's extension; every other name goes to the .wav reader, which
// refuses what it does not take.
bool Load(CQuorvaneDoc& doc, Archive& archive, const std::filesystem::path& path, const ReadOptions& options)
{
    const std::string extension = path.extension().string();
    if (extension == ".sigmf-meta" || extension == ".sigmf-data" || extension == ".sigmf")
        return LoadSigmf(doc, archive, path);
    if (IsRawIqExtension(extension))
        return LoadRawIq(doc, archive, options.raw);
    return WavReader(doc, archive, options).Load();
}

} // namespace

OpenResult OpenRecording(CQuorvaneDoc& doc, const std::filesystem::path& path, const ReadOptions& options)
{
    std::string error;
    std::unique_ptr<Archive> archive = Archive::OpenForLoad(path, &error);
    if (!archive)
        return {OpenStatus::CannotOpen, "Cannot open the file: " + error, std::string()};
    TakeReadRefusal();
    ReadAlike alike{options.raw, false};
    ReadOptions asked = options;
    if (options.recoverCutOff)
        asked.recoverCutOff = [&](const CutOff& cutOff) { return alike.cutOffRecovered = options.recoverCutOff(cutOff); };
    if (!Load(doc, *archive, path, asked)) {
        // A half-read recording is never kept.
        doc.ClearRecording();
        if (g_sharedState)
            g_sharedState->m_documents.remove(&doc);
        return {OpenStatus::ReadFailed, "Unexpected file format.", std::string()};
    }
    if (doc.m_recording.m_channelCount == 0) {
        doc.m_recording.m_refusal = TakeReadRefusal();
        return {OpenStatus::Refused, std::string(), doc.m_recording.m_refusal};
    }
    doc.m_recording.m_refusal.clear();
    doc.m_recording.m_readAlike = alike;
    return {OpenStatus::Accepted, std::string(), std::string()};
}

OpenResult ReadAgain(CQuorvaneDoc& doc, const std::filesystem::path& path)
{
    if (doc.m_recording.m_isComparison || (path.empty() && !doc.m_recording.m_generated))
        return {OpenStatus::Accepted, std::string(), std::string()};
    if (!path.empty()) {
        const ReadAlike alike = doc.m_recording.m_readAlike;
        ReadOptions options;
        options.raw = alike.raw;
        if (alike.cutOffRecovered)
            options.recoverCutOff = [](const CutOff&) { return true; };
        return OpenRecording(doc, path, options);
    }
    if (!doc.GenerateRecording(doc.m_genParams))
        return {OpenStatus::Refused, "The recording could not be generated again.", std::string()};
    doc.RunAnalysis(doc.m_genParams.m_peakSignal);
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
    // The file written is whole and says its own rate.
    recording.m_readAlike = ReadAlike();
    recording.m_fileName = path.filename().string();
    return {true, std::string()};
}
