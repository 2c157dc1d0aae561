// 16-bit samples go into their channels block by block, one block read while the one
// before is split: every frame must land in its channel, in either byte order and
// unscrambled, whatever the number of threads and wherever the file ends.
#include "recording/Recording.h"
#include "recording/SampleCoding.h"
#include "platform/Archive.h"
#include "platform/WorkerPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Over two of the reader's blocks of 131072 frames, and a part of a third.
constexpr int64_t FRAMES = 300001;

std::vector<int16_t> SomeSamples(int64_t count, uint32_t seed)
{
    std::vector<int16_t> samples(static_cast<size_t>(count));
    uint32_t state = seed;
    for (int16_t& s : samples) {
        state = state * 1664525u + 1013904223u;
        s = static_cast<int16_t>(state >> 16);
    }
    samples[0] = -32768;
    samples[1] = 32767;
    return samples;
}

// The channels interleaved, scrambled with the masks and stored in the given byte order.
std::vector<uint8_t> Stored(const std::vector<std::vector<int16_t>>& channels, bool bigEndian, ScrambleMasks masks)
{
    std::vector<uint8_t> bytes;
    for (size_t f = 0; f < channels[0].size(); ++f) {
        for (size_t c = 0; c < channels.size(); ++c) {
            const auto word = static_cast<uint16_t>(static_cast<uint16_t>(channels[c][f]) ^ (c == 0 ? masks.first : masks.other));
            const auto low = static_cast<uint8_t>(word & 0xFF);
            const auto high = static_cast<uint8_t>(word >> 8);
            bytes.push_back(bigEndian ? high : low);
            bytes.push_back(bigEndian ? low : high);
        }
    }
    return bytes;
}

// Reads `bytes` as `frames` frames; the channels hold what was read.
ConvertStatus Read(std::vector<uint8_t> bytes, int channels, bool bigEndian, ScrambleMasks masks, Recording& recording)
{
    for (int c = 0; c < channels; ++c)
        recording.m_channels[static_cast<size_t>(c)] = SampleChannel::Create(FRAMES, 1e6);
    const auto archive = Archive::FromMemory("samples.raw", std::move(bytes));
    return ReadRecordingSamples(*archive, SampleCoding{SampleKind::Signed16, bigEndian}, channels, FRAMES, recording,
                                masks);
}

struct ThreadsRestored {
    const int threads = WorkerThreads();
    ~ThreadsRestored() { SetWorkerThreads(threads); }
};

} // namespace

TEST(SixteenBitReading, EveryFrameLandsInItsChannel)
{
    struct Case {
        int channels;
        bool bigEndian;
        ScrambleMasks masks;
    };
    const Case cases[] = {{1, false, {}}, {1, true, {}}, {1, false, {0x1234, 0}},
                          {2, false, {}}, {2, true, {}}, {2, false, {0x5A5A, 0xA5C3}}, {2, true, {0x0F0F, 0x8001}}};
    ThreadsRestored restored;
    for (const int threads : {1, 2}) {
        SetWorkerThreads(threads);
        for (const Case& c : cases) {
            std::vector<std::vector<int16_t>> channels;
            for (int i = 0; i < c.channels; ++i)
                channels.push_back(SomeSamples(FRAMES, 7u + static_cast<uint32_t>(i)));
            Recording recording;
            ASSERT_EQ(Read(Stored(channels, c.bigEndian, c.masks), c.channels, c.bigEndian, c.masks, recording),
                      ConvertStatus::Done);
            for (int i = 0; i < c.channels; ++i) {
                const auto samples = recording.m_channels[static_cast<size_t>(i)]->Samples();
                EXPECT_TRUE(std::equal(samples.begin(), samples.end(), channels[static_cast<size_t>(i)].begin()))
                    << c.channels << " channels, big-endian " << c.bigEndian << ", channel " << i << ", "
                    << threads << " threads";
            }
        }
    }
}

// A file that ends inside the second block: the reading fails, and the whole first block
// is in the channels.
TEST(SixteenBitReading, AFileThatEndsEarlyFailsAfterTheBlocksItHeld)
{
    ThreadsRestored restored;
    for (const int threads : {1, 2}) {
        SetWorkerThreads(threads);
        const std::vector<std::vector<int16_t>> channels{SomeSamples(FRAMES, 3), SomeSamples(FRAMES, 4)};
        std::vector<uint8_t> bytes = Stored(channels, false, {});
        bytes.resize(200000 * 4);
        Recording recording;
        EXPECT_EQ(Read(bytes, 2, false, {}, recording), ConvertStatus::ReadFailed);
        for (size_t i = 0; i < 2; ++i) {
            const int16_t* samples = recording.m_channels[i]->m_samples.get();
            EXPECT_TRUE(std::equal(samples, samples + 131072, channels[i].begin())) << i << ", " << threads;
        }
    }
}
