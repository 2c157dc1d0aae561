#include "document/Overview.h"

#include "platform/Archive.h"
#include "platform/Trace.h"
#include "recording/Readers.h"
#include "recording/Recording.h"

#include <limits>
#include <memory>
#include <optional>

bool BuildOverview(const std::filesystem::path& path, const ReadAlike& alike, OverviewPicture& picture,
                   const OverviewRowSink& rows, std::string* error, int64_t blockFrames)
{
    // Reset first, so a failed call leaves an empty picture rather than a past result.
    picture = OverviewPicture();
    std::unique_ptr<Archive> archive = Archive::OpenForLoad(path, error);
    if (!archive)
        return false;
    ReadLimits limits;
    // No length limit applies: the overview covers every frame, whatever the document's maximum
    // length.
    limits.maxFrames = std::numeric_limits<int64_t>::max();
    limits.options.raw = alike.raw;
    if (alike.cutOffRecovered)
        limits.options.recoverCutOff = [](const CutOff&) { return true; };
    limits.blockFrames = blockFrames;
    std::optional<OverviewBuilder> builder;
    limits.blocks = [&](const Recording& recording, int64_t first, int64_t frames) {
        const SampleChannel& i = *recording.m_channels[0];
        if (!builder) {
            picture.sampleRate = i.m_sampleRate;
            picture.layout = ChooseOverviewLayout(recording.m_range.frames, recording.m_channelCount);
            picture.values.assign(static_cast<size_t>(picture.layout.rows) * static_cast<size_t>(picture.layout.Bins()),
                                  0.0f);
            builder.emplace(picture.layout, [&](int row, std::span<const float> values) {
                // Row r is written at offset r times the row length; for example, row 3 of
                // 512-value rows starts at 1536.
                std::copy(values.begin(), values.end(), picture.values.begin() + static_cast<ptrdiff_t>(row) * static_cast<ptrdiff_t>(values.size()));
                if (rows)
                    rows(row, values);
            });
        }
        (void)first;
        const int16_t* q = recording.m_channelCount > 1 ? recording.m_channels[1]->Samples().data() : nullptr;
        builder->Add(i.Samples().data(), q, frames);
    };
    Recording recording;
    ReadResult result;
    {
        // The account was given when the recording was opened.
        TraceCapture quiet;
        result = ReadRecording(*archive, path, recording, limits);
    }
    // A read that is accepted but never calls the block callback leaves no builder, which means
    // the file held no samples.
    if (!result.Accepted() || !builder) {
        if (error)
            *error = result.Accepted() ? "the recording holds no samples" : "the recording cannot be read again";
        return false;
    }
    builder->Finish();
    picture.centreFrequency = recording.m_centreFrequency;
    // Checked after Finish: a layout with no rows means the recording is shorter than one row.
    if (picture.layout.rows <= 0) {
        if (error)
            *error = "the recording is too short for an overview";
        return false;
    }
    return true;
}
