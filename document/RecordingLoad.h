// What every reader of a recording shares once it knows its samples: the caller's reading
// options, the truncation to "Max file length Msamples", the channels, and the end of a
// load (calibration, view values, the analysis and the entry in the list of recordings).
#pragma once

#include "platform/Trace.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class CQuorvaneDoc;
struct Recording;

// A recording whose data (or RIFF size) claims more than the file holds, in frames.
struct CutOff {
    int64_t framesPresent = 0; // complete frames that are in the file
    int64_t framesClaimed = 0; // frames the header promises
};

// What the file does not say about raw I/Q samples, given by the caller.
struct RawIqSettings {
    std::string format;              // a SigMF datatype such as "cf32_le"; empty: from the name
    double sampleRate = 0.0;         // Hz; 0: from the name
    std::optional<double> centre;    // Hz; absent: from the name, else 0
};

// How a recording was read, kept with it so that reading it again after a change of length
// reads it alike: a recovered cut-off recording is recovered again, a raw file keeps the
// rate and centre it was given.
struct ReadAlike {
    RawIqSettings raw;
    bool cutOffRecovered = false;
};

struct ReadOptions {
    // Asked when a recording is cut off; true reads the complete frames that are there.
    // Without it such a recording is refused.
    std::function<bool(const CutOff&)> recoverCutOff;
    RawIqSettings raw;
};

// Copies the default analysis values into the document and returns how many of `frames`
// are read: at most "Max file length Msamples" and MAX_RECORDING_FRAMES, with the warning
// and the untruncated length when that is fewer.
int64_t LimitFrames(CQuorvaneDoc& doc, int64_t frames);

// `channels` channel slots with room for `frames` samples each at `sampleRate`; false,
// with the console line, when the memory cannot be had.
bool CreateChannels(Recording& recording, int channels, int64_t frames, double sampleRate);

// A mono recording becomes two identical channels; then the calibration curves of the file
// `fileName` at `filePath`, the view values, the analysis and the list of recordings.
void FinishRecordingLoad(CQuorvaneDoc& doc, const std::string& fileName, const std::string& filePath);

// Traces a line that refuses the recording being read and keeps it, when it is the first
// since the last TakeReadRefusal() on this thread, for the message the user sees.
void RefuseRead(const char* format, ...) QUORVANE_PRINTF(1, 2);
// The first refusal line kept since the last call, without its line end; empties it.
std::string TakeReadRefusal();
