// The files of a calibration table: the search for the recording's response .csv, the
// curve reader, and the recording's view curve (.vew) in the calibration subfolder.
#include "calibration/CalibrationTable.h"

#include "calibration/CurveText.h"
#include "platform/FileSystem.h"
#include "platform/Trace.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

const char* const CALIBRATION_FOLDER = "calibration";
const char* const CSV_EXTENSION = "csv";
const size_t EXTENSION_LENGTH = 4; // ".csv", ".wav"
const int MAX_HEADER_LINES = 4;

std::string BaseName(const std::string& fileName)
{
    return fileName.substr(0, fileName.size() - EXTENSION_LENGTH);
}

bool NamesAnyRecording(const std::string& base, const std::vector<std::string>& recordings)
{
    for (const std::string& recording : recordings)
        if (BaseName(recording) == base)
            return true;
    return false;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePointer = std::unique_ptr<std::FILE, FileCloser>;

// Creates the file afresh ("x": never through an existing name, so a planted link
// cannot redirect the write). A leftover of an interrupted save is removed first.
FilePointer CreateFresh(const std::filesystem::path& path)
{
    FilePointer file(std::fopen(path.c_str(), "wx"));
    if (!file && errno == EEXIST) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        file.reset(std::fopen(path.c_str(), "wx"));
    }
    return file;
}

// Writes text beside target and renames it into place, so a failed write leaves the
// previous file whole.
void ReplaceFile(const std::filesystem::path& target, const std::string& text)
{
    std::filesystem::path temporary = target;
    temporary += ".tmp";
    FilePointer file = CreateFresh(temporary);
    if (!file)
        return;
    const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    const bool closed = std::fclose(file.release()) == 0;
    std::error_code ec;
    if (written && closed)
        std::filesystem::rename(temporary, target, ec);
    if (!written || !closed || ec)
        std::filesystem::remove(temporary, ec);
}

} // namespace

int CalibrationTable::FindAndLoad()
{
    if (m_folder.empty())
        return 0;
    const std::filesystem::path folder(m_folder);
    std::filesystem::path searchFolder = folder / CALIBRATION_FOLDER;
    std::vector<std::string> files = FileSystem::FindFiles(searchFolder, CSV_EXTENSION);
    if (!files.empty()) {
        Trace("Found some .%s files in the calibration subfolder\n", CSV_EXTENSION);
    } else {
        Trace("Looking for .%s files in the same folder as the wav file\n", CSV_EXTENSION);
        searchFolder = folder;
        files = FileSystem::FindFiles(searchFolder, CSV_EXTENSION);
    }

    const std::vector<std::string> recordings = FileSystem::FindFiles(folder, "wav");
    const std::string* chosen = nullptr;
    const std::string* lastCandidate = nullptr;
    int candidates = 0;
    for (const std::string& file : files) {
        const std::string base = BaseName(file);
        if (base == m_targetName) {
            Trace("TargetName = %s Matches wanted wav file name\n", file.c_str());
            chosen = &file;
            break;
        }
        // A file named after another recording belongs to that recording.
        if (NamesAnyRecording(base, recordings))
            continue;
        ++candidates;
        lastCandidate = &file;
    }

    if (!chosen && candidates == 1) {
        Trace("TargetName = %s is non specific default\n", lastCandidate->c_str());
        chosen = lastCandidate;
    }
    if (chosen)
        return LoadCsv((searchFolder / *chosen).string());
    if (candidates > 1)
        Trace("Found multiple (%d) suitable calibration files!\n", candidates);
    else
        Trace("No suitable calibration file found\n");
    return 0;
}

int CalibrationTable::LoadCsv(const std::string& path)
{
    RemoveAllPoints();
    int loaded = 0;
    int skipped = 0;
    // Only a regular file is read: opening a pipe waits for a writer that may never come,
    // and a device such as /dev/zero never ends its first line.
    std::error_code ec;
    const FilePointer file(std::filesystem::is_regular_file(path, ec) ? std::fopen(path.c_str(), "rb") : nullptr);
    std::string line;
    bool truncated = false;
    while (file && CurveText::ReadLine(file.get(), line, truncated)) {
        double frequency = 0.0;
        double value = 0.0;
        if (CurveText::ParseLine(line, truncated, frequency, value)) {
            ++loaded;
            Trace("Freq = %f, Val = %f\n", frequency, value);
            m_points[frequency] = value;
            continue;
        }
        // Up to four header lines may precede the data; the first bad line after it ends it.
        ++skipped;
        if (loaded > 0 || skipped > MAX_HEADER_LINES)
            break;
    }
    Trace("lines loaded= %d, lines skipped= %d\n\n", loaded, skipped);
    return loaded;
}

bool CalibrationTable::ViewFileAllowed() const
{
    // The name comes from a file name; one that holds a folder step or a NUL (which would
    // cut the path short) could steer the file out of the calibration folder.
    return !m_folder.empty() && m_targetName.find('/') == std::string::npos
        && m_targetName.find('\0') == std::string::npos;
}

std::string CalibrationTable::ViewFilePath() const
{
    return (std::filesystem::path(m_folder) / CALIBRATION_FOLDER / (m_targetName + ".vew")).string();
}

void CalibrationTable::SaveViewFile()
{
    if (!ViewFileAllowed())
        return;
    const std::filesystem::path folder = std::filesystem::path(m_folder) / CALIBRATION_FOLDER;
    if (!FileSystem::IsFolder(folder)) {
        Trace("calibration folder missing\n");
        FileSystem::CreateFolder(folder);
    }
    ReplaceFile(ViewFilePath(), CurveText::Format(m_points));
}

int CalibrationTable::LoadViewFile()
{
    if (!ViewFileAllowed())
        return 0;
    return LoadCsv(ViewFilePath());
}
