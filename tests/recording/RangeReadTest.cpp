// A range of a recording is reached by a seek, never by reading what comes before it: in
// every form the frames read from a range are those a whole read holds there, none lost or
// doubled at the seam, and a recording read block by block gives every frame once, in order.
#include "platform/Archive.h"
#include "platform/Trace.h"
#include "recording/Readers.h"
#include "recording/Recording.h"
#include "recording/Sdriq.h"
#include "support/TempFolder.h"
#include "support/WavBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int FRAMES = 23;
constexpr double RATE = 1000.0; // Hz: a frame is a millisecond

// Every sample different, the largest magnitude in the last frame, so that a scaled form
// scales every range that reaches the end alike.
std::vector<int16_t> Interleaved(int channels)
{
    std::vector<int16_t> samples;
    for (int i = 0; i < FRAMES * channels; ++i)
        samples.push_back(static_cast<int16_t>((i % 2 ? -1 : 1) * (50 + 37 * i)));
    samples.back() = -30000;
    return samples;
}

std::vector<uint8_t> Little16(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> bytes;
    for (int16_t v : samples) {
        bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v)));
        bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    }
    return bytes;
}

struct Form {
    const char* name;         // the file's name, which chooses its reader
    std::vector<uint8_t> bytes;
    bool scaled = false;      // samples scaled by the largest magnitude read
    std::string rawFormat;    // for raw I/Q
    std::string meta;         // a SigMF recording's metadata (the bytes are its dataset)
};

std::vector<Form> Forms()
{
    std::vector<Form> forms;
    WavBuilder stereo;
    stereo.sampleRate = static_cast<uint32_t>(RATE);
    forms.push_back({"stereo.wav", stereo.Samples16(Interleaved(2)).Bytes(), false, "", ""});
    WavBuilder mono;
    mono.sampleRate = static_cast<uint32_t>(RATE);
    mono.channels = 1;
    forms.push_back({"mono.wav", mono.Samples16(Interleaved(1)).Bytes(), false, "", ""});
    WavBuilder rf64;
    rf64.sampleRate = static_cast<uint32_t>(RATE);
    rf64.container = "RF64";
    forms.push_back({"big.wav", rf64.Samples16(Interleaved(2)).Bytes(), false, "", ""});
    WavBuilder floats;
    floats.sampleRate = static_cast<uint32_t>(RATE);
    std::vector<float> values;
    for (int16_t v : Interleaved(2))
        values.push_back(v / 32768.0f);
    forms.push_back({"float.wav", floats.SamplesFloat(values).Bytes(), true, "", ""});
    forms.push_back({"iq.cs16", Little16(Interleaved(2)), false, "ci16_le", ""});
    std::vector<uint8_t> unsigned8;
    for (int16_t v : Interleaved(2))
        unsigned8.push_back(static_cast<uint8_t>(128 + v / 256));
    forms.push_back({"iq.cu8", unsigned8, true, "cu8", ""});
    const auto header = SdriqHeader(static_cast<uint32_t>(RATE), 7000000, 0, 16);
    std::vector<uint8_t> sdriq(header.begin(), header.end());
    const std::vector<uint8_t> samples = Little16(Interleaved(2));
    sdriq.insert(sdriq.end(), samples.begin(), samples.end());
    forms.push_back({"rec.sdriq", sdriq, false, "", ""});
    forms.push_back({"rec.sigmf-meta", samples, false, "",
                     R"({"global": {"core:datatype": "ci16_le", "core:sample_rate": 1000, "core:version": "1.2.0"},
                         "captures": [{"core:sample_start": 0}], "annotations": []})"});
    return forms;
}

