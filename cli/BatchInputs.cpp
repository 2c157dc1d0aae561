/*
 * Turns the batch command's words into the recordings it will analyse, and describes each one
 * before it is read. CollectInputs passes every word through AddWord. AddWord reads @LIST files
 * line by line, recursing into nested lists, and replaces a folder with FolderRecordings' sorted
 * search. CollectInputs then drops repeats by their lexically normal path and builds a TableSource
 * for each path through SourceOf, which stats the file and asks the readers for its form.
 * ReportFolderName and TableBase derive the names that the batch, merge and summary code share.
 */
#include "cli/BatchInputs.h"

#include "recording/Readers.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Any form without its own case, RawIq included, leaves the switch and is named raw_iq.
const char* FormName(RecordingForm form)
{
    switch (form) {
    case RecordingForm::Wav:
        return "wav";
    case RecordingForm::Sigmf:
        return "sigmf";
    case RecordingForm::Sdriq:
        return "sdriq";
    case RecordingForm::RawIq:
        break;
    }
    return "raw_iq";
}

// A folder's recordings: every file a reader takes, except a SigMF dataset whose metadata
// lies beside it (the metadata names it, and the recording is read once through it).
std::vector<std::string> FolderRecordings(const fs::path& folder)
{
    std::vector<std::string> found;
    std::error_code ec;
    // An error ends the search without failing: a folder that cannot be opened, or a failed step,
    // returns what was found so far. Subfolders without read permission are skipped.
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // A type that cannot be read counts as not a regular file, and files no reader takes are
        // left out.
        if (!it->is_regular_file(typeError) || !ReaderFor(it->path()))
            continue;
        const fs::path& path = it->path();
        if (HasExtension(path.filename().string(), ".sigmf-data")) {
            fs::path meta = path;
            // For rec.sigmf-data this checks rec.sigmf-meta, and the data file is dropped only
            // when that file exists.
            meta.replace_extension(".sigmf-meta");
            if (fs::exists(meta, typeError))
                continue;
        }
        found.push_back(path.string());
    }
    // Sorting gives the name order whatever order the directory yields entries in.
    std::sort(found.begin(), found.end());
    return found;
}

std::optional<std::string> AddWord(const std::string& word, std::vector<std::string>& paths, int depth)
{
    // A lone "@" is not a list and falls through as an ordinary path.
    if (word.size() > 1 && word[0] == '@') {
        const std::string list = word.substr(1);
        std::ifstream in(list);
        if (!in)
            return "cannot read the list " + list;
        // A list that names itself, or lists naming each other, ends here.
        if (depth > 8)
            return "lists nest too deep at " + list;
        std::string line;
        while (std::getline(in, line)) {
            // Strips the carriage return from lists written with CRLF line ends, so the path does
            // not end in it.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty() || line[0] == '#')
                continue;
            // Each line is a word of its own, so a list may name folders and other lists. The
            // first error stops the whole collection.
            if (auto error = AddWord(line, paths, depth + 1))
                return error;
        }
        return std::nullopt;
    }
    std::error_code ec;
    if (fs::is_directory(word, ec)) {
        for (std::string& file : FolderRecordings(word))
            paths.push_back(std::move(file));
    } else {
        paths.push_back(word);
    }
    return std::nullopt;
}

std::string UtcText(const struct timespec& time)
{
    struct tm utc {};
    const time_t seconds = time.tv_sec;
    gmtime_r(&seconds, &utc);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%09ldZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<long>(time.tv_nsec));
    return text;
}

} // namespace

std::optional<std::string> CollectInputs(const std::vector<std::string>& words, std::vector<TableSource>& inputs)
{
    std::vector<std::string> paths;
    for (const std::string& word : words)
        if (auto error = AddWord(word, paths, 0))
            return error;
    std::set<std::string> seen;
    for (const std::string& path : paths) {
        // Normalising first makes ./a.wav and a.wav one file, but a relative name and an absolute
        // name for it stay two.
        const std::string file = fs::path(path).lexically_normal().string();
        // The first naming fixes the position, and later repeats are dropped.
        if (seen.insert(file).second)
            inputs.push_back(SourceOf(file));
    }
    return std::nullopt;
}

TableSource SourceOf(const std::string& file)
{
    TableSource source;
    source.file = file;
    struct stat info {};
    // When stat fails, size and modification time keep TableSource's defaults and the file is
    // still listed.
    if (::stat(file.c_str(), &info) == 0) {
        source.sizeBytes = static_cast<uint64_t>(info.st_size);
        source.modified = UtcText(info.st_mtim);
    }
    // A file no reader takes keeps the default form.
    if (const RecordingReader* reader = ReaderFor(file))
        source.form = FormName(reader->form);
    return source;
}

std::string ReportFolderName(const std::string& file)
{
    std::error_code ec;
    // Hashing the absolute, normalised path gives one folder whether the file was named relatively
    // or absolutely.
    const std::string whole = fs::absolute(file, ec).lexically_normal().string();
    // FNV-1a: short, and the same on every run and machine.
    uint32_t hash = 2166136261u;
    for (const unsigned char c : whole)
        hash = (hash ^ c) * 16777619u;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-%08x", hash);
    // For /data/a/rec.wav this yields rec.wav- followed by eight hex digits.
    return fs::path(file).filename().string() + suffix;
}

std::string TableBase(const std::string& table)
{
    // Only one of the two extensions is stripped, and any other name, such as survey.txt, is
    // returned unchanged.
    for (const char* extension : {".csv", ".jsonl"})
        if (HasExtension(table, extension))
            return table.substr(0, table.size() - std::string(extension).size());
    return table;
}
