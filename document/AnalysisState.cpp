#include "document/AnalysisState.h"

#include "spectral/ChannelSpectra.h"
#include "symbol/SymbolAnalysis.h"

AnalysisState::AnalysisState() = default;
AnalysisState::~AnalysisState() = default;

void AnalysisState::Free()
{
    m_symbolAnalysis.reset();
    m_clippings = -1;
    m_ppmChosenByClick = false;
    m_lineSpectraOn = nullptr;
    m_spectra.reset();
    m_suppressedSpectra.reset();
    for (auto& channel : m_suppressed)
        channel.reset();
}
