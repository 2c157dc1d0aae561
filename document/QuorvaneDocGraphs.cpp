// Graphs are never edited in place: whatever they show changes, their slots get new ones.
#include "document/QuorvaneDoc.h"

#include "graphs/Graph.h"
#include "spectral/ChannelSpectra.h"
#include "plots/FftOfFftGraph.h"
#include "plots/SpectrumGraph.h"
#include "plots/SymbolGraphs.h"
#include "symbol/SymbolAnalysis.h"
#include "symbol/SymbolOutcome.h"

#include <algorithm>
#include <span>
#include <vector>

namespace {

// Draws the document's graphs from its analysis results; each graph is built into a fresh object
// from m_slots.Renew, and a slot of -1 means that graph is not shown. SpectrumViewOf copies the
// display fields that the spectrum builder needs. LineSpectraOf collects views onto the stored
// line spectra. RebuildSpectrumGraphs draws the plain and suppressed spectra and, when asked, the
// FFT-of-FFT graphs, taking or giving up the suppressed one's slot. RebuildSymbolGraphs first
// redoes the FFT correlation, and optionally the noise, at the current rate; it then hands over to
// BuildSymbolGraphs, which draws the sweep, fold and FFT-correlation graphs.
SpectrumView SpectrumViewOf(const CviewParams& view)
{
    SpectrumView spectrum;
    spectrum.m_averagingBandwidth = view.m_averagingBandwidth;
    spectrum.m_spectrumWidth = view.m_spectrumWidth;
    spectrum.m_spectrumCentre = view.m_spectrumCentre;
    spectrum.m_revealMasked = view.m_revealMasked;
    spectrum.m_showCalibration = view.m_showCalibration;
    spectrum.m_useThere = view.m_useThere;
    spectrum.m_levelUnit = view.m_levelUnit;
    return spectrum;
}

// The stored FFT-correlation magnitudes, oldest first, for the spectra the symbol analysis
// worked on; none for the other spectra.
std::vector<std::span<const double>> LineSpectraOf(const AnalysisState& analysis, const ChannelSpectra& spectra)
{
    std::vector<std::span<const double>> lines;
    const SymbolOutcome* symbols = analysis.m_symbolOutcome.get();
    // Lines are returned only for the very spectra object the symbol analysis ran on (a pointer
    // comparison) and only once each line holds at least one point.
    if (!symbols || analysis.m_lineSpectraOn != &spectra || symbols->m_history.m_points < 1)
        return lines;
    const LineSpectraHistory& history = symbols->m_history;
    // m_count is capped at MAX_LINES so the loop never reads past the fixed array of lines.
    const int count = std::min(history.m_count, LineSpectraHistory::MAX_LINES);
    for (int k = 0; k < count; ++k)
        lines.emplace_back(history.m_lines[static_cast<size_t>(k)].get(), static_cast<size_t>(history.m_points));
    return lines;
}

} // namespace

void CQuorvaneDoc::RebuildSpectrumGraphs(bool withFftOfFft)
{
    const SpectrumView view = SpectrumViewOf(m_viewParams);
    std::span<const DmtSpan> xdslSpans;
    // Without a symbol outcome the span stays empty and no xDSL spans are marked.
    if (const SymbolOutcome* symbols = m_analysis.m_symbolOutcome.get())
        xdslSpans = symbols->m_figures.m_xdslSpans;
    // A negative slot or missing spectra skips that graph, so the plain and suppressed spectra can
    // each be absent.
    const auto build = [&](int32_t slot, ChannelSpectra* spectra) {
        if (slot >= 0 && spectra)
            BuildSpectrumGraph(*spectra, *m_slots.Renew(slot), view, LineSpectraOf(m_analysis, *spectra),
                               m_recording.m_untruncatedLength, xdslSpans);
    };
    build(m_slots.m_spectrumSlot, m_analysis.m_spectra.get());
    build(m_slots.m_suppressedSpectrumSlot, m_analysis.m_suppressedSpectra.get());
    if (!withFftOfFft)
        return;

    const CviewParams& v = m_viewParams;
    // The unsuppressed FFT-of-FFT graph is redrawn only when its slot already exists; this
    // function never takes or frees that slot.
    if (m_slots.m_fftOfFftSlot >= 0 && m_analysis.m_spectra)
        BuildFftOfFftGraph(*m_slots.Renew(m_slots.m_fftOfFftSlot), v.m_fftOfFftReciprocal, v.m_maxTonesPerMHz, *m_analysis.m_spectra,
                           v.m_maxHzPerTone);
    if (v.m_showFftOfFft && m_analysis.m_suppressedSpectra) {
        // The suppressed slot is taken only when it is first shown; the check below skips drawing
        // if Take gives no usable slot.
        if (m_slots.m_suppressedFftOfFftSlot == -1)
            m_slots.m_suppressedFftOfFftSlot = m_slots.Take();
        if (m_slots.m_suppressedFftOfFftSlot >= 0)
            BuildFftOfFftGraph(*m_slots.Renew(m_slots.m_suppressedFftOfFftSlot), v.m_fftOfFftReciprocal, v.m_maxTonesPerMHz,
                               *m_analysis.m_suppressedSpectra, v.m_maxHzPerTone);
    } else {
        // Reached when the graph is hidden or there are no suppressed spectra.
        m_slots.GiveUp(m_slots.m_suppressedFftOfFftSlot);
    }
}

void CQuorvaneDoc::RebuildSymbolGraphs(bool withCeGraph)
{
    if (!m_analysis.m_symbolAnalysis || !m_analysis.m_symbolOutcome)
        return;
    SymbolOutcome& outcome = *m_analysis.m_symbolOutcome;
    // The correlation's drawing data is only computed while the I/Q-rotate graph has a slot.
    const bool drawFft = m_slots.m_iqRotateSlot >= 0;
    m_analysis.m_symbolAnalysis->RedoFftCorrelation(m_analysis.m_rate, m_viewParams.m_allowMultiLine, drawFft, outcome);
    // Noise is remeasured only on request; the click handler asks for it after a rate or rotation
    // change.
    if (withCeGraph)
        m_analysis.m_symbolAnalysis->RedoNoise(m_analysis.m_rate, outcome);
    BuildSymbolGraphs(withCeGraph, false);
}

void CQuorvaneDoc::BuildSymbolGraphs(bool withCeGraph, bool afterRun)
{
    const SymbolOutcome* outcome = m_analysis.m_symbolOutcome.get();
    if (!outcome)
        return;
    if (m_slots.m_symbolSlot >= 0) {
        // The fold graph lives in the slot just after the sweep slot, symbolSlot + 1.
        BuildSweepGraph(*m_slots.Renew(m_slots.m_symbolSlot), *outcome, m_analysis.m_rate);
        // The plateau's place comes from the run's sweep; a re-measured fold is shown alone.
        if (withCeGraph)
            BuildFoldGraph(*m_slots.Renew(m_slots.m_symbolSlot + 1), *outcome, afterRun);
    }
    if (m_slots.m_iqRotateSlot >= 0)
        BuildFftCorrelationGraph(*m_slots.Renew(m_slots.m_iqRotateSlot), *outcome);
}
