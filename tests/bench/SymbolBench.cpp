// The time-domain symbol analysis over a long recording: 30,000,000 samples per channel at
// 2 MS/s (15 s), made by the synthetic generator with a 3.7 ppm rate error.
#include "samples/SampleChannel.h"
#include "generator/VdslGenerator.h"
#include "platform/Trace.h"
#include "symbol/SymbolAnalysis.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

constexpr int SAMPLES = 30000000;
constexpr double RATE = 2000000.0;
constexpr double SPACING = 4312.5;

using Recording = std::array<std::unique_ptr<SampleChannel>, 2>;

const Recording* TheRecording()
{
    static const Recording recording = [] {
        TraceCapture quiet;
        Recording made;
        if (!GenerateVdsl(SAMPLES, made, RATE, 2, SPACING * (1 + 3.7e-6), 5.0, 5461.0, 5461.0))
            made = {};
        return made;
    }();
    return recording[1] ? &recording : nullptr;
}

// An analysis of the recording with its geometry set and its copies made.
struct Prepared {
    SymbolAnalysis analysis;
    SymbolOutcome outcome;

    explicit Prepared(const Recording& recording)
        : analysis(2, RATE / SPACING, ChannelSpan(recording.data(), 2), 0.0)
    {
    }
    bool Ready()
    {
        TraceCapture quiet;
        // An LO off the subcarrier grid, so that the pair is rotated.
        return analysis.SetCyclicExtension(5) && analysis.Derotate(0.3);
    }
};

// The prepared analysis of the recording, or null after marking the benchmark skipped.
std::unique_ptr<Prepared> PrepareOrSkip(benchmark::State& state)
{
    const Recording* recording = TheRecording();
    if (!recording) {
        state.SkipWithError("no recording");
        return nullptr;
    }
    auto prepared = std::make_unique<Prepared>(*recording);
    if (!prepared->Ready()) {
        state.SkipWithError("no copies");
        return nullptr;
    }
    return prepared;
}

void SetRates(benchmark::State& state, int64_t samples)
{
    state.counters["samples/s"] = benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
}

// The one pass over the samples of a sweep pass: every sample times its partner, one channel.
void AccumulateOneChannel30M(benchmark::State& state)
{
    const auto prepared = PrepareOrSkip(state);
    if (!prepared)
        return;
    SymbolAnalysis& a = prepared->analysis;
    const SymbolGeometry g = a.Geometry();
    const double step = g.m_irepeat / g.m_symRepeat;
    const int start = std::max(-g.m_ioffset, 0);
    int64_t samples = 0;
    for (auto _ : state) {
        if (!a.Correlator()->Accumulate(*a.Source()[0], a.Partner(0), start, SAMPLES, g.m_ioffset, step)) {
            state.SkipWithError("no memory");
            return;
        }
        benchmark::DoNotOptimize(a.Correlator()->m_rowData.get());
        samples += SAMPLES;
    }
    SetRates(state, samples);
    state.counters["rows"] = a.Correlator()->m_rows;
}

// The trial rates of a full-width sweep on the rows of the whole recording: MAX_POINTS
// folds and peak searches.
void FoldRowsFindPeakSweep4000(benchmark::State& state)
{
    const auto prepared = PrepareOrSkip(state);
    if (!prepared)
        return;
    SymbolAnalysis& a = prepared->analysis;
    CeCorrelator& correlator = *a.Correlator();
    const SymbolGeometry g = a.Geometry();
    const double centre = g.m_irepeat / g.m_symRepeat;
    if (!correlator.Accumulate(*a.Source()[0], a.Partner(0), std::max(-g.m_ioffset, 0), SAMPLES, g.m_ioffset,
                               centre)) {
        state.SkipWithError("no memory");
        return;
    }
    const int width = static_cast<int>(g.m_ceWidth * 4 / 5 + 0.5);
    const double stepPerTrial = 1e-8 * centre;
    int64_t trials = 0;
    for (auto _ : state) {
        double best = 0.0;
        for (int i = 0; i < SymbolAnalysis::MAX_POINTS; ++i) {
            correlator.FoldRows(centre + (i - 1999.5) * stepPerTrial);
            double peak = 0.0;
            best = std::max(best, correlator.FindPeak(width, peak));
        }
        benchmark::DoNotOptimize(best);
        trials += SymbolAnalysis::MAX_POINTS;
    }
    state.counters["trials/s"] = benchmark::Counter(static_cast<double>(trials), benchmark::Counter::kIsRate);
    state.counters["rows"] = correlator.m_rows;
    state.counters["bins"] = correlator.m_bins;
}

