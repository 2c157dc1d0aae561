#include "document/DocumentFile.h"

#include "document/QuorvaneDoc.h"
#include "document/SharedState.h"
#include "document/WavFile.h"
#include "platform/Archive.h"

OpenResult OpenRecording(CQuorvaneDoc& doc, const std::filesystem::path& path, const ReadOptions& options)
{
    std::string error;
    std::unique_ptr<Archive> archive = Archive::OpenForLoad(path, &error);
    if (!archive)
        return {OpenStatus::CannotOpen, "Cannot open the file: " + error};
    if (!WavReader(doc, *archive, options).Load()) {
        // A half-read recording is never kept.
        doc.ClearRecording();
        if (g_sharedState)
            g_sharedState->m_documents.remove(&doc);
        return {OpenStatus::ReadFailed, "Unexpected file format."};
    }
    if (doc.m_recording.m_channelCount == 0)
        return {OpenStatus::Refused, std::string()};
    return {OpenStatus::Accepted, std::string()};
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
    return {true, std::string()};
}
