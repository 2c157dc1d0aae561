/*
 * Turns a description of headerless I/Q samples into a recording. It builds a .wav-style header
 * from the description, asks FramesToRead which frames to keep, seeks forward to them, reads them
 * with ReadSpanSamples and finishes with MakeTwoChannels. A refusal or failed read after reading
 * has begun clears the channels, and every path returns refusals.Result().
 */
#include "recording/IqRecording.h"

#include "recording/Recording.h"
#include "recording/RecordingLoad.h"
#include "platform/Archive.h"
#include "platform/Trace.h"

#include <algorithm>
#include <cmath>
#include <limits>

bool ParseIqDatatype(const std::string& datatype, SampleCoding& coding, int& channels)
{
    // The first letter picks complex ('c', two channels) or real ('r', one channel). The rest,
    // such as "f32_le" from "cf32_le", must be a coding that SampleCodingOf knows; strings shorter
    // than two characters are refused.
    if (datatype.size() < 2 || (datatype[0] != 'c' && datatype[0] != 'r'))
        return false;
    const std::optional<SampleCoding> parsed = SampleCodingOf(datatype.substr(1));
    if (!parsed)
        return false;
    coding = *parsed;
    channels = datatype[0] == 'c' ? 2 : 1;
    return true;
}

ReadResult ReadIqRecording(Archive& archive, const IqDescription& iq, Recording& recording, const ReadLimits& limits,
                           Refusals& refusals)
{
    // A frame is one sample of every channel. For ci16_le with two channels that is 4 bytes, so 10
    // bytes give 2 whole frames and a 2-byte remainder.
    const uint64_t frameBytes = static_cast<uint64_t>(iq.channels) * iq.coding.Bytes();
    const uint64_t whole = iq.bytes / frameBytes;
    if (iq.bytes % frameBytes)
        Trace("Warning. %llu bytes after the last whole sample are ignored\n",
              static_cast<unsigned long long>(iq.bytes % frameBytes));
    if (whole == 0) {
        refusals.Refuse(Refusal::NoWholeSample, "Rejected as there is not one whole sample\n");
        return refusals.Result();
    }

    WavHeader& h = recording.m_header;
    h = WavHeader();
    // 3 marks float samples and 1 integer samples, as in a .wav header.
    h.AudioFormat = iq.coding.IsFloat() ? 3 : 1;
    h.NumChannels = static_cast<uint16_t>(iq.channels);
    // The header's rate is a whole number; the channels keep the exact one.
    h.SampleRate = static_cast<uint32_t>(std::clamp(std::round(iq.sampleRate), 1.0, 4294967295.0));
    h.BitsPerSample = static_cast<uint16_t>(8 * iq.coding.Bytes());
    h.BlockAlign = static_cast<uint16_t>(frameBytes);
    h.ByteRate = static_cast<uint32_t>(std::min<double>(iq.sampleRate * static_cast<double>(frameBytes), 4294967295.0));
    h.Subchunk2Size = static_cast<uint32_t>(std::min<uint64_t>(iq.bytes, std::numeric_limits<uint32_t>::max()));
    recording.m_centreFrequency = iq.centre;
    // This first covers the whole sample region; offset and bytes are rewritten below to the
    // frames actually read.
    recording.m_stored = {iq.offset, 0, SigmfDatatypeOf(iq.coding, iq.channels)};

    const std::optional<FrameSpan> span = FramesToRead(
        recording, static_cast<int64_t>(std::min<uint64_t>(whole, std::numeric_limits<int64_t>::max())), iq.sampleRate,
        limits, refusals);
    if (!span)
        return refusals.Result();
    const int64_t frames = span->count;
    // The frames before the range are passed by a seek, never read.
    const uint64_t first = iq.offset + static_cast<uint64_t>(span->first) * frameBytes;
    recording.m_stored.offset = first;
    recording.m_stored.bytes = static_cast<uint64_t>(frames) * frameBytes;
    // Archives are read forwards only; a description behind the reading is a fault of the
    // caller's bookkeeping, reported as a failed read rather than reading the wrong bytes.
    if (archive.Position() > first || !archive.Skip(first - archive.Position())) {
        refusals.FileEndedEarly();
        return refusals.Result();
    }
    // Refused and Failed both clear any partly read channels; Failed is also recorded as the file
    // ending early.
    switch (ReadSpanSamples(archive, iq.coding, iq.channels, iq.sampleRate, *span, recording, limits, refusals)) {
    case SpanStatus::Done:
        break;
    case SpanStatus::Refused:
        recording.ClearChannels();
        return refusals.Result();
    case SpanStatus::Failed:
        recording.ClearChannels();
        refusals.FileEndedEarly();
        return refusals.Result();
    }
    // Reached only after a complete read.
    MakeTwoChannels(recording, refusals);
    return refusals.Result();
}
