/*
 * Times the stages of an analysis on one shared clock. Each mark prints wall time and process CPU
 * time since the previous mark, or since StageClockStart, and then moves the starting point on. An
 * environment variable read once, when the clock is first used, decides whether anything is
 * printed. The cancellation check in StageMark runs either way. One mutex keeps lines printed from
 * several threads whole and the times consistent.
 */
#include "platform/StageClock.h"

#include "platform/CpuClones.h"
#include "platform/Progress.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds()
{
    timespec now{};
    // The process clock sums all threads: four threads busy for one wall second show about 4 s
    // cpu.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct StageClock {
    std::mutex mutex;
    Clock::time_point last = Clock::now();
    double lastCpu = CpuSeconds();
    // Read once at construction, so setting the variable later in the run changes nothing.
    const bool enabled = std::getenv("QUORVANE_STAGE_TIMES") != nullptr;
};

StageClock& TheClock()
{
    // Built on first call, which starts the clock there unless StageClockStart resets it.
    static StageClock clock;
    return clock;
}

} // namespace

void StageClockStart()
{
    StageClock& clock = TheClock();
    if (!clock.enabled)
        return;
    {
        std::lock_guard lock(clock.mutex);
        clock.last = Clock::now();
        clock.lastCpu = CpuSeconds();
    }
    // Called after the lock is released, because StageNote takes the same mutex and std::mutex is
    // not recursive.
    StageNote("instruction set", CloneIsaName(ClonesIsa()));
}

void StageMark(const char* name)
{
    // The end of every stage is a place where a cancelled job may stop.
    CheckCancelled();
    StageClock& clock = TheClock();
    // This return comes after the cancellation check, so a silent clock still lets a job stop
    // here.
    if (!clock.enabled)
        return;
    std::lock_guard lock(clock.mutex);
    const Clock::time_point now = Clock::now();
    const double cpu = CpuSeconds();
    // Both figures are differences from the previous mark, which the next two lines then replace.
    std::fprintf(stderr, "stage: %-28s %7.3f s wall %7.3f s cpu\n", name,
                 std::chrono::duration<double>(now - clock.last).count(), cpu - clock.lastCpu);
    clock.last = now;
    clock.lastCpu = cpu;
}

void StageNote(const char* what, const char* text)
{
    StageClock& clock = TheClock();
    if (!clock.enabled)
        return;
    std::lock_guard lock(clock.mutex);
    std::fprintf(stderr, "%s: %s\n", what, text);
}
