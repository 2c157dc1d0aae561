/*
 * Tests how a cap name narrows the widest instruction set the processor offers, and how CappedIsa
 * reports whether it recognised the name.
 */
#include "platform/CpuClones.h"

#include <gtest/gtest.h>

// QUORVANE_ISA only ever narrows the processor's own set; anything but the three names
// leaves it, and says so.
TEST(CpuClones, CapNarrowsButNeverWidens)
{
    struct Case {
        CloneIsa widest;
        const char* cap;
        CloneIsa chosen;
        bool known;
    };
    // Null and empty caps count as known and keep the widest set. Matching is case-sensitive, as
    // "AVX2" shows, and "avx" is not a name at all.
    const Case cases[] = {
        {CloneIsa::Avx512, nullptr, CloneIsa::Avx512, true}, {CloneIsa::Avx512, "", CloneIsa::Avx512, true},
        {CloneIsa::Avx512, "avx2", CloneIsa::Avx2, true},    {CloneIsa::Avx512, "sse2", CloneIsa::Baseline, true},
        {CloneIsa::Avx2, "avx512", CloneIsa::Avx2, true},    {CloneIsa::Baseline, "avx2", CloneIsa::Baseline, true},
        {CloneIsa::Avx2, "AVX2", CloneIsa::Avx2, false},     {CloneIsa::Avx512, "avx", CloneIsa::Avx512, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so the check below fails unless CappedIsa
        // writes it.
        bool known = !c.known;
        EXPECT_EQ(CappedIsa(c.widest, c.cap, known), c.chosen) << (c.cap ? c.cap : "(none)");
        EXPECT_EQ(known, c.known) << (c.cap ? c.cap : "(none)");
    }
    EXPECT_STREQ(CloneIsaName(CloneIsa::Baseline), "sse2");
}
