/*
 * Turns a file's frame count and the caller's limits into the span to read, then reads that span
 * into newly made channels, whole or in blocks handed to a callback. FramesToRead resets and fills
 * the recording's range record, and LimitFrames notes any truncation in the recording.
 * CreateChannels sizes each channel to one block, and MakeTwoChannels copies a mono channel into a
 * second one.
 */
#include "recording/RecordingLoad.h"

#include "recording/Recording.h"
#include "platform/Trace.h"

#include <algorithm>
#include <cmath>
#include <limits>

int64_t FramesWithin(double maxFileLengthMsamples)
{
    const double wanted = maxFileLengthMsamples * 1000000.0;
    // The min is taken before the cast, so a huge value becomes MAX_RECORDING_FRAMES instead of
    // overflowing; a negative one becomes 0, and 2.5 gives 2500000.
    return std::clamp<int64_t>(static_cast<int64_t>(std::min<double>(wanted, MAX_RECORDING_FRAMES)), 0,
                               MAX_RECORDING_FRAMES);
}

int64_t LimitFrames(Recording& recording, int64_t frames, int64_t maxFrames)
{
    if (frames <= maxFrames)
        return frames;
    Trace("Warning. Length truncated from %lld to %lld samples\n", static_cast<long long>(frames),
          static_cast<long long>(maxFrames));
    // The recording keeps a 32-bit count for the spectrum's label; an RF64 file may hold
    // more frames than that, and the label then shows the largest count it can.
    recording.m_untruncatedLength =
        static_cast<int32_t>(std::min<int64_t>(frames, std::numeric_limits<int32_t>::max()));
    return maxFrames;
}

std::optional<FrameSpan> FramesToRead(Recording& recording, int64_t frames, double sampleRate,
                                      const ReadLimits& limits, Refusals& refusals)
{
    const AnalysedRange& range = limits.options.range;
    // Reset first, so a refusal leaves `given` false and no frames recorded.
    recording.m_range = RangeRead();
    if (!range.Given()) {
        const int64_t count = LimitFrames(recording, frames, limits.maxFrames);
        recording.m_range.frames = count;
        return FrameSpan{0, count};
    }
    // Seconds to frames the nearest way: a start given as a sample's time finds that sample.
    const auto toFrames = [sampleRate](double seconds) {
        const double wanted = std::round(seconds * sampleRate);
        // Values at or above 9e18 are kept from overflowing the cast, and negative ones read as 0.
        // At 48000 S/s a start of 1.5 s gives frame 72000.
        return wanted >= 9.0e18 ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(std::max(wanted, 0.0));
    };
    const int64_t first = toFrames(range.start);
    if (first >= frames) {
        refusals.Refuse(Refusal::StartBeyondEnd,
                        "Rejected as the range starts at %.6f s, at or after the recording's end at %.6f s\n",
                        range.start, static_cast<double>(frames) / sampleRate);
        return std::nullopt;
    }
    const int64_t after = frames - first;
    int64_t wanted = after;
    recording.m_range.given = true;
    if (range.length) {
        // At least one frame, even for a length that rounds to 0. With 90000 frames and a start at
        // 72000, a length of 0.5 s (24000 frames) is cut to the 18000 there.
        wanted = std::max<int64_t>(toFrames(*range.length), 1);
        if (wanted > after) {
            Trace("Warning. The range of %.6f s from %.6f s runs past the recording's end: %lld frames (%.6f s) are "
                  "there\n",
                  *range.length, range.start, static_cast<long long>(after), static_cast<double>(after) / sampleRate);
            recording.m_range.cutShort = true;
            wanted = after;
        }
    }
    const int64_t count = LimitFrames(recording, wanted, limits.maxFrames);
    Trace("Range: %lld frames from frame %lld (%.6f s to %.6f s)\n", static_cast<long long>(count),
          static_cast<long long>(first), static_cast<double>(first) / sampleRate,
          static_cast<double>(first + count) / sampleRate);
    recording.m_range.startFrame = first;
    recording.m_range.frames = count;
    return FrameSpan{first, count};
}

SpanStatus ReadSpanSamples(Archive& archive, const SampleCoding& coding, int channels, double sampleRate,
                           const FrameSpan& span, Recording& recording, const ReadLimits& limits, Refusals& refusals,
                           ScrambleMasks masks)
{
    const int64_t block =
        limits.blocks && span.count > 0 ? std::clamp<int64_t>(limits.blockFrames, 1, span.count) : span.count;
    if (!CreateChannels(recording, channels, block, sampleRate, refusals))
        return SpanStatus::Refused;
    int64_t done = 0;
    // The do-while reads once even for an empty span; without a callback it stops after that
    // single read.
    do {
        const int64_t frames = std::min(block, span.count - done);
        switch (ReadRecordingSamples(archive, coding, channels, frames, recording, masks, bool(limits.blocks))) {
        case ConvertStatus::Done:
            break;
        case ConvertStatus::NoMemory:
            refusals.Refuse(Refusal::NoMemory, "ERROR. Not enough memory for %d samples per channel\n",
                            static_cast<int>(frames));
            return SpanStatus::Refused;
        case ConvertStatus::ReadFailed:
            return SpanStatus::Failed;
        }
        if (!limits.blocks)
            break;
        // The callback gets the frames read before this block and this block's size.
        limits.blocks(recording, done, frames);
        done += frames;
    } while (done < span.count);
    return SpanStatus::Done;
}

bool CreateChannels(Recording& recording, int channels, int64_t frames, double sampleRate, Refusals& refusals)
{
    for (int c = 0; c < channels; ++c) {
        auto& slot = recording.m_channels[static_cast<size_t>(c)];
        slot = SampleChannel::Create(static_cast<int32_t>(frames), sampleRate, SampleFill::Uninitialised);
        if (!slot) {
            refusals.Refuse(Refusal::NoMemory, "ERROR. Not enough memory for %d samples per channel\n",
                            static_cast<int>(frames));
            return false;
        }
        // Counted as each channel is made, so after a failure the count covers the channels
        // already made.
        recording.m_channelCount = c + 1;
    }
    return true;
}

bool MakeTwoChannels(Recording& recording, Refusals& refusals)
{
    // Only a single channel is copied; a count of 0 or of two or more is left untouched and
    // reported as success.
    if (recording.m_channelCount != 1)
        return true;
    recording.m_channels[1] = recording.m_channels[0]->Clone();
    if (!recording.m_channels[1]) {
        refusals.Refuse(Refusal::NoMemory, "ERROR. Not enough memory for %d samples per channel\n",
                        static_cast<int>(recording.m_channels[0]->m_count));
        // On failure every channel is dropped, not just the second.
        recording.ClearChannels();
        return false;
    }
    recording.m_channelCount = 2;
    return true;
}