// The channels of `form` read with `limits`, one vector a channel; nothing when refused.
std::optional<std::vector<std::vector<int16_t>>> Read(const TempFolder& folder, const Form& form, ReadLimits limits)
{
    std::filesystem::path path = folder / form.name;
    if (!form.meta.empty()) {
        folder.Write("rec.sigmf-data", form.bytes);
        path = folder.Write(form.name, form.meta);
    } else {
        folder.Write(form.name, form.bytes);
    }
    limits.options.raw.format = form.rawFormat;
    limits.options.raw.sampleRate = form.rawFormat.empty() ? 0.0 : RATE;
    std::unique_ptr<Archive> archive = Archive::OpenForLoad(path, nullptr);
    if (!archive)
        return std::nullopt;
    Recording recording;
    if (!ReadRecording(*archive, path, recording, limits).Accepted())
        return std::nullopt;
    std::vector<std::vector<int16_t>> channels;
    for (int c = 0; c < recording.m_channelCount; ++c) {
        const auto samples = recording.m_channels[static_cast<size_t>(c)]->Samples();
        channels.emplace_back(samples.begin(), samples.end());
    }
    return channels;
}

} // namespace

TEST(RangeRead, ARangeReadsTheFramesAWholeReadHoldsThereInEveryForm)
{
    TempFolder folder;
    for (const Form& form : Forms()) {
        SCOPED_TRACE(form.name);
        TraceCapture console;
        const auto whole = Read(folder, form, ReadLimits());
        ASSERT_TRUE(whole) << console.Text();
        ASSERT_EQ(whole->size(), 2u);
        ASSERT_EQ((*whole)[0].size(), static_cast<size_t>(FRAMES));
        struct Range {
            int first;
            std::optional<int> count; // none: to the end
        };
        // The first frame, one in, the last alone; a count cut by the end.
        for (const Range range : {Range{0, 5}, Range{1, std::nullopt}, Range{7, 3}, Range{FRAMES - 1, std::nullopt},
                                  Range{FRAMES - 4, 10}, Range{12, std::nullopt}}) {
            const bool toEnd = !range.count || range.first + *range.count >= FRAMES;
            if (form.scaled && !toEnd)
                continue; // scaled by its own largest sample: only ranges holding the last frame compare
            SCOPED_TRACE(range.first);
            ReadLimits limits;
            limits.options.range.start = range.first / RATE;
            if (range.count)
                limits.options.range.length = *range.count / RATE;
            const auto part = Read(folder, form, limits);
            ASSERT_TRUE(part);
            const size_t count = std::min<size_t>(range.count.value_or(FRAMES), FRAMES - range.first);
            for (size_t c = 0; c < 2; ++c) {
                const std::vector<int16_t> expected((*whole)[c].begin() + range.first,
                                                    (*whole)[c].begin() + range.first + static_cast<ptrdiff_t>(count));
                EXPECT_EQ((*part)[c], expected) << "channel " << c;
            }
        }
        // A start at the end is refused, and says where the end is.
        ReadLimits beyond;
        beyond.options.range.start = FRAMES / RATE;
        EXPECT_FALSE(Read(folder, form, beyond));
        EXPECT_TRUE(console.Contains("Rejected as the range starts at 0.023000 s, at or after the recording's end at "
                                     "0.023000 s\n"));
    }
}

TEST(RangeRead, BlockByBlockEveryFrameComesOnceInOrderAndTheRecordingHoldsOneBlock)
{
    TempFolder folder;
    for (const Form& form : Forms()) {
        if (form.scaled)
            continue; // blocks share the coding's scale, a whole read its largest sample's
        SCOPED_TRACE(form.name);
        TraceCapture console;
        const auto whole = Read(folder, form, ReadLimits());
        ASSERT_TRUE(whole);
        for (const int64_t blockFrames : {int64_t{1}, int64_t{4}, int64_t{FRAMES - 1}, int64_t{FRAMES + 5}}) {
            SCOPED_TRACE(blockFrames);
            ReadLimits limits;
            limits.blockFrames = blockFrames;
            std::vector<int16_t> first;
            int64_t expectedFirst = 0;
            limits.blocks = [&](const Recording& recording, int64_t at, int64_t frames) {
                EXPECT_EQ(at, expectedFirst);
                EXPECT_LE(recording.m_channels[0]->m_count, blockFrames);
                const auto samples = recording.m_channels[0]->Samples();
                first.insert(first.end(), samples.begin(), samples.begin() + frames);
                expectedFirst += frames;
            };
            ASSERT_TRUE(Read(folder, form, limits));
            EXPECT_EQ(first, (*whole)[0]);
        }
    }
}
