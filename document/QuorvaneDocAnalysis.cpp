// The analysis pipeline: what a document does with its channels once they are in.
#include "document/QuorvaneDoc.h"

#include "graphs/Graph.h"
#include "plots/SymbolGraphs.h"
#include "platform/CpuClones.h"
#include "platform/Progress.h"
#include "platform/StageClock.h"
#include "platform/Trace.h"
#include "platform/WorkerPool.h"
#include "samples/Allocation.h"
#include "spectral/ChannelSpectra.h"
#include "symbol/ChannelRms.h"
#include "symbol/SymbolAnalysis.h"

#include <algorithm>
#include <cmath>
#include <vector>

void CQuorvaneDoc::RunAnalysis(double peak)
{
    // A run that may be cancelled keeps what the last one computed until it has finished,
    // so that a cancel leaves the document as it was (at the cost of both in memory).
    const bool keep = JobMayBeCancelled();
    AnalysisState previous;
    GraphSlots previousSlots;
    if (keep) {
        previous = std::move(m_analysis);
        previousSlots = std::move(m_slots);
        m_slots.Clear();
    }
    try {
        Analyse(peak);
    } catch (const OperationCancelled&) {
        if (keep) {
            m_analysis = std::move(previous);
            m_slots = std::move(previousSlots);
        }
        throw;
    }
}

void CQuorvaneDoc::Analyse(double peak)
{
    StageMark("reading");
    FreeAnalysis();
    ProgressStage("DC removal");
    RemoveDcOffsets();
    StageMark("statistics and DC removal");
    if (m_recording.m_channelCount == 0)
        return;

    ClearGraphSlots();
    m_analysis.m_clippings = -1;
    for (auto& graph : m_slots.m_graphs)
        graph = std::make_unique<Graph>();

    const SampleChannel& first = *m_recording.m_channels[0];
    const int fftLength = ChooseFftLength(first.m_sampleRate, first.m_count, m_analysisParams.m_rawFftBandwidth);
    m_analysis.m_narrowSuppression = m_analysisParams.m_carrierNotchLevel > 0;
    const ChannelSpan channels(m_recording.m_channels.data(), m_recording.m_channels.size());
    ProgressStage("spectra");
    m_analysis.m_spectra = std::make_unique<ChannelSpectra>(channels, m_recording.m_channelCount, fftLength, m_recording.m_centreFrequency,
                                                 m_analysis.m_narrowSuppression, m_recording.m_hereCalibration.get(), nullptr,
                                                 m_recording.m_responseCalibration.get());
    m_analysis.m_spectra->m_level.fullScale = m_recording.m_fullScale;
    StageMark("spectra");

    ChannelSpectra* symbolSpectra = m_analysis.m_spectra.get();
    if (m_analysis.m_narrowSuppression) {
        const int clippings = m_analysis.m_spectra->EstimateClipping(m_analysisParams.m_carrierNotchLevel);
        m_analysis.m_clippings = clippings;
        StageMark("clipping estimate");
        const float* mask = nullptr;
        // The peak travels as a 16-bit value.
        const int16_t suppressedPeak = static_cast<int16_t>(static_cast<int32_t>(std::trunc(peak)));
        ProgressStage("suppression");
        const double gain = m_analysis.m_spectra->SuppressNarrowband(m_analysis.m_suppressed, m_recording.m_channelCount,
                                                                     suppressedPeak, &mask);
        StageMark("suppression and rebuild");
        const ChannelSpan suppressed(m_analysis.m_suppressed.data(), m_analysis.m_suppressed.size());
        if (m_analysis.m_suppressed[0]) {
            ProgressStage("suppressed spectra");
            m_analysis.m_suppressedSpectra = std::make_unique<ChannelSpectra>(suppressed, m_recording.m_channelCount, fftLength,
                                                                   m_recording.m_centreFrequency, false, m_recording.m_hereCalibration.get(),
                                                                   mask, nullptr);
            m_analysis.m_suppressedSpectra->m_level.fullScale = m_recording.m_fullScale * gain;
            StageMark("suppressed spectra");
            CreateSymbolAnalysis(suppressed);
            symbolSpectra = m_analysis.m_suppressedSpectra.get();
        } else {
            // Nothing could be rebuilt (a recording shorter than one segment): the symbol
            // analysis works on the recording itself.
            CreateSymbolAnalysis(channels);
        }
        Trace("Clippings = %d of %d = %8.4f%%\n", clippings, fftLength,
              static_cast<double>(clippings) / fftLength * 100.0);
    } else {
        CreateSymbolAnalysis(channels);
    }

    SymbolRunParams run;
    run.m_cyclicExtension = m_analysisParams.m_cyclicExtension;
    run.m_rateCorrection = m_recording.m_rateCorrection;
    run.m_sweepRange = m_analysisParams.m_ppmSweepRange;
    run.m_sweepCentre = m_analysisParams.m_ppmCentre;
    run.m_useRefinedPpm = m_analysisParams.m_useRefinedPpm;
    run.m_drawFftCorrelation = m_viewParams.m_showIqRotate;
    m_analysis.m_symbolOutcome = std::make_unique<SymbolOutcome>(m_analysis.m_symbolAnalysis->Run(run));
    m_analysis.m_lineSpectraOn = symbolSpectra;
    // Clicks redo the FFT correlation at the rotation the run ended with: with the refined
    // figures in use it also took off the plateau's measured phase. (LoRotation's console
    // line stays in the account.)
    const SymbolOutcome& outcome = *m_analysis.m_symbolOutcome;
    const double windowShift = m_analysis.m_rate.m_windowShift;
    m_analysis.m_rate = outcome.m_rate;
    m_analysis.m_rate.m_windowShift = windowShift;
    const double centreRotation = m_analysis.m_symbolAnalysis->LoRotation(outcome.m_rate.m_ppm);
    m_analysis.m_rate.m_rotation = outcome.m_figures.m_loRotation.value_or(centreRotation);
    ProgressStage("graphs");
    AssignGraphSlots();
    BuildSymbolGraphs(true, true);
    RebuildSpectrumGraphs(true);
    // Buffers freed on the way served the later stages; what is left goes back to the system.
    TrimLargeBlocks();
    StageMark("spectrum graphs");
}

