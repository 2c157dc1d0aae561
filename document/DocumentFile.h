// Opening a recording into a document and saving a document, as the platform does for
// File > Open and File > Save: the archive, the reader the table chooses, the end of the
// load (calibration curves, view values, the analysis, the list of recordings), the report
// of a failed read, and a save that replaces the old file only once the new one is complete.
#pragma once

#include "recording/Readers.h"
#include "recording/RecordingLoad.h"

#include <filesystem>
#include <string>

class Archive;
class CQuorvaneDoc;
struct Workspace;

enum class OpenStatus {
    Accepted,   // the recording is in and analysed
    Refused,    // the reader refused it; the console says why and the document is empty
    ReadFailed, // the file ended early: "Unexpected file format."; the document is empty
    CannotOpen, // the file could not be opened at all
};

struct OpenResult {
    OpenStatus status;
    std::string message; // for the user, empty when accepted or refused
    std::string refusal; // the reader's line that refused the file, when refused
    Refusal why = Refusal::None; // the reader's refusal, when refused
};

// Reads `archive` (the file at `path`) into the document with `read`, then finishes the
// load and analyses the recording. Every reader goes through here. With a workspace, its
// analysis defaults are taken first, as they give the maximum length read, its view
// defaults then, and the recording accepted is listed there (once); without one the
// document's own values stay and it is listed nowhere.
OpenResult LoadRecording(CQuorvaneDoc& doc, Archive& archive, const std::filesystem::path& path, const ReadFunction& read,
                         const ReadOptions& options, Workspace* workspace);

// Nothing is ever written to the file read. `options` says whether a cut-off recording
// is read as far as it goes, and what a raw I/Q file's name does not say.
OpenResult OpenRecording(CQuorvaneDoc& doc, const std::filesystem::path& path, const ReadOptions& options,
                         Workspace& workspace);

// Reads the document's recording again after its maximum length changed (the front end
// having made the new length its default): from `path` for a recording read from a file,
// or made again from its generator values for a generated one (`path` empty). A
// comparison is left as it is. A recording listed keeps its one place in the list.
OpenResult ReadAgain(CQuorvaneDoc& doc, const std::filesystem::path& path, Workspace& workspace);

struct SaveResult {
    bool written;
    std::string message; // why nothing was written
};

// Writes the document to `path`; any existing file stays untouched unless the whole new
// file was written. Afterwards the document's file is the one written (see SaveLoss.h).
SaveResult SaveRecording(CQuorvaneDoc& doc, const std::filesystem::path& path);
