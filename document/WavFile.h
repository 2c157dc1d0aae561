// Recording files: the .wav reader and writer of a document.
//
// The reader (WavReader.cpp) reads a .wav recording into a document, writing the running
// account of the file to the console: header fields, extra chunks, the sample format,
// truncation, then calibration and view values, the analysis and the entry in the list of
// recordings. The writer (WavWriter.cpp) stores a recording's channels as a 16-bit PCM .wav
// file, with the "auxi" record kept.
#pragma once

#include "platform/Trace.h"

#include <cstdint>
#include <string>
#include <vector>

class Archive;
class CQuorvaneDoc;
struct Recording;

class WavReader {
public:
    WavReader(CQuorvaneDoc& doc, Archive& archive) : m_doc(doc), m_archive(archive) {}

    // False when the archive failed (a read past the end of the file); the document is
    // then left empty. A refused file returns true with the document empty.
    bool Load();

private:
    enum class Step { Continue, Refused, Failed };

    bool IsCandidate() const;
    Step ReadHeader();
    Step WalkExtraChunks();
    void ReadAuxi();
    void ReadRcvr();
    void DumpRest(uint32_t bytes);
    Step CheckDataChunk();
    Step CheckSampleFormat();
    Step ReadSamples(int64_t frames);
    Step ReadPcm16(int64_t frames);
    Step ReadScaled(int64_t frames);
    void FinishLoad();
    // Traces a line that refuses the file and keeps the first such line for the user.
    void Refuse(const char* format, ...) QUORVANE_PRINTF(2, 3);
    void NoteFileContents();

    CQuorvaneDoc& m_doc;
    Archive& m_archive;
    uint32_t m_storageSize = 0;   // bytes per sample
    int64_t m_remaining = 0;      // bytes of the file after the chunk header being examined
    bool m_dataLoadable = true;
    bool m_isFloat = false;
    uint64_t m_dataStart = 0;     // file offset of the first sample
    std::vector<uint32_t> m_droppedChunks; // chunks walked that a save would leave out
};

class WavWriter {
public:
    // Fills in the header of `recording` for what it writes (16-bit PCM, its channels).
    WavWriter(Recording& recording, Archive& archive) : m_recording(recording), m_archive(archive) {}

    // True when storing `recording` into a file of this name would write anything;
    // otherwise *why (when given) says what stops it.
    static bool CanStore(const Recording& recording, const std::string& fileName, std::string* why);

    // False when nothing could be written or the archive failed.
    bool Store();

private:
    void WriteHeader(bool withAuxi);
    void WriteAuxi();
    void WriteSamples();

    Recording& m_recording;
    Archive& m_archive;
};
