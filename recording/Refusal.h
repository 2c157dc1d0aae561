// Why a reader refused a recording: one value per refusal, numbered for good (logs and
// tests name them), each beside the console line the reader traces for it. The line is
// kept with the value, since it carries what the file said; RefusalText.h has the plain
// words for a message.
#pragma once

#include "platform/Trace.h"

#include <string>

enum class Refusal : int {
    None = 0,                      // the recording was read
    FileEndedEarly = 1,            // no line: the file ended before what its header promised
    NotWavName = 2,                // "Invalid file extension. Not .wav" (or "... of no form read (...)")
    TooShortForWav = 3,            // "Rejected as the file holds %llu bytes, fewer than the 44 of a .wav header"
    NoChannels = 4,                // "Rejected as NumChannels is 0"
    NotRiff = 5,                   // "Invalid ChunkID (NOT RIFF)"
    NotWave = 6,                   // "Invalid Format (Not WAVE)"
    LengthMismatch = 7,            // "File length does not match ChunkSize" (or "... the ds64 RIFF size")
    NoDataChunk = 8,               // "ERROR. No 'data' block ID found!"
    DataShort = 9,                 // "ERROR. The remaining file size is smaller than the data subchunk size"
    TooManyChannels = 10,          // "Rejected as there are more than 2 channels!"
    StorageMismatch = 11,          // "Rejected as its a %d bit integer format but storage size is %d bytes"
    UnsupportedBits = 12,          // "Rejected as its a %d bit integer format (not 16 / 24 bits)"
    FloatNot32 = 13,               // "Rejected as its a float format but not 32 bits"
    Compressed = 14,               // "Rejected as its a compressed format"
    ZeroSampleRate = 15,           // "Rejected as the sample rate is 0"
    NoMemory = 16,                 // "ERROR. Not enough memory for %d samples per channel"
    Ds64TooShort = 17,             // "Rejected as the ds64 chunk is shorter than %u bytes"
    Ds64NoFmt = 18,                // "Rejected as the chunk after ds64 is \"%s\", not \"fmt \""
    CutOffNoFrame = 19,            // "Rejected as the cut-off recording holds no complete frame"
    NoWholeSample = 20,            // "Rejected as there is not one whole sample"
    RawTypeUnknown = 21,           // "Rejected as the sample type of %s is not known"
    RawTypeUnsupported = 22,       // "Rejected as sample type %s is not read (cf32, ...)"
    RawRateUnknown = 23,           // "Rejected as the sample rate of %s is not known"
    SigmfNotJson = 24,             // "Rejected as the SigMF metadata is not a JSON object"
    SigmfNoGlobal = 25,            // "Rejected as the SigMF metadata has no global object"
    SigmfNoDatatype = 26,          // "Rejected as core:datatype is missing"
    SigmfBadCount = 27,            // "Rejected as %s is not a whole number from 0 up"
    SigmfChannels = 28,            // "Rejected as the SigMF recording has %llu channels (one is read)"
    SigmfDatatypeUnsupported = 29, // "Rejected as SigMF datatype %s is not read (cf32, ...)"
    SigmfNoRate = 30,              // "Rejected as core:sample_rate is missing or not a positive number"
    SigmfMetaTooLarge = 31,        // "Rejected as the SigMF metadata is larger than %llu bytes"
    SigmfShortDataset = 32,        // "Rejected as the dataset holds %llu bytes, fewer than its %llu header and ..."
    SigmfPartialSample = 33,       // "Rejected as the dataset's %llu bytes of samples are not a whole number of ..."
    SigmfDescribesMore = 34,       // "Rejected as the metadata describes %llu samples but the dataset holds %llu ..."
    SigmfArchiveNoMeta = 35,       // "Rejected as the archive holds no .sigmf-meta file"
    SigmfArchiveNoData = 36,       // "Rejected as the archive holds no %s.sigmf-data"
    SigmfMetaCannotOpen = 37,      // "Rejected as its metadata %s cannot be opened: %s"
    SigmfDatasetCannotOpen = 38,   // "Rejected as its dataset %s cannot be opened: %s"
    SdriqTooShort = 39,            // "Rejected as the file holds %llu bytes, fewer than the 32 of an .sdriq header"
    SdriqBadCrc = 40,              // "Rejected as the .sdriq header's CRC32 is 0x%08x but its first 28 bytes give 0x%08x"
    SdriqSampleSize = 41,          // "Rejected as the .sdriq header gives %u-bit samples (16 or 24 are read)"
    SigmfMetadataOnly = 42,        // "Rejected as the SigMF recording holds no samples (core:metadata_only)"
    SigmfRateMissing = 43,         // "Rejected as core:sample_rate is missing"
    StartBeyondEnd = 44,           // "Rejected as the range starts at %.6f s, at or after the recording's end at %.6f s"
};

// What a reader gives back besides the recording it filled.
struct ReadResult {
    Refusal refusal = Refusal::None;
    std::string line; // the refusal's console line, without its line end; empty when read

    bool Accepted() const { return refusal == Refusal::None; }
};

// The refusals of one read: each is traced as it is found, and the first one is the
// reason the read gives (later lines follow from it: a missing data chunk also leaves the
// sample format unread).
class Refusals {
public:
    void Refuse(Refusal refusal, const char* format, ...) QUORVANE_PRINTF(3, 4);
    // A file that ended early outweighs any line traced before it.
    void FileEndedEarly() { m_first = {Refusal::FileEndedEarly, std::string()}; }
    // Lines that only warned on the way (a cut-off file read as far as it goes) refuse
    // nothing once the recording is read.
    void Forget() { m_first = ReadResult(); }
    bool Any() const { return !m_first.Accepted(); }
    // The first refusal, or acceptance when there was none.
    const ReadResult& Result() const { return m_first; }

private:
    ReadResult m_first;
};
