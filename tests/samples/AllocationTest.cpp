#include "samples/Allocation.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
constexpr size_t MIB = size_t(1) << 20;
}

TEST(LargeBlocks, FreedBlocksAreSplitAndJoinedForLaterRequests)
{
    TrimLargeBlocks();
    char* whole = static_cast<char*>(AllocateLarge(16 * MIB));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(whole) % (2 * MIB), 0u) << "aligned to huge pages";
    std::memset(whole, 0x5a, 16 * MIB);
    ReleaseLarge(whole);

    // Two halves of the freed block, the second rounded up to whole huge pages.
    char* first = static_cast<char*>(AllocateLarge(8 * MIB));
    char* second = static_cast<char*>(AllocateLarge(7 * MIB + 1));
    EXPECT_EQ(first, whole);
    EXPECT_EQ(second, whole + 8 * MIB);
    EXPECT_EQ(second[7 * MIB], 0x5a) << "the same memory, not new pages";
    // Released in either order, they join again and serve the whole size.
    ReleaseLarge(second);
    ReleaseLarge(first);
    EXPECT_EQ(AllocateLarge(16 * MIB), whole);
    ReleaseLarge(whole);

    // Once trimmed, the memory is the system's again: nothing kept to hand out.
    TrimLargeBlocks();
    void* fresh = AllocateLarge(4 * MIB);
    ASSERT_NE(fresh, nullptr);
    static_cast<char*>(fresh)[0] = 1;
    ReleaseLarge(fresh);
    TrimLargeBlocks();
}

TEST(LargeBlocks, SmallRequestsAndNullAreLeftToMalloc)
{
    void* small = AllocateLarge(100);
    ASSERT_NE(small, nullptr);
    ReleaseLarge(small);
    ReleaseLarge(nullptr);
    EXPECT_EQ(AllocateLarge(static_cast<size_t>(-1) - 10), nullptr) << "beyond any address space";
}

TEST(LargeBlocks, SetAsideWholeHugePagesForLargeRequestsOnly)
{
    struct Case { size_t bytes; size_t set; };
    for (const Case& c : {Case{0, 1}, Case{100, 100}, Case{4 * MIB - 1, 4 * MIB - 1}, Case{4 * MIB, 4 * MIB},
                          Case{4 * MIB + 1, 6 * MIB}, Case{7 * MIB + 1, 8 * MIB}}) {
        EXPECT_EQ(LargeBlockBytes(c.bytes), c.set) << c.bytes;
        // What is set aside is what a freed block of that size serves again.
        if (c.set >= 4 * MIB) {
            TrimLargeBlocks();
            void* first = AllocateLarge(c.bytes);
            ASSERT_NE(first, nullptr);
            ReleaseLarge(first);
            void* whole = AllocateLarge(c.set);
            EXPECT_EQ(whole, first) << c.bytes;
            ReleaseLarge(whole);
            TrimLargeBlocks();
        }
    }
}
