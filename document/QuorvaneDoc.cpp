/*
 * Covers the document's lifetime, its loading and storing, and the plain results it hands front
 * ends. Emptying is layered: ClearRecording removes the graph slots, then the analysis, then the
 * channels, and both the destructor and TakeRecording go through it. Serialize sends a storing
 * archive to WavWriter and a loading one to LoadRecording. Results copies the recording's facts
 * and whatever the last analysis left, then fills in the figures derived from them.
 */
#include "document/QuorvaneDoc.h"

#include "document/DocumentFile.h"
#include "document/Workspace.h"
#include "graphs/Graph.h"
#include "recording/WavFile.h"
#include "platform/Archive.h"
#include "samples/Allocation.h"
#include "spectral/ChannelSpectra.h"
#include "plots/SpectrumGraph.h"
#include "symbol/SymbolAnalysis.h"
#include "symbol/SymbolOutcome.h"

#include <algorithm>

CQuorvaneDoc::CQuorvaneDoc() = default;

CQuorvaneDoc::~CQuorvaneDoc()
{
    // The recording list stops holding this document before it is emptied and destroyed.
    if (m_listedIn)
        m_listedIn->Remove(*this);
    ClearRecording();
}

void CQuorvaneDoc::ClearGraphSlots()
{
    m_slots.Clear();
}

void CQuorvaneDoc::FreeAnalysis()
{
    m_analysis.Free();
}

void CQuorvaneDoc::ClearRecording()
{
    ClearGraphSlots();
    FreeAnalysis();
    m_recording.ClearChannels();
    TrimLargeBlocks(); // the freed channels' memory goes back to the system
}

void CQuorvaneDoc::TakeRecording(Recording&& recording, const CanalysisParams& analysis)
{
    // The old graphs, analysis and channels go before the new recording moves in.
    ClearRecording();
    m_analysisParams = analysis;
    m_recording = std::move(recording);
    // The view's tables point at calibration curves the recording owns, so they are set again on
    // each recording taken.
    m_viewParams.m_hereTable = m_recording.m_hereCalibration.get();
    m_viewParams.m_thereTable = m_recording.m_thereCalibration.get();
}

void CQuorvaneDoc::ShowGraphs(std::vector<std::unique_ptr<Graph>> graphs)
{
    ClearGraphSlots();
    // Graphs beyond GRAPH_SLOTS are not placed and are destroyed with the vector.
    const size_t count = std::min(graphs.size(), static_cast<size_t>(GRAPH_SLOTS));
    for (size_t slot = 0; slot < count; ++slot)
        m_slots.m_graphs[slot] = std::move(graphs[slot]);
    m_slots.m_slotCount = static_cast<int32_t>(count);
    UpdateAllViews();
}

bool CQuorvaneDoc::Serialize(Archive& archive, Workspace* workspace)
{
    if (!archive.IsLoading())
        return WavWriter(m_recording, archive).Store();
    // Only ReadFailed yields false; a refused file leaves the document empty and still returns
    // true.
    return LoadRecording(*this, archive, archive.FilePath(), ReadWavRecording, ReadOptions(), workspace).status !=
           OpenStatus::ReadFailed;
}

bool CQuorvaneDoc::CanStore(const std::string& fileName, std::string* why) const
{
    return WavWriter::CanStore(m_recording, fileName, why);
}

AnalysisResults CQuorvaneDoc::Results() const
{
    const Recording& r = m_recording;
    AnalysisResults results;
    // The rate is taken from the first channel when channels exist, and from the file header
    // otherwise.
    results.m_sampleRate = r.m_channelCount > 0 ? r.m_channels[0]->m_sampleRate : r.m_header.SampleRate;
    results.m_channelsInFile = r.m_header.NumChannels;
    results.m_bitsPerSample = r.m_header.BitsPerSample;
    results.m_audioFormat = r.m_header.AudioFormat;
    results.m_maxFileLength = m_analysisParams.m_maxFileLength;
    results.m_frames = r.m_channelCount > 0 ? r.m_channels[0]->m_count : 0;
    if (r.m_untruncatedLength)
        results.m_untruncatedFrames = r.m_untruncatedLength;
    results.m_range = r.m_range;
    // Without a given range the results cover every frame, from 0 to m_frames.
    if (!r.m_range.given)
        results.m_range = {0, results.m_frames, false, false};
    results.m_centreFrequency = r.m_centreFrequency;
    if (r.m_extraChunk)
        results.m_extraChunk = FourCcText(r.m_extraChunk);
    results.m_rateCorrection = r.m_rateCorrection;
    results.m_isComparison = r.m_isComparison;

    if (const ChannelSpectra* spectra = m_analysis.m_spectra.get()) {
        results.m_fftLength = spectra->m_fftLength;
        // Counts whole FFTs; for example, 1,000,000 samples at length 65536 give 15 sets. A zero
        // length gives 0 rather than a division by zero.
        results.m_spectrumSets = spectra->m_fftLength > 0 ? spectra->m_sampleCount / spectra->m_fftLength : 0;
    }
    // Analyse sets -1 and only its narrowband-suppression branch stores a count, after the spectra
    // read on the next line exist.
    if (m_analysis.m_clippings >= 0) {
        results.m_clippings = m_analysis.m_clippings;
        results.m_notchedPercent = m_analysis.m_spectra->m_notchedPercent;
    }
    // Symbol figures need both the analysis and its outcome.
    if (m_analysis.m_symbolAnalysis && m_analysis.m_symbolOutcome) {
        results.m_symbolsAnalysed = true;
        results.m_symbols = m_analysis.m_symbolOutcome->m_figures;
    }
    // These derived steps run after every copied figure is in place.
    SetXdslEdges(results, r.m_centreFrequency);
    ExplainAbsentFigures(results);
    results.m_rateError = HeadlineRateError(results.m_symbols, results.m_ppmChosenByClick);
    return results;
}

void CQuorvaneDoc::UpdateAllViews()
{
    // With no callback set, no view is told to repaint.
    if (m_updateAllViews)
        m_updateAllViews();
}
