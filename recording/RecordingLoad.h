// What every reader of a recording shares once it knows its samples: the caller's reading
// options and limits, the truncation to the maximum length, and the channels.
#pragma once

#include "recording/Refusal.h"
#include "recording/SampleCoding.h"
#include "recording/WavFormat.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

class Archive;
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

// The stretch of a recording to analyse, in seconds from its first sample: from `start` on,
// `length` long (to the end without one). "Max file length" applies from the start.
struct AnalysedRange {
    double start = 0.0;
    std::optional<double> length;

    bool Given() const { return start > 0.0 || length.has_value(); }
};

// The part of the file a recording's channels hold, in frames of the file: where it starts,
// how many were read, and whether a range asked for more than the file had after its start.
struct RangeRead {
    int64_t startFrame = 0;
    int64_t frames = 0;
    bool given = false;       // a range was asked for
    bool cutShort = false;    // its length ran past the end of the file
};

// How a recording was read, kept with it so that reading it again after a change of length
// reads it alike: a recovered cut-off recording is recovered again, a raw file keeps the
// rate and centre it was given.
struct ReadAlike {
    RawIqSettings raw;
    bool cutOffRecovered = false;
    AnalysedRange range;
};

// What the front ends choose about a read.
struct ReadOptions {
    // Asked when a recording is cut off; true reads the complete frames that are there.
    // Without it such a recording is refused.
    std::function<bool(const CutOff&)> recoverCutOff;
    RawIqSettings raw;
    AnalysedRange range;
};

// A block of a recording read block by block: the recording's channels hold its `frames`
// frames (from their first sample), the `first`-th to the last frame of the span read.
using SampleBlockSink = std::function<void(const Recording& recording, int64_t first, int64_t frames)>;

// Everything a reader is told: the options, and how many frames it may read at most.
struct ReadLimits {
    ReadLimits() = default;
    ReadLimits(int64_t frames, ReadOptions readOptions) : maxFrames(frames), options(std::move(readOptions)) {}

    int64_t maxFrames = MAX_RECORDING_FRAMES;
    ReadOptions options;
    // When set, the frames are read `blockFrames` at a time into the same channels, each
    // block handed here before the next replaces it: the recording never holds more than one
    // block, whatever its length (maxFrames should then be no limit). Samples other than
    // 16-bit ones are then scaled by their coding's full scale, the same in every block.
    SampleBlockSink blocks;
    int64_t blockFrames = int64_t{1} << 20;
};

// The frames "Max file length Msamples" allows, never more than MAX_RECORDING_FRAMES.
int64_t FramesWithin(double maxFileLengthMsamples);

// How many of `frames` are read: at most `maxFrames`, with the warning and the untruncated
// length kept in the recording when that is fewer.
int64_t LimitFrames(Recording& recording, int64_t frames, int64_t maxFrames);

// The frames a read takes: from `first` on, `count` of them.
struct FrameSpan {
    int64_t first = 0;
    int64_t count = 0;
};

// Which of a recording's `frames` (at `sampleRate`) are read: the limits' range, cut to
// what the recording holds (with a warning) and to maxFrames (LimitFrames). Notes the span
// in the recording; nothing, with the refusal, when the range starts at or after the end.
std::optional<FrameSpan> FramesToRead(Recording& recording, int64_t frames, double sampleRate,
                                      const ReadLimits& limits, Refusals& refusals);

enum class SpanStatus { Done, Refused, Failed };

// Makes the recording's channels for `span` and reads its frames from the archive's
// position, which is the span's first frame: all at once, or block by block when the
// limits ask for blocks. Refused, with the refusal, when the memory cannot be had; Failed
// when the archive failed.
SpanStatus ReadSpanSamples(Archive& archive, const SampleCoding& coding, int channels, double sampleRate,
                           const FrameSpan& span, Recording& recording, const ReadLimits& limits, Refusals& refusals,
                           ScrambleMasks masks = {});

// `channels` channel slots with room for `frames` samples each at `sampleRate`; false,
// with the refusal, when the memory cannot be had.
bool CreateChannels(Recording& recording, int channels, int64_t frames, double sampleRate, Refusals& refusals);

// The end of every read: a mono recording becomes two identical channels, as the analysis
// takes two. False, with the refusal and the channels dropped, when the memory cannot be had.
bool MakeTwoChannels(Recording& recording, Refusals& refusals);
