// The one table of the recording forms this program reads: for each its file extensions,
// the names the Open dialog and the command-line help give it, and its reader. Everything
// that lists forms (the reader dispatch, the Open dialog's filter, what a drop accepts, the
// help of "read" and "analyze") reads it from here. Extensions match in any case.
#pragma once

#include "recording/RecordingLoad.h"
#include "recording/Refusal.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Archive;
struct Recording;

enum class RecordingForm { Wav, Sigmf, Sdriq, RawIq };

// Reads the file opened as `archive` at `path` into `recording`, which the caller has
// emptied of channels; never writes to the file and never analyses.
using ReadFunction = std::function<ReadResult(Archive& archive, const std::filesystem::path& path, Recording& recording,
                                              const ReadLimits& limits)>;

struct RecordingReader {
    RecordingForm form;
    std::string dialogName;              // the form in the Open dialog's filter
    std::vector<std::string> extensions; // lower case, with the dot; the help names the first `helped`
    size_t helped;
    ReadFunction read;
};

const std::vector<RecordingReader>& RecordingReaders();

// The file name's extension (from its last dot) in lower case; empty without a dot.
std::string LowerExtension(const std::string& fileName);
// Whether the name ends in `extension` (lower case, with its dot), in any case.
bool HasExtension(const std::string& fileName, std::string_view extension);

// The reader of the file's form by its extension, or null when no form has it.
const RecordingReader* ReaderFor(const std::filesystem::path& path);

// The reader for a file at `path` that the caller may have given a raw sample type: with
// one, a name of no form is read as raw I/Q (the headed forms keep their own readers).
const RecordingReader* ReaderFor(const std::filesystem::path& path, const RawIqSettings& given);
// Its read function; for a name of no form, one that refuses it with a line naming every
// form that is read.
ReadFunction ReadFunctionFor(const std::filesystem::path& path, const RawIqSettings& given);

// The .wav reader (RIFF, RF64, BW64, extensible), the centre and start time a recorder's
// name gives filling what the header leaves unsaid.
ReadResult ReadWavRecording(Archive& archive, const std::filesystem::path& path, Recording& recording,
                            const ReadLimits& limits);

// Reads with the reader ReadFunctionFor chooses with the caller's raw settings.
ReadResult ReadRecording(Archive& archive, const std::filesystem::path& path, Recording& recording,
                         const ReadLimits& limits);

// "Recordings (*.wav ...);;WAV, RF64 and BW64 (*.wav);;...;;All files (*)".
std::string OpenDialogFilter();
// ".wav, .sigmf-meta, ...": the extensions the command line's help names.
std::string ReadableExtensionsText();
