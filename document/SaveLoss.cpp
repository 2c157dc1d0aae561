#include "document/SaveLoss.h"

#include "recording/Recording.h"

#include <string>

namespace {

// 5000000 as "5,000,000": numbers of frames are read by people here.
std::string Grouped(int64_t value)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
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

std::vector<std::string> WhatSavingWouldLose(const Recording& recording)
{
    std::vector<std::string> losses;
    if (!recording.m_file || recording.m_channelCount < 1 || !recording.m_channels[0])
        return losses;
    const FileContents& file = *recording.m_file;
    const int64_t frames = recording.m_channels[0]->m_count;
    if (file.m_frames > frames)
        losses.push_back(Grouped(file.m_frames - frames) + " of its " + Grouped(file.m_frames) +
                         " frames (only the first " + Grouped(frames) + " were read)");
    if (file.m_channels > recording.m_channelCount)
        losses.push_back(std::to_string(file.m_channels - recording.m_channelCount) + " of its " +
                         std::to_string(file.m_channels) + " channels");
    if (file.m_audioFormat != 1 || file.m_bitsPerSample > 16)
        losses.push_back("the precision of its " + SampleFormat(file) + " samples (they would be written as 16-bit)");
    if (!file.m_droppedChunks.empty())
        losses.push_back("its " + ChunkNames(file.m_droppedChunks) +
                         (file.m_droppedChunks.size() == 1 ? " chunk" : " chunks"));
    return losses;
}
