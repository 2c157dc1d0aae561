// How soon Cancel takes effect on a long analysis: the recording named by
// QUORVANE_CANCEL_RECORDING (e.g. 120,000,000 frames: quorvane-cli generate X.wav
// --sample-rate-khz 2000 --time 60) is read whole once, then analysed again and again, each
// time cancelled after the benchmark's argument in milliseconds; the time measured is from
// Cancel to the analysis having given the previous results back. Skipped without a recording.
#include "document/DocumentFile.h"
#include "document/QuorvaneDoc.h"
#include "document/Workspace.h"
#include "platform/Progress.h"
#include "platform/Trace.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

CQuorvaneDoc* TheDocument()
{
    static const std::unique_ptr<CQuorvaneDoc> doc = []() -> std::unique_ptr<CQuorvaneDoc> {
        const char* path = std::getenv("QUORVANE_CANCEL_RECORDING");
        if (!path)
            return nullptr;
        TraceCapture quiet;
        auto made = std::make_unique<CQuorvaneDoc>();
        Workspace workspace;
        workspace.m_analysisDefaults.m_maxFileLength = 400;
        if (OpenRecording(*made, path, ReadOptions(), workspace).status != OpenStatus::Accepted)
            return nullptr;
        return made;
    }();
    return doc.get();
}

void BM_CancelLatency(benchmark::State& state)
{
    CQuorvaneDoc* doc = TheDocument();
    if (!doc) {
        state.SkipWithError("QUORVANE_CANCEL_RECORDING names no readable recording");
        return;
    }
    double worst = 0.0;
    for (auto _ : state) {
        TraceCapture quiet;
        Progress progress;
        bool cancelled = false;
        std::thread worker([&] {
            const ProgressScope scope(progress);
            try {
                doc->RunAnalysis(FULL_SCALE);
            } catch (const OperationCancelled&) {
                cancelled = true;
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(state.range(0)));
        const auto asked = std::chrono::steady_clock::now();
        progress.Cancel();
        worker.join();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);
        state.SetLabel(cancelled ? progress.Stage() : "finished before the cancel");
    }
    state.counters["worst_s"] = worst;
}

BENCHMARK(BM_CancelLatency)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Arg(200)->Arg(1000)->Arg(2000)->Arg(3000)->Arg(4000)->Arg(6000)->Arg(8000)->Arg(10000)->Arg(14000)->Arg(18000)
    ->Arg(24000)->Arg(26000)->Arg(28000)->Arg(30000)->Arg(32000)->Arg(34000)->Arg(36000)->Arg(40000)
    ->Arg(44000)->Arg(48000)->Arg(52000);

} // namespace
