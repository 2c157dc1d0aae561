#include "platform/StageClock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

struct StageClock {
    std::mutex mutex;
    Clock::time_point last = Clock::now();
    const bool enabled = std::getenv("QUORVANE_STAGE_TIMES") != nullptr;
};

StageClock& TheClock()
{
    static StageClock clock;
    return clock;
}

} // namespace

void StageClockStart()
{
    StageClock& clock = TheClock();
    if (!clock.enabled)
        return;
    std::lock_guard lock(clock.mutex);
    clock.last = Clock::now();
}

void StageMark(const char* name)
{
    StageClock& clock = TheClock();
    if (!clock.enabled)
        return;
    std::lock_guard lock(clock.mutex);
    const Clock::time_point now = Clock::now();
    std::fprintf(stderr, "stage: %-28s %8.3f s\n", name, std::chrono::duration<double>(now - clock.last).count());
    clock.last = now;
}