int ChooseFftLength(double sampleRate, int32_t sampleCount, double rawFftBandwidth)
{
    double raw = sampleRate / (rawFftBandwidth * 1.414);
    const int32_t half = sampleCount / 2;
    if (raw > half)
        raw = half;
    // The longest transform the spectra take; the reader's limit keeps real recordings
    // far below it.
    constexpr int MAX_FFT_LENGTH = 1 << 26;
    int n = 4;
    while (raw > n && n < MAX_FFT_LENGTH)
        n *= 2;
    return n;
}

void CQuorvaneDoc::CreateSymbolAnalysis(ChannelSpan source)
{
    m_analysis.m_symbolAnalysis = std::make_unique<SymbolAnalysis>(
        std::min(m_recording.m_channelCount, 2), source[0]->m_sampleRate / m_analysisParams.m_subcarrierSpacing, source, m_recording.m_centreFrequency);
}

void CQuorvaneDoc::AssignGraphSlots()
{
    // The order the panes show them in: the spectrum, the suppressed spectrum (or, without
    // one, the spectrum's FFT of FFT), the sweep with the fold beside it, and the I/Q-rotate
    // graph when it is shown.
    m_slots.m_spectrumSlot = m_slots.m_slotCount++;
    if (m_analysis.m_suppressedSpectra)
        m_slots.m_suppressedSpectrumSlot = m_slots.m_slotCount++;
    else
        m_slots.m_fftOfFftSlot = m_slots.m_slotCount++;
    m_slots.m_symbolSlot = m_slots.m_slotCount;
    m_slots.m_slotCount += 2;
    if (m_viewParams.m_showIqRotate)
        m_slots.m_iqRotateSlot = m_slots.m_slotCount++;
}

namespace {

struct SampleStats {
    int64_t sum = 0;
    int16_t max = -32768;
    int16_t min = 32767;
};

// Sum, largest and smallest sample in one pass. Blocks of 32768 samples keep the partial
// sum inside 32 bits, which lets the compiler vectorise the loop.
CLONE_BODY
SampleStats StatsOfLoop(std::span<const int16_t> samples)
{
    constexpr size_t BLOCK = 32768;
    SampleStats stats;
    for (size_t start = 0; start < samples.size(); start += BLOCK) {
        const size_t end = std::min(samples.size(), start + BLOCK);
        int32_t sum = 0;
        int16_t max = stats.max;
        int16_t min = stats.min;
        for (size_t i = start; i < end; ++i) {
            const int16_t s = samples[i];
            sum += s;
            max = s > max ? s : max;
            min = s < min ? s : min;
        }
        stats.sum += sum;
        stats.max = max;
        stats.min = min;
    }
    return stats;
}
constexpr auto StatsOf = CLONED_FOR_AVX512(StatsOfLoop);

// Every sample less `offset`, held within +-32767.
CLONE_BODY
void ShiftSamplesLoop(std::span<int16_t> samples, int32_t offset)
{
    for (int16_t& s : samples) {
        const int32_t shifted = s - offset;
        s = static_cast<int16_t>(shifted < -32767 ? -32767 : (shifted > 32767 ? 32767 : shifted));
    }
}
constexpr auto ShiftSamples = CLONED_FOR_AVX512(ShiftSamplesLoop);

} // namespace

void CQuorvaneDoc::RemoveDcOffsets()
{
    // The channels are measured and shifted side by side (integer sums: the same figures
    // on any thread); the console lines keep the channels' order.
    const auto count = static_cast<size_t>(std::max(m_recording.m_channelCount, 0));
    std::vector<double> rms(count);
    std::vector<SampleStats> stats(count);
    ParallelFor(count, [&](size_t i) {
        rms[i] = ChannelRms(*m_recording.m_channels[i]);
        stats[i] = StatsOf(m_recording.m_channels[i]->Samples());
    });
    std::vector<int32_t> offsets(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t length = m_recording.m_channels[i]->Samples().size();
        const double mean = length == 0 ? 0.0 : static_cast<double>(stats[i].sum) / static_cast<double>(length);
        Trace("RAW[%d] rms = %f, mean = %f, max=%f, min=%f\n", static_cast<int>(i), rms[i], mean,
              static_cast<double>(stats[i].max), static_cast<double>(stats[i].min));
        offsets[i] = static_cast<int32_t>(std::floor(mean + 0.5));
    }
    ParallelFor(count, [&](size_t i) {
        // Also with an offset of 0: -32768 is never kept, so that negating a sample
        // cannot overflow.
        if (offsets[i] != 0 || stats[i].min == -32768)
            ShiftSamples(m_recording.m_channels[i]->Samples(), offsets[i]);
    });
    // A save adds the offsets back; the extremes tell whether any sample was clamped.
    for (size_t i = 0; i < count; ++i) {
        if (offsets[i] == 0 && stats[i].min != -32768)
            continue;
        DcShift& shift = m_recording.m_dcShifts[i];
        shift.offset += offsets[i];
        shift.exact = shift.exact && stats[i].min - offsets[i] >= -32767 && stats[i].max - offsets[i] <= 32767;
    }
}
