// Counts and sizes on the way of the longest recordings, proved at their limits without
// allocating gigabytes: headers whose data fills a 4 GiB file (a sparse one), and the size
// arithmetic of the writer, the filters and the transform length on channels that only
// claim to be long.
#include "OpenedRecording.h"

#include "recording/WavFormat.h"
#include "symbol/FirFilter.h"
#include "support/TempFolder.h"
#include "support/WavBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

namespace {

// The largest data chunk a .wav file can describe: its RIFF size still fits 32 bits.
constexpr uint32_t DATA_BYTES = 0xFFFFFFD4u; // 44 + DATA_BYTES = 4 GiB

// A channel whose count says `count` while it holds one sample: for the operations that
// only do arithmetic on the count.
std::unique_ptr<SampleChannel> Claiming(int32_t count)
{
    auto channel = SampleChannel::Create(1, 2000000.0);
    channel->m_count = count;
    return channel;
}

} // namespace

TEST(LargeRecording, DataOfFourGibibytesIsCountedAndTruncatedWithoutOverflow)
{
    struct Case {
        const char* name;
        uint16_t audioFormat;
        uint16_t channels;
        uint16_t bits;
    };
    TempFolder folder;
    for (const Case& c : {Case{"16-bit stereo", 1, 2, 16}, Case{"16-bit mono", 1, 1, 16},
                          Case{"24-bit mono", 1, 1, 24}, Case{"float stereo", 3, 2, 32}}) {
        SCOPED_TRACE(c.name);
        WavBuilder wav;
        wav.audioFormat = c.audioFormat;
        wav.channels = c.channels;
        wav.bitsPerSample = c.bits;
        wav.dataSizeOverride = DATA_BYTES;
        wav.riffSizeOverride = 36 + int64_t{DATA_BYTES};
        const std::filesystem::path path = folder.Write("long.wav", wav.Bytes());
        // The samples are a hole of zeros: the file takes no space.
        std::filesystem::resize_file(path, 44 + uint64_t{DATA_BYTES});

        const OpenedRecording opened(path, 0.01);
        ASSERT_EQ(opened.result.status, OpenStatus::Accepted) << opened.text;
        const int64_t frames = DATA_BYTES / (c.channels * c.bits / 8);
        ASSERT_LE(frames, std::numeric_limits<int32_t>::max());
        EXPECT_NE(opened.text.find("Warning. Length truncated from " + std::to_string(frames) + " to 10000 samples\n"),
                  std::string::npos)
            << opened.text;
        EXPECT_EQ(opened.doc->GetRecording().m_untruncatedLength, frames);
        EXPECT_EQ(opened.Frames(), 10000);
        EXPECT_EQ(opened.notFinite, "");
    }
}

// RF64 and BW64 carry data chunks past 4 GiB: their sizes come from the ds64 chunk in 64
// bits, and a count of frames past the 32-bit range is still counted (and truncated) right.
TEST(LargeRecording, Rf64DataOverFourGibibytesIsCountedInSixtyFourBits)
{
    constexpr uint64_t FIVE_GIB = uint64_t{5} << 30;
    struct Case {
        const char* container;
        uint16_t channels;
        uint16_t bits;
    };
    TempFolder folder;
    for (const Case& c : {Case{"RF64", 2, 16}, Case{"BW64", 1, 8}, Case{"RF64", 2, 32}}) {
        SCOPED_TRACE(std::string(c.container) + " " + std::to_string(c.bits));
        WavBuilder wav;
        wav.container = c.container;
        wav.channels = c.channels;
        wav.bitsPerSample = c.bits;
        wav.dataSizeOverride = static_cast<int64_t>(FIVE_GIB);
        std::vector<uint8_t> header = wav.Bytes();
        const uint64_t length = header.size() + FIVE_GIB;
        // The ds64 RIFF size (the first u64 of the ds64 body, at byte 20) counts the samples too.
        for (int i = 0; i < 8; ++i)
            header[20 + i] = static_cast<uint8_t>((length - 8) >> (8 * i));
        const std::filesystem::path path = folder.Write("long.wav", header);
        std::filesystem::resize_file(path, length);

        const OpenedRecording opened(path, 0.01);
        ASSERT_EQ(opened.result.status, OpenStatus::Accepted) << opened.text;
        const int64_t frames = static_cast<int64_t>(FIVE_GIB / (c.channels * c.bits / 8));
        EXPECT_NE(opened.text.find("Data size from ds64 = " + std::to_string(FIVE_GIB) + "\n"), std::string::npos);
        EXPECT_NE(opened.text.find("Warning. Length truncated from " + std::to_string(frames) + " to 10000 samples\n"),
                  std::string::npos)
            << opened.text;
        EXPECT_EQ(opened.doc->GetRecording().m_untruncatedLength,
                  std::min<int64_t>(frames, std::numeric_limits<int32_t>::max()));
        EXPECT_EQ(opened.Frames(), 10000);
        EXPECT_EQ(opened.notFinite, "");
    }
}

