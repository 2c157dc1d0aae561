// The overview of a long recording against reading it once, both block by block from the
// page cache: the file named by QUORVANE_OVERVIEW_FILE (tests/bench/overview-speed.sh makes a
// 120,000,000-frame one); skipped without it. Counters: the first row's time and the peak
// resident memory the process reached (run this benchmark alone for that figure).
#include "document/Overview.h"
#include "platform/Archive.h"
#include "platform/Trace.h"
#include "recording/Readers.h"
#include "recording/Recording.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <limits>
#include <sys/resource.h>

namespace {

double PeakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

const char* OverviewFile()
{
    return std::getenv("QUORVANE_OVERVIEW_FILE");
}

void BM_ReadOnceInBlocks(benchmark::State& state)
{
    if (!OverviewFile()) {
        state.SkipWithError("QUORVANE_OVERVIEW_FILE is not set");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<Archive> archive = Archive::OpenForLoad(OverviewFile(), nullptr);
        ReadLimits limits;
        limits.maxFrames = std::numeric_limits<int64_t>::max();
        int64_t frames = 0;
        limits.blocks = [&](const Recording&, int64_t, int64_t count) { frames += count; };
        Recording recording;
        TraceCapture quiet;
        ReadRecording(*archive, OverviewFile(), recording, limits);
        benchmark::DoNotOptimize(frames);
    }
    state.counters["peak_MiB"] = PeakMiB();
}

void BM_OverviewOfTheWholeFile(benchmark::State& state)
{
    if (!OverviewFile()) {
        state.SkipWithError("QUORVANE_OVERVIEW_FILE is not set");
        return;
    }
    double firstRow = 0.0;
    size_t pictureBytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bool first = true;
        OverviewPicture picture;
        std::string error;
        BuildOverview(OverviewFile(), ReadAlike(), picture, [&](int, std::span<const float>) {
            if (first)
                firstRow = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            first = false;
        }, &error);
        pictureBytes = picture.values.size() * sizeof(float);
    }
    state.counters["first_row_s"] = firstRow;
    state.counters["picture_MiB"] = static_cast<double>(pictureBytes) / (1 << 20);
    state.counters["peak_MiB"] = PeakMiB();
}

} // namespace

BENCHMARK(BM_ReadOnceInBlocks)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OverviewOfTheWholeFile)->Unit(benchmark::kMillisecond)->Iterations(3);
