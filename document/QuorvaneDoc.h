// One open recording, comparison of two recordings, or synthetic recording: its header
// and channels, everything computed from them, ten graph slots for the views, three
// calibration curves and its own parameter sets. The desktop program and the command-line
// tool both drive the analysis through this class.
#pragma once

#include "document/AnalysisParams.h"
#include "document/CompareParams.h"
#include "document/GenParams.h"
#include "document/SampleChannel.h"
#include "document/ViewParams.h"
#include "document/WavFormat.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class Archive;
class DialogHost;
class CalibrationTable;
class ChannelSpectra;
class Graph;
class SymbolAnalysis;

constexpr int GRAPH_SLOTS = 10;

// The FFT length of the spectra: the smallest power of two (at least 4) not below
// sampleRate / (rawFftBandwidth x 1.414), that figure first cut to half the samples.
int ChooseFftLength(double sampleRate, int32_t sampleCount, double rawFftBandwidth);

class CQuorvaneDoc {
public:
    CQuorvaneDoc();
    ~CQuorvaneDoc();
    CQuorvaneDoc(const CQuorvaneDoc&) = delete;
    CQuorvaneDoc& operator=(const CQuorvaneDoc&) = delete;

    // Destroys every graph and resets the slot bookkeeping.
    void ClearGraphSlots();
    // Releases the symbol analysis, both spectra and the suppressed channels.
    void FreeAnalysis();
    // Empties the document: graphs, analysis and channels. Header, auxi record, centre
    // frequency, calibration curves and parameter sets stay.
    void ClearRecording();

    // Loads from or stores to the archive, as its mode says. Loading reports every
    // decision on the console and leaves the document empty when the file is refused.
    // Returns false when the archive failed (a read past the end of the file, a write
    // error) or, when storing, when nothing was written.
    bool Serialize(Archive& archive);

    // Turns the channels into results: DC removal, spectra, symbol analysis, graph slots.
    void RunAnalysis(double peak);

    // Rebuilds the spectrum graphs (and, withFftOfFft, the FFT-of-FFT graphs, keeping the
    // on-demand slot of the suppressed spectra's one) from the current results.
    void RebuildSpectrumGraphs(bool withFftOfFft);
    // Renews the FFT-correlation results into the I/Q-rotate graph, if any, and, withCeGraph,
    // the cyclic-extension correlation graph.
    void RebuildSymbolGraphs(bool withCeGraph);

    // "View Params": the view dialog, then the graphs are rebuilt. The I/Q-rotate graph
    // gets a slot when newly shown and gives it up when hidden while it is the last one.
    void OnViewParams(DialogHost& host);
    // "Analysis Params": the analysis dialog, then the analysis runs again; a changed
    // maximum length instead empties the document and becomes the default.
    void OnAnalysisParams(DialogHost& host);
    // File > New: a comparison of the open recordings or a synthetic recording. False
    // when the new document is to be discarded.
    bool OnNewDocument(DialogHost& host);
    // A click on graph `slot` at graph coordinates (x, y), the press having been on the same
    // graph: sets the rate error, the LO rotation or the window shift, or pans the spectrum
    // and (Shift, Ctrl, Ctrl+Shift) edits the calibration curve. The modifiers are the key
    // states when the release is handled.
    void OnGraphClick(double x, double y, int slot, bool ctrl, bool shift);
    // A wheel turn of delta (multiples of 120, positive away from the user) at graph x of
    // `slot`: zooms the spectrum in the 1-1.5-2-3-5-7 sequence about the frequency there.
    void OnGraphWheel(int delta, int slot, double x);

    // Fills the document with a synthetic recording made to `gen` (no analysis yet); false
    // when it could not be made.
    bool GenerateRecording(const CgenParams& gen);

    // True when storing into a file of this name would write anything; otherwise *why
    // says what stops it.
    bool CanStore(const std::string& fileName, std::string* why) const;

    // The document asks its views to repaint through this, when set.
    std::function<void()> m_updateAllViews;

    bool m_isComparison = false;
    std::unique_ptr<CalibrationTable> m_thereCalibration;    // comparison documents only
    std::unique_ptr<CalibrationTable> m_hereCalibration;     // the recording's view curve
    std::unique_ptr<CalibrationTable> m_responseCalibration; // receiver response, 0 dB at the centre
    int32_t m_untruncatedLength = 0; // frames in the file when it was truncated, else 0
    WavHeader m_header;
    uint32_t m_extraChunk = 0; // AUXI_ID, RCVR_ID or 0
    AuxiRecord m_auxi;
    uint32_t m_rcvrFrequency = 0; // Hz
    std::array<std::unique_ptr<SampleChannel>, MAX_CHANNELS> m_channels;
    std::array<std::unique_ptr<SampleChannel>, 2> m_suppressed;
    int32_t m_channelCount = 0;
    double m_centreFrequency = 0.0; // Hz; 0 when the file does not say
    double m_loRotation = 0.0;      // radians per DMT symbol
    double m_windowShift = 0.0;     // degrees of the extended symbol
    uint32_t m_auxiVersion = 0;
    int32_t m_rateCorrection = 0; // Hz the reader added to the file's sample rate
    std::unique_ptr<SymbolAnalysis> m_symbolAnalysis;
    std::unique_ptr<ChannelSpectra> m_spectra;
    std::unique_ptr<ChannelSpectra> m_suppressedSpectra;
    bool m_narrowSuppression = false;
    int32_t m_clippings = -1; // bins notched by the last suppression; -1 when none ran
    int32_t m_spectrumSlot = -1;
    int32_t m_fftOfFftSlot = -1;
    int32_t m_iqRotateSlot = -1;
    int32_t m_symbolSlot = -1; // sweep graph here, cyclic-extension graph in the next slot
    int32_t m_suppressedSpectrumSlot = -1;
    int32_t m_suppressedFftOfFftSlot = -1;
    int32_t m_pressedSlot = -1;
    double m_pressX = 0.0;
    double m_pressY = 0.0;
    int32_t m_slotCount = 0;
    std::array<std::unique_ptr<Graph>, GRAPH_SLOTS> m_graphs;
    CgenParams m_genParams;
    CompareParams m_compareDialog;
    CviewParams m_viewParams;
    CanalysisParams m_analysisParams;

private:
    bool Load(Archive& archive);
    bool Store(Archive& archive);
    void RemoveDcOffsets();
    void CreateSymbolAnalysis(ChannelSpan source);
    Graph* RenewSlot(int slot);
    int32_t TakeSlot();
    void GiveUpSlot(int32_t& role);
    bool MakeComparison();
    bool IsSpectrumSlot(int slot) const;
    void FinishGraphClick();
    bool MakeSyntheticRecording(DialogHost& host);
    void UpdateAllViews();
};