// 2 x 400,000,000 frames of 16 bits are 1.6 GB and fit one .wav file. The RIFF sizes are
// 32-bit: with the header and an auxi chunk (208 bytes) a stereo file ends at 1073741771
// frames, and longer ones are refused rather than written with wrapped sizes.
TEST(LargeRecording, StoringCountsTheBytesInSixtyFourBits)
{
    struct Case {
        int32_t frames;
        bool storable;
    };
    for (const Case& c : {Case{static_cast<int32_t>(MAX_RECORDING_FRAMES), true}, Case{1073741771, true},
                          Case{1073741772, false}, Case{std::numeric_limits<int32_t>::max(), false}}) {
        SCOPED_TRACE(c.frames);
        Recording recording;
        recording.m_channels[0] = Claiming(c.frames);
        recording.m_channels[1] = Claiming(c.frames);
        recording.m_channelCount = 2;
        CQuorvaneDoc doc;
        doc.TakeRecording(std::move(recording), CanalysisParams());
        std::string why;
        EXPECT_EQ(doc.CanStore("long.wav", &why), c.storable);
        if (!c.storable) {
            EXPECT_EQ(why, "the recording is too large for a .wav file");
        }
    }
}

// The delay filter of the symbol analysis and the half-band stages of the generator make
// outputs from channels up to the 32-bit count; the count of outputs never wraps.
TEST(LargeRecording, FilterOutputCountsHoldAtTheThirtyTwoBitLimit)
{
    constexpr int32_t MAX = std::numeric_limits<int32_t>::max();
    FirFilter delay;
    delay.DesignKaiser(3.141592653589793, 0.0, 5.0, 0.25);
    FirFilter halfBand;
    halfBand.DesignShortLowPass(6.0, 3.141592653589793 / 2);
    struct Case {
        const FirFilter* filter;
        int32_t count;
        int decimation;
        int start;
        int maxLength;
        int64_t outputs; // (used - taps) / decimation, within what a late start leaves
    };
    for (const Case& c : {Case{&delay, MAX, 1, 0, 0, int64_t{MAX} - 63},
                          Case{&delay, static_cast<int32_t>(MAX_RECORDING_FRAMES), 1, 0, 0, MAX_RECORDING_FRAMES - 63},
                          Case{&halfBand, MAX, 2, 0, 0, (int64_t{MAX} - 17) / 2},
                          Case{&halfBand, MAX, 2, MAX - 100, 0, 42},
                          Case{&delay, MAX, 1, 0, MAX - 1, int64_t{MAX} - 64}}) {
        SCOPED_TRACE(c.count);
        const auto input = Claiming(c.count);
        EXPECT_EQ(c.filter->OutputCount(*input, c.decimation, c.start, c.maxLength), c.outputs);
    }
}

// The spectra's transform length for the largest rate a header states and the longest
// recording: the doubling stops at its cap instead of running past int.
TEST(LargeRecording, TransformLengthStopsAtItsCap)
{
    constexpr int32_t MAX = std::numeric_limits<int32_t>::max();
    for (int32_t count : {static_cast<int32_t>(MAX_RECORDING_FRAMES), MAX})
        for (double bandwidth : {1.0, 1e-300})
            EXPECT_EQ(ChooseFftLength(4294967295.0 + 1000.0, count, bandwidth), 1 << 26) << count << " " << bandwidth;
    // Half the samples bound it first.
    EXPECT_EQ(ChooseFftLength(4294967295.0, 1000, 1.0), 512);
}

// A sample count whose bytes do not fit size_t is refused before any allocation.
TEST(LargeRecording, SampleArraysTooLargeToAddressAreRefused)
{
    for (size_t count : {std::numeric_limits<size_t>::max(), std::numeric_limits<size_t>::max() / 2 + 1})
        EXPECT_EQ(AllocateSamples(count, SampleFill::Zeroed), nullptr) << count;
}
