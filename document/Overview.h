// The overview of a whole recording for the report folder and the desktop: the recording
// read again from its first frame to its last, block by block, into the rows of an
// OverviewBuilder, so that it is never held whole, whatever its length.
#pragma once

#include "recording/RecordingLoad.h"
#include "spectral/OverviewSpectrogram.h"

#include <filesystem>
#include <string>
#include <vector>

struct OverviewPicture {
    OverviewLayout layout;
    double sampleRate = 0.0;      // Hz
    double centreFrequency = 0.0; // Hz; 0 when the file does not say
    std::vector<float> values;    // layout.rows rows of layout.Bins() dB values, first row first

    double SecondsOf(int64_t frame) const { return sampleRate > 0 ? static_cast<double>(frame) / sampleRate : 0.0; }
    // Absolute frequency (Hz) of a (fractional) bin, on the spectrum's axis.
    double FrequencyOfBin(double bin) const { return centreFrequency + layout.OffsetOfBin(bin, sampleRate); }
};

// Reads the recording at `path` again, as `alike` says it was read (its range aside: the
// overview spans the whole file), `blockFrames` frames at a time, into `picture`; `rows`,
// when set, gets each row as it is finished. The reader's account is not traced again.
// False, with the reason in *error, when the file cannot be read or is too short for one
// row.
bool BuildOverview(const std::filesystem::path& path, const ReadAlike& alike, OverviewPicture& picture,
                   const OverviewRowSink& rows, std::string* error, int64_t blockFrames = int64_t{1} << 20);
