// What every reader of a recording shares once it knows its samples: the caller's reading
// options and limits, the truncation to the maximum length, and the channels.
#pragma once

#include "recording/Refusal.h"
#include "recording/WavFormat.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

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

// What the front ends choose about a read.
struct ReadOptions {
    // Asked when a recording is cut off; true reads the complete frames that are there.
    // Without it such a recording is refused.
    std::function<bool(const CutOff&)> recoverCutOff;
    RawIqSettings raw;
};

// Everything a reader is told: the options, and how many frames it may read at most.
struct ReadLimits {
    int64_t maxFrames = MAX_RECORDING_FRAMES;
    ReadOptions options;
};

// The frames "Max file length Msamples" allows, never more than MAX_RECORDING_FRAMES.
int64_t FramesWithin(double maxFileLengthMsamples);

// How many of `frames` are read: at most `maxFrames`, with the warning and the untruncated
// length kept in the recording when that is fewer.
int64_t LimitFrames(Recording& recording, int64_t frames, int64_t maxFrames);

// `channels` channel slots with room for `frames` samples each at `sampleRate`; false,
// with the refusal, when the memory cannot be had.
bool CreateChannels(Recording& recording, int channels, int64_t frames, double sampleRate, Refusals& refusals);

// The end of every read: a mono recording becomes two identical channels, as the analysis
// takes two. False, with the refusal and the channels dropped, when the memory cannot be had.
bool MakeTwoChannels(Recording& recording, Refusals& refusals);
