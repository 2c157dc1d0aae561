#include "document/QuorvaneDoc.h"

#include "calibration/CalibrationTable.h"
#include "document/SharedState.h"
#include "document/WavReader.h"
#include "graphs/Graph.h"
#include "platform/Archive.h"
#include "spectral/ChannelSpectra.h"
#include "symbol/SymbolAnalysis.h"

CQuorvaneDoc::CQuorvaneDoc()
    : m_hereCalibration(std::make_unique<CalibrationTable>()),
      m_responseCalibration(std::make_unique<CalibrationTable>())
{
    ClearGraphSlots();
}

CQuorvaneDoc::~CQuorvaneDoc()
{
    if (g_sharedState)
        g_sharedState->m_documents.remove(this);
    ClearRecording();
}

void CQuorvaneDoc::ClearGraphSlots()
{
    for (auto& graph : m_graphs)
        graph.reset();
    m_slotCount = 0;
    m_spectrumSlot = -1;
    m_fftOfFftSlot = -1;
    m_iqRotateSlot = -1;
    m_symbolSlot = -1;
    m_suppressedSpectrumSlot = -1;
    m_suppressedFftOfFftSlot = -1;
    m_pressedSlot = -1;
    m_pressX = 0.0;
    m_pressY = 0.0;
}

void CQuorvaneDoc::FreeAnalysis()
{
    m_symbolAnalysis.reset();
    m_clippings = -1;
    m_spectra.reset();
    m_suppressedSpectra.reset();
    for (auto& channel : m_suppressed)
        channel.reset();
}

void CQuorvaneDoc::ClearRecording()
{
    ClearGraphSlots();
    FreeAnalysis();
    for (auto& channel : m_channels)
        channel.reset();
    m_channelCount = 0;
}

bool CQuorvaneDoc::Serialize(Archive& archive)
{
    return archive.IsLoading() ? WavReader(*this, archive).Load() : Store(archive);
}

void CQuorvaneDoc::UpdateAllViews()
{
    if (m_updateAllViews)
        m_updateAllViews();
}
