// Recording files: the .wav reader and writer.
//
// The reader (WavReader.cpp) reads a .wav recording into a Recording, writing the running
// account of the file to the console: header fields, extra chunks, the sample format and
// truncation. It takes classic RIFF files, WAVE_FORMAT_EXTENSIBLE ones and the 64-bit RF64
// and BW64 containers (Rf64.cpp: the ds64 chunk and the extensible sub-format). The writer
// (WavWriter.cpp) stores a recording's channels as a 16-bit PCM .wav file, with the "auxi"
// record kept and the DC offsets the analysis took off added back.
#pragma once

#include "recording/RecordingLoad.h"
#include "recording/SampleCoding.h"
#include "platform/Trace.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Archive;
struct Recording;

class WavReader {
public:
    WavReader(Recording& recording, Archive& archive, const ReadLimits& limits = ReadLimits())
        : m_recording(recording), m_archive(archive), m_limits(limits), m_options(limits.options)
    {
    }

    // The recording read, or why not (Refusal::FileEndedEarly when the archive failed); a
    // refused recording is left without channels. Header, chunks and centre stay as read.
    ReadResult Load();

private:
    enum class Step { Continue, Refused, Failed };

    // The 64-bit sizes of an RF64 or BW64 file.
    struct Ds64 {
        uint64_t riffSize = 0;
        uint64_t dataSize = 0;
        uint64_t sampleCount = 0;
    };

    bool IsCandidate();
    Step ReadHeader();
    void TraceRiffWords() const;
    Step ReadDs64();
    Step CheckRiffSize();
    Step WalkExtraChunks();
    void ReadAuxi();
    void ReadRcvr();
    void DumpRest(uint32_t bytes);
    Step CheckDataChunk();
    Step CheckSampleFormat();
    bool TakeSampleFormat(uint16_t format);
    std::optional<uint16_t> ExtensibleSubFormat() const;
    Step CountFrames(int64_t& frames);
    Step ReadSamples(const FrameSpan& span);
    void NoteFileContents();

    Recording& m_recording;
    Archive& m_archive;
    const ReadLimits& m_limits;
    const ReadOptions& m_options;
    Refusals m_refusals;
    uint32_t m_storageSize = 0;   // bytes per sample
    int64_t m_remaining = 0;      // bytes of the file after the chunk header being examined
    bool m_dataLoadable = true;
    SampleCoding m_coding;
    std::optional<Ds64> m_ds64;   // RF64 and BW64 files only
    std::vector<uint8_t> m_fmtExtra; // the fmt chunk's bytes after its first 16
    uint64_t m_dataBytes = 0;     // the data chunk's size, from ds64 where it says so
    uint64_t m_dataStart = 0;     // offset of the first sample
    uint64_t m_riffExcess = 0;    // bytes the RIFF size claims beyond the file, when recovering
    bool m_dataShort = false;     // the data chunk claims more than the file holds, when recovering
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
