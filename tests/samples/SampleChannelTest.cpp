#include "samples/Allocation.h"
#include "samples/SampleChannel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

// Small arrays come from calloc, arrays of megabytes are aligned for huge pages: on both
// sides of the switch every sample is there, zeroed when asked, and the last one is
// writable (a rounding that lost the tail would show under the sanitizer).
TEST(SampleChannel, EverySampleIsThereOnBothSidesOfTheHugePageSwitch)
{
    const int32_t counts[] = {0, 1, 3, (1 << 21) - 1, 1 << 21, (1 << 21) + 1, 3 << 20};
    for (const int32_t count : counts) {
        SCOPED_TRACE(count);
        const auto channel = SampleChannel::Create(count, 2e6);
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(channel->m_count, count);
        EXPECT_EQ(channel->Samples().size(), static_cast<size_t>(count));
        EXPECT_TRUE(std::all_of(channel->Samples().begin(), channel->Samples().end(), [](int16_t s) { return s == 0; }));
        if (count > 0)
            channel->m_samples[count - 1] = -32768;
        if (static_cast<size_t>(count) * 2 >= (size_t(4) << 20)) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(channel->m_samples.get()) % (size_t(2) << 20), 0u) << "aligned to 2 MiB";
        }
    }
}

TEST(SampleChannel, CloneIsADeepCopyAndANegativeCountIsRefused)
{
    const auto channel = SampleChannel::Create(5, 48000.0);
    for (int i = 0; i < 5; ++i)
        channel->m_samples[i] = static_cast<int16_t>(i * 1000 - 2000);
    const auto copy = channel->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->m_samples.get(), channel->m_samples.get());
    EXPECT_TRUE(std::equal(copy->Samples().begin(), copy->Samples().end(), channel->Samples().begin(), channel->Samples().end()));
    EXPECT_EQ(copy->m_sampleRate, 48000.0);
    EXPECT_EQ(SampleChannel::Create(-1, 48000.0), nullptr);
}

TEST(Allocation, TryAllocateClearsAndAnOverflowingSampleCountIsRefused)
{
    const auto cleared = TryAllocate<double>(17, "test values");
    ASSERT_NE(cleared, nullptr);
    EXPECT_TRUE(std::all_of(cleared.get(), cleared.get() + 17, [](double v) { return v == 0.0; }));
    EXPECT_EQ(AllocateSamples(SIZE_MAX / 2 + 1, SampleFill::Zeroed), nullptr) << "a byte count that overflows";
}