// The delayed copies (the fractional-delay filter over both channels); the pair is turned
// where the folds read it.
void DerotateFirstTime30M(benchmark::State& state)
{
    int64_t samples = 0;
    for (auto _ : state) {
        const auto prepared = PrepareOrSkip(state);
        if (!prepared)
            return;
        benchmark::DoNotOptimize(prepared->analysis.Partner(1).Channel());
        samples += 2 * int64_t{SAMPLES};
    }
    SetRates(state, samples);
}

// A new rotation only: nothing to remake, the folds turn the delayed pair as they read it.
void DerotateNewRotation30M(benchmark::State& state)
{
    const auto prepared = PrepareOrSkip(state);
    if (!prepared)
        return;
    int64_t samples = 0;
    double rotate = 0.0;
    for (auto _ : state) {
        if (!prepared->analysis.Derotate(rotate += 0.1)) {
            state.SkipWithError("no memory");
            return;
        }
        benchmark::DoNotOptimize(prepared->analysis.Partner(1).Channel());
        samples += 2 * int64_t{SAMPLES};
    }
    SetRates(state, samples);
}

void FftCorrelate30M(benchmark::State& state)
{
    const auto prepared = PrepareOrSkip(state);
    if (!prepared)
        return;
    TraceCapture quiet;
    RateChoice rate;
    rate.m_rotation = 0.3; // the rotation the copies were made with
    int64_t samples = 0;
    for (auto _ : state) {
        prepared->analysis.FftCorrelate(0, SAMPLES, true, false, 3.7, 0.0, rate, prepared->outcome);
        benchmark::DoNotOptimize(prepared->outcome.m_history.m_lines[0].get());
        samples += SAMPLES;
        quiet.Clear();
    }
    SetRates(state, samples);
    state.counters["sets"] = prepared->outcome.m_figures.m_fftSets;
}

// One channel folded once at the rate error, as the noise measurement folded it, and the
// same fold made as 32 stretches (which the noise measurement now makes, for the share's
// uncertainty): the two should take alike.
void FoldOnceOneChannel30M(benchmark::State& state)
{
    auto prepared = PrepareOrSkip(state);
    if (!prepared)
        return;
    CeCorrelator& correlator = *prepared->analysis.Correlator();
    const double step = correlator.m_bins * (1 + 3.7e-6) / prepared->analysis.Geometry().m_symRepeat;
    const bool parts = state.range(0) > 0;
    std::vector<double> folds;
    std::vector<int> symbols;
    int64_t samples = 0;
    for (auto _ : state) {
        if (parts)
            correlator.FoldOnceInParts(*TheRecording()->at(0), prepared->analysis.Partner(0), 0, SAMPLES,
                                       prepared->analysis.Geometry().m_ioffset, 0.0, step, 32, folds, symbols);
        else
            correlator.FoldOnce(*TheRecording()->at(0), prepared->analysis.Partner(0), 0, SAMPLES,
                                prepared->analysis.Geometry().m_ioffset, 0.0, step);
        benchmark::DoNotOptimize(correlator.m_fold.get());
        samples += SAMPLES;
    }
    SetRates(state, samples);
}

// The whole run as the pipeline makes it: geometry, copies, the +-25 ppm sweep, the noise
// measurement and the FFT correlation.
void RunDefaultParameters30M(benchmark::State& state)
{
    const Recording* recording = TheRecording();
    if (!recording) {
        state.SkipWithError("no recording");
        return;
    }
    TraceCapture quiet;
    double ppm = 0.0;
    for (auto _ : state) {
        SymbolAnalysis analysis(2, RATE / SPACING, ChannelSpan(recording->data(), 2), 0.0);
        SymbolRunParams params;
        params.m_cyclicExtension = 5;
        params.m_sweepRange = 25.0;
        params.m_drawFftCorrelation = true;
        params.m_useRefinedPpm = state.range(0) > 0;
        const SymbolOutcome outcome = analysis.Run(params);
        if (!outcome.m_completed) {
            state.SkipWithError("run refused");
            return;
        }
        ppm = outcome.m_rate.m_pickedPpm;
        quiet.Clear();
    }
    state.counters["ppm"] = ppm;
}

} // namespace

BENCHMARK(AccumulateOneChannel30M)->Unit(benchmark::kMillisecond);
BENCHMARK(FoldRowsFindPeakSweep4000)->Unit(benchmark::kMillisecond);
BENCHMARK(DerotateFirstTime30M)->Unit(benchmark::kMillisecond);
BENCHMARK(DerotateNewRotation30M)->Unit(benchmark::kMillisecond);
BENCHMARK(FftCorrelate30M)->Unit(benchmark::kMillisecond);
BENCHMARK(FoldOnceOneChannel30M)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1);
BENCHMARK(RunDefaultParameters30M)->Unit(benchmark::kMillisecond)->Iterations(2)->Arg(0)->Arg(1);
