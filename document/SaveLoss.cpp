/*
 * Lists, as phrases for people, what writing a recording back would drop or alter compared with
 * the file it was read from. LossesOf compares the file's contents (frames, channels, sample
 * coding, dropped chunks) with what the recording holds, its per-channel DC shifts and whether it
 * was recovered from a cut-off file. It tags each loss by whether it changes the samples written.
 * Phrases then keeps either all losses or only the sample-changing ones for the two public
 * functions.
 */
#include "document/SaveLoss.h"

#include "recording/Recording.h"

#include <string>

namespace {

// 5000000 as "5,000,000": numbers of frames are read by people here.
std::string Grouped(int64_t value)
{
    // The sign is set aside so that the grouping counts digits only.
    std::string digits = std::to_string(value < 0 ? -value : value);
    // A comma goes in every three digits from the right. For 5000000 there are 7 digits, so commas
    // go in at 4 and then at 1, giving "5,000,000". The loop stops before position 0, so there is
    // never a leading comma.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<size_t>(at), ",");
    return value < 0 ? "-" + digits : digits;
}

std::string SampleFormat(const FileContents& file)
{
    if (file.m_audioFormat == 3)
        return std::to_string(file.m_bitsPerSample) + "-bit float";
    return std::to_string(file.m_bitsPerSample) + "-bit";
}

std::string ChunkNames(const std::vector<uint32_t>& ids)
{
    std::string names;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            names += i + 1 == ids.size() ? " and " : ", ";
        names += "\"" + FourCcText(ids[i]) + "\"";
    }
    return names;
}

} // namespace

namespace {

struct Loss {
    std::string what;
    bool changesSamples;
};

std::vector<Loss> LossesOf(const Recording& recording)
{
    std::vector<Loss> losses;
    // Without the file's contents or a first channel there is nothing to compare, so no losses are
    // reported.
    if (!recording.m_file || recording.m_channelCount < 1 || !recording.m_channels[0])
        return losses;
    const FileContents& file = *recording.m_file;
    // The first channel's sample count stands for the number of frames read.
    const int64_t frames = recording.m_channels[0]->m_count;
    if (file.m_frames > frames)
        losses.push_back({Grouped(file.m_frames - frames) + " of its " + Grouped(file.m_frames) +
                              " frames (only the first " + Grouped(frames) + " were read)",
                          false});
    if (file.m_channels > recording.m_channelCount)
        losses.push_back({std::to_string(file.m_channels - recording.m_channelCount) + " of its " +
                              std::to_string(file.m_channels) + " channels",
                          false});
    // An audio format other than 1, or more than 16 bits per sample, cannot survive being written
    // as 16-bit.
    if (file.m_audioFormat != 1 || file.m_bitsPerSample > 16)
        losses.push_back(
            {"the precision of its " + SampleFormat(file) + " samples (they would be written as 16-bit)", true});
    else if (file.m_bitsPerSample < 16)
        // Read into 16 bits, 8-bit samples are scaled up: they would come back as other values.
        losses.push_back({"its " + SampleFormat(file) + " samples as they are (they would be written scaled, as 16-bit)",
                          true});
    // A channel whose DC-offset removal clamped samples cannot be restored exactly; slots past
    // MAX_CHANNELS are not examined.
    for (int c = 0; c < recording.m_channelCount && c < MAX_CHANNELS; ++c) {
        const DcShift& shift = recording.m_dcShifts[static_cast<size_t>(c)];
        if (!shift.exact)
            losses.push_back({"the exact samples of channel " + std::to_string(c + 1) + " (taking off its DC offset of " +
                                  std::to_string(shift.offset) + " clamped some at full scale)",
                              true});
    }
    // A recovered cut-off file is written as a whole recording of the frames read, so this counts
    // as changing what is written.
    if (recording.m_readAlike.cutOffRecovered)
        losses.push_back({"its cut-off end (it would be written as a whole recording of the " +
                              (frames == 1 ? std::string("one frame") : Grouped(frames) + " frames") + " read)",
                          true});
    if (!file.m_droppedChunks.empty())
        losses.push_back({"its " + ChunkNames(file.m_droppedChunks) +
                              (file.m_droppedChunks.size() == 1 ? " chunk" : " chunks"),
                          false});
    return losses;
}

// With samplesOnly, only losses marked changesSamples are kept; otherwise all are kept, in the
// order LossesOf found them.
std::vector<std::string> Phrases(const std::vector<Loss>& losses, bool samplesOnly)
{
    std::vector<std::string> phrases;
    for (const Loss& loss : losses)
        if (loss.changesSamples || !samplesOnly)
            phrases.push_back(loss.what);
    return phrases;
}

} // namespace

std::vector<std::string> WhatSavingWouldLose(const Recording& recording)
{
    return Phrases(LossesOf(recording), false);
}

// Computes the losses afresh, so a caller asking both questions runs LossesOf twice.
std::vector<std::string> WhatSavingWouldChange(const Recording& recording)
{
    return Phrases(LossesOf(recording), true);
}
