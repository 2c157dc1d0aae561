/*
 * Defaulted members plus Free, which empties every analysis product but carries the window shift
 * across into the fresh rate choice.
 */
#include "document/AnalysisState.h"

#include "spectral/ChannelSpectra.h"
#include "symbol/SymbolAnalysis.h"

AnalysisState::AnalysisState() = default;
AnalysisState::~AnalysisState() = default;
AnalysisState::AnalysisState(AnalysisState&&) noexcept = default;
AnalysisState& AnalysisState::operator=(AnalysisState&&) noexcept = default;

void AnalysisState::Free()
{
    m_symbolAnalysis.reset();
    m_symbolOutcome.reset();
    m_clippings = -1;
    // A window shift chosen on the fold graph outlives the analysis.
    m_rate = RateChoice{.m_windowShift = m_rate.m_windowShift};
    // Cleared along with the spectra it borrows from, so it never points into spectra that were
    // just released.
    m_lineSpectraOn = nullptr;
    m_spectra.reset();
    m_suppressedSpectra.reset();
    for (auto& channel : m_suppressed)
        channel.reset();
}
