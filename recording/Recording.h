// What a document holds of its recording: the file's header and extra chunk as read (or
// made up for a generated recording), the channels converted to 16-bit samples, and the
// calibration curves that belong to it. The reader fills it; the analysis only reads it,
// apart from removing each channel's DC offset, which it notes so that a save can put the
// samples back as they were read.
#pragma once

#include "recording/RecordingLoad.h"
#include "recording/SampleCoding.h"
#include "recording/StartTime.h"
#include "recording/WavFormat.h"
#include "samples/SampleChannel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CalibrationTable;

// What the file a recording was read from holds, as far as saving over it could lose any
// of it: the writer keeps 16-bit samples, the channels read, the frames read and the auxi
// chunk only.
struct FileContents {
    uint16_t m_audioFormat = 1;   // 1 integer PCM, 3 float
    uint16_t m_bitsPerSample = 16;
    uint16_t m_channels = 0;
    int64_t m_frames = 0;         // whole frames in the data chunk
    std::vector<uint32_t> m_droppedChunks; // ids, in file order, of chunks the writer leaves out
};

// What the analysis has taken off one channel to centre it on zero, over all its runs, and
// whether adding that back gives the samples as read: false once a shift clamped a sample
// to +-32767 (or met -32768, which is never kept).
struct DcShift {
    int32_t offset = 0;
    bool exact = true;
};

struct Recording {
    Recording();
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;
    // Moved, the channels and curves go along: a moved-from recording holds no curves.
    Recording(Recording&&) noexcept;
    Recording& operator=(Recording&&) noexcept;

    // Drops the channels; header, chunks, centre frequency and curves stay.
    void ClearChannels();

    WavHeader m_header;
    uint32_t m_extraChunk = 0; // AUXI_ID, RCVR_ID or 0
    AuxiRecord m_auxi;
    uint32_t m_auxiVersion = 0;
    uint32_t m_rcvrFrequency = 0;    // Hz
    int32_t m_untruncatedLength = 0; // frames in the file when it was truncated, else 0
    int32_t m_rateCorrection = 0;    // Hz the reader added to the file's sample rate
    double m_centreFrequency = 0.0;  // Hz; 0 when the file does not say
    // A full-scale sample of the stored format (32767 for 16-bit, 1.0 for floats, ...) in
    // the units of m_channels, which the readers may have scaled: 0 dBFS. 16-bit samples
    // and generated recordings are taken as they are.
    double m_fullScale = FORMAT_FULL_SCALE_16;
    // When the recording began, from its header or chunk, else from its name; absent when
    // neither says.
    std::optional<StartTime> m_startTime;
    bool m_isComparison = false;     // the spectra of two recordings, no channels
    bool m_generated = false;        // made by the generator, not read from a file
    // Set by reading a file and by saving one; absent for generated recordings.
    std::optional<FileContents> m_file;
    // The name (no folder) of the file read or last saved; empty for a generated recording
    // or a comparison.
    std::string m_fileName;
    // The reader's console line that refused the last file, without its line end; empty
    // when the file was taken.
    std::string m_refusal;
    StoredSamples m_stored;          // where the samples read lie in the file
    RangeRead m_range;               // which of the file's frames they are
    ReadAlike m_readAlike;           // what reading the file took beyond its name
    std::array<std::unique_ptr<SampleChannel>, MAX_CHANNELS> m_channels;
    int32_t m_channelCount = 0;
    std::array<DcShift, MAX_CHANNELS> m_dcShifts{}; // the writer adds these back
    std::unique_ptr<CalibrationTable> m_hereCalibration;     // the recording's view curve
    std::unique_ptr<CalibrationTable> m_responseCalibration; // receiver response, 0 dB at the centre
    std::unique_ptr<CalibrationTable> m_thereCalibration;    // comparison documents only
};
