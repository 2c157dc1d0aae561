// The overview of a whole recording: the rows it chooses stay as many whatever the length,
// blocks of any size give the same rows, and a tone lands in its bin in the rows it sounds in.
#include "spectral/OverviewSpectrogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

TEST(OverviewSpectrogram, TheRowsAndTheWorkingMemoryStayBoundedWhateverTheLength)
{
    struct Case {
        int64_t frames;
        int rows;
        int fftLength;
    };
    const Case cases[] = {
        {3, 0, 2},                       // too short for two transforms of two points
        {4, 1, 2},                       // two transforms of two points
        {3000, 1, 1024},                 // under 16 transforms: one row
        {16 * 1024 * 100, 100, 1024},    // 16 transforms a row
        {120000000, 2048, 1024},         // 120 M frames: the cap
        {int64_t{1} << 40, 2048, 1024},  // hours at a high rate: still the cap
    };
    size_t largest = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        const OverviewLayout layout = ChooseOverviewLayout(c.frames, 2);
        EXPECT_EQ(layout.rows, c.rows);
        EXPECT_EQ(layout.fftLength, c.fftLength);
        if (layout.rows > 0) {
            // Every row holds at least two whole transforms of its own.
            EXPECT_GE(layout.frames / layout.rows, 2 * layout.fftLength);
            EXPECT_EQ(layout.RowOfFrame(layout.RowStart(layout.rows - 1)), layout.rows - 1);
            EXPECT_EQ(layout.RowOfFrame(layout.frames - 1), layout.rows - 1);
        }
        const OverviewBuilder builder(layout, nullptr);
        largest = std::max(largest, builder.WorkingBytes());
    }
    // Beyond the rows handed on, the builder holds its transforms' buffers only.
    EXPECT_LT(largest, size_t{1} << 20);
    const OverviewLayout longest = ChooseOverviewLayout(int64_t{1} << 40, 2);
    EXPECT_LE(static_cast<size_t>(longest.rows) * longest.Bins() * sizeof(float), size_t{16} << 20);
}

TEST(OverviewSpectrogram, BlocksOfAnySizeGiveTheSameRowsAndAToneLandsInItsBinWhereItSounds)
{
    constexpr int64_t FRAMES = 64 * 1024;
    constexpr int TONE_BIN = 100; // of the 1024-point transform, above the centre
    // Noise-free: a tone in the second half only, in I/Q.
    std::vector<int16_t> i(FRAMES), q(FRAMES);
    for (int64_t n = FRAMES / 2; n < FRAMES; ++n) {
        const double phase = 2 * std::numbers::pi * TONE_BIN * static_cast<double>(n) / 1024;
        i[static_cast<size_t>(n)] = static_cast<int16_t>(std::lround(10000 * std::cos(phase)));
        q[static_cast<size_t>(n)] = static_cast<int16_t>(std::lround(10000 * std::sin(phase)));
    }
    const OverviewLayout layout = ChooseOverviewLayout(FRAMES, 2);
    ASSERT_EQ(layout.rows, 4);
    const auto build = [&](int64_t block) {
        std::vector<std::vector<float>> rows;
        OverviewBuilder builder(layout, [&](int row, std::span<const float> values) {
            EXPECT_EQ(row, static_cast<int>(rows.size()));
            rows.emplace_back(values.begin(), values.end());
        });
        for (int64_t at = 0; at < FRAMES; at += block) {
            const int64_t count = std::min(block, FRAMES - at);
            builder.Add(i.data() + at, q.data() + at, count);
        }
        builder.Finish();
        return rows;
    };
    const auto whole = build(FRAMES);
    ASSERT_EQ(whole.size(), 4u);
    for (const int64_t block : {int64_t{1}, int64_t{1000}, int64_t{1023}, int64_t{1025}, int64_t{4097}}) {
        SCOPED_TRACE(block);
        EXPECT_EQ(build(block), whole);
    }
    // The tone's column in display order, and full scale about 90 dB: 10000 is -10.3 dB of it.
    const size_t column = 512 + TONE_BIN;
    for (int row = 0; row < 2; ++row)
        EXPECT_LT(whole[static_cast<size_t>(row)][column], -50.0f) << row;
    for (int row = 2; row < 4; ++row) {
        EXPECT_NEAR(whole[static_cast<size_t>(row)][column], 20 * std::log10(10000.0), 0.5) << row;
        EXPECT_LT(whole[static_cast<size_t>(row)][column - 3], whole[static_cast<size_t>(row)][column] - 30) << row;
    }
    EXPECT_DOUBLE_EQ(layout.OffsetOfBin(column, 1024.0), TONE_BIN);
}
