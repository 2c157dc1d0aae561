// Graphs are never edited in place: whatever they show changes, their slots get new ones.
#include "document/QuorvaneDoc.h"

#include "graphs/Graph.h"
#include "spectral/ChannelSpectra.h"
#include "spectral/FftOfFftGraph.h"
#include "spectral/SpectrumGraph.h"
#include "symbol/SymbolAnalysis.h"

// Destroys whatever graph the slot held and returns the fresh empty one, which the caller then
// fills.
Graph* CQuorvaneDoc::RenewSlot(int slot)
{
    m_graphs[slot] = std::make_unique<Graph>();
    return m_graphs[slot].get();
}

int32_t CQuorvaneDoc::TakeSlot()
{
    // Ten slots hold every layout the pipeline and the on-demand graphs make.
    if (m_slotCount >= GRAPH_SLOTS)
        return -1;
    // Slots are handed out strictly in order, so the new slot number is the count before it is
    // raised.
    const int32_t slot = m_slotCount++;
    RenewSlot(slot);
    return slot;
}

void CQuorvaneDoc::GiveUpSlot(int32_t& role)
{
    // Only the last slot in use can go; another one keeps its graph.
    if (role < 0 || role != m_slotCount - 1)
        return;
    m_graphs[role].reset();
    --m_slotCount;
    // The role then holds no slot, and showing its graph again needs another TakeSlot.
    role = -1;
}

void CQuorvaneDoc::RebuildSpectrumGraphs(bool withFftOfFft)
{
    // Only a spectrum that has both a slot and data is redrawn; a slot still at -1 was never
    // taken.
    if (m_spectrumSlot >= 0 && m_spectra)
        BuildSpectrumGraph(*m_spectra, *RenewSlot(m_spectrumSlot), m_viewParams, m_untruncatedLength);
    if (m_suppressedSpectrumSlot >= 0 && m_suppressedSpectra)
        BuildSpectrumGraph(*m_suppressedSpectra, *RenewSlot(m_suppressedSpectrumSlot), m_viewParams,
                           m_untruncatedLength);
    if (!withFftOfFft)
        return;

    const CviewParams& v = m_viewParams;
    if (m_fftOfFftSlot >= 0 && m_spectra)
        BuildFftOfFftGraph(*RenewSlot(m_fftOfFftSlot), v.m_fftOfFftReciprocal, v.m_maxTonesPerMHz, *m_spectra,
                           v.m_maxHzPerTone);
    // The suppressed tone-spacing graph exists on request. Its slot is taken on first need and
    // given up when the option is off or the suppressed spectra are gone.
    if (v.m_showFftOfFft && m_suppressedSpectra) {
        if (m_suppressedFftOfFftSlot == -1)
            m_suppressedFftOfFftSlot = TakeSlot();
        // TakeSlot returns -1 once all ten slots are in use, and the graph is then skipped.
        if (m_suppressedFftOfFftSlot >= 0)
            BuildFftOfFftGraph(*RenewSlot(m_suppressedFftOfFftSlot), v.m_fftOfFftReciprocal, v.m_maxTonesPerMHz,
                               *m_suppressedSpectra, v.m_maxHzPerTone);
    } else {
        // Giving up works only when this is the last slot in use; otherwise the slot keeps its
        // number and its old graph.
        GiveUpSlot(m_suppressedFftOfFftSlot);
    }
}

void CQuorvaneDoc::RebuildSymbolGraphs(bool withCeGraph)
{
    if (!m_symbolAnalysis)
        return;
    // A null graph is passed when no correlation slot was taken.
    Graph* iqRotate = m_iqRotateSlot >= 0 ? RenewSlot(m_iqRotateSlot) : nullptr;
    m_symbolAnalysis->RedoFftCorrelation(iqRotate, m_viewParams.m_allowMultiLine, m_windowShift, m_loRotation);
    // The cyclic-extension graph lives in the slot after the sweep's, hence m_symbolSlot + 1.
    if (withCeGraph && m_symbolSlot >= 0)
        m_symbolAnalysis->RedoNoise(RenewSlot(m_symbolSlot + 1));
}
