/*
 * Tests the parallel loop. Each index runs once, loops nest inside tasks, and a task's exception
 * reaches the caller only after the other tasks have ended, with the pool still usable afterwards.
 * Also checks how a thread-count setting is parsed against the hardware count and how RunStart
 * splits items into runs.
 */
#include "platform/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <stdexcept>
#include <vector>

TEST(WorkerPool, EveryTaskRunsExactlyOnce)
{
    for (const size_t count : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{1000}}) {
        // Atomic counters, because tasks on different threads update them. A count of 0 checks
        // that an empty loop runs nothing.
        std::vector<std::atomic<int>> runs(count);
        ParallelFor(count, [&](size_t i) { runs[i].fetch_add(1); });
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(runs[i].load(), 1) << "task " << i << " of " << count;
    }
}

TEST(WorkerPool, InnerLoopsRunInsideTheirTask)
{
    std::vector<long> sums(16);
    ParallelFor(sums.size(), [&](size_t i) {
        std::vector<long> parts(100);
        ParallelFor(parts.size(), [&](size_t j) { parts[j] = static_cast<long>(i * 100 + j); });
        sums[i] = std::accumulate(parts.begin(), parts.end(), 0L);
    });
    // Task i sums i × 100 + j over j from 0 to 99: i × 100 × 100 plus 0 + … + 99 = 4950.
    for (size_t i = 0; i < sums.size(); ++i)
        EXPECT_EQ(sums[i], static_cast<long>(i * 100 * 100 + 4950));
}

TEST(WorkerPool, ATaskErrorReachesTheCallerAfterTheOthersEnded)
{
    std::atomic<int> finished{0};
    EXPECT_THROW(ParallelFor(64,
                             [&](size_t i) {
                                 if (i == 5)
                                     throw std::runtime_error("task 5");
                                 finished.fetch_add(1);
                             }),
                 std::runtime_error);
    // 63 of the 64 tasks finish, because ParallelFor waits for them all before rethrowing task 5's
    // error.
    EXPECT_EQ(finished.load(), 63);
    // The pool still serves the next loop.
    std::atomic<int> again{0};
    ParallelFor(10, [&](size_t) { again.fetch_add(1); });
    EXPECT_EQ(again.load(), 10);
}

TEST(WorkerPool, ThreadSettingIsAWholeNumberOrTheHardwaresCount)
{
    struct Case {
        const char* setting;
        unsigned int hardware;
        int threads;
    };
    // Unset, empty, zero, negative or non-numeric settings fall back to the hardware count, or to
    // 1 when the hardware reports 0. A valid number may exceed the hardware count ("3" with 2) and
    // is capped at 256.
    const Case cases[] = {
        {nullptr, 8, 8}, {"", 8, 8},    {"1", 8, 1},     {"3", 2, 3},     {"0", 4, 4},   {"-2", 4, 4},
        {"2x", 4, 4},    {"x", 4, 4},   {"100000", 4, 256}, {nullptr, 0, 1}, {"abc", 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThreadsFromSetting(c.setting, c.hardware), c.threads)
            << (c.setting ? c.setting : "(unset)") << " with " << c.hardware << " hardware threads";
}

TEST(WorkerPool, RunsCoverTheItemsWithoutGapOrOverlap)
{
    for (const size_t count : {size_t{0}, size_t{1}, size_t{5}, size_t{16}, size_t{17}})
        for (const size_t pieces : {size_t{1}, size_t{2}, size_t{3}, size_t{40}}) {
            // RunStart(count, pieces, r) is where run r begins: run 0 starts at 0, and index
            // pieces gives count.
            EXPECT_EQ(RunStart(count, pieces, 0), 0u);
            EXPECT_EQ(RunStart(count, pieces, pieces), count);
            for (size_t r = 0; r < pieces; ++r) {
                const size_t length = RunStart(count, pieces, r + 1) - RunStart(count, pieces, r);
                // Run lengths differ by at most one. For example, 17 in 3 gives runs of 5 or 6,
                // and 5 in 40 gives runs of 0 or 1.
                EXPECT_LE(length, count / pieces + 1) << count << " in " << pieces;
                EXPECT_GE(length, count / pieces) << count << " in " << pieces;
            }
        }
}
