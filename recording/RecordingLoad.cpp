#include "recording/RecordingLoad.h"

#include "recording/Recording.h"
#include "platform/Trace.h"

#include <algorithm>
#include <limits>

int64_t FramesWithin(double maxFileLengthMsamples)
{
    const double wanted = maxFileLengthMsamples * 1000000.0;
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
        recording.m_channelCount = c + 1;
    }
    return true;
}

bool MakeTwoChannels(Recording& recording, Refusals& refusals)
{
    if (recording.m_channelCount != 1)
        return true;
    recording.m_channels[1] = recording.m_channels[0]->Clone();
    if (!recording.m_channels[1]) {
        refusals.Refuse(Refusal::NoMemory, "ERROR. Not enough memory for %d samples per channel\n",
                        static_cast<int>(recording.m_channels[0]->m_count));
        recording.ClearChannels();
        return false;
    }
    recording.m_channelCount = 2;
    return true;
}
