// The figures of a document as the command line's summary (and any other report) shows
// them: plain values read off the recording and its last analysis, absent where nothing
// was measured and never NaN. Made fresh by CQuorvaneDoc::Results(); nothing in it points
// into the document, so it stays valid while the document changes.
#pragma once

#include "recording/RecordingLoad.h" // RangeRead
#include "symbol/SymbolResults.h"
#include "symbol/SymbolText.h" // ClockInWords, for what a rate error means

#include <cstdint>
#include <optional>
#include <string>

// Where the rate error a user reads first comes from.
enum class RateErrorSource {
    Refined, // the plateau's drift through the recording, with its uncertainty
    Sweep,   // the sweep's best trial rate (its step limits it)
    Picked,  // picked by a click on the sweep graph
};

// The rate error a user reads first: the one picked on the sweep graph when there is one
// (the measurements then work at it), else the refined figure with its uncertainty, else
// the sweep's, unless detection found no xDSL (the sweep then measured only noise).
struct RateError {
    double m_ppm = 0.0;
    std::optional<double> m_uncertainty; // ppm, one standard error; refined figures only
    RateErrorSource m_source = RateErrorSource::Sweep;
};

// "refined", "sweep" or "picked", as the JSON summary and the SigMF metadata name it.
const char* RateErrorSourceName(RateErrorSource source);

struct AnalysisResults {
    // --- The recording --------------------------------------------------------------------
    double m_sampleRate = 0.0;      // Hz: the channels' (the file's when there are none)
    int m_channelsInFile = 0;       // as the header says
    int m_bitsPerSample = 0;        // as the header says
    int m_audioFormat = 0;          // as the header says: 1 integer PCM, 3 float
    int32_t m_frames = 0;           // frames read, that is analysed
    std::optional<int32_t> m_untruncatedFrames; // frames in the file when it was cut short
    // Which of the file's frames were analysed (all those read from frame 0 when no range was
    // asked for; those of a generated recording likewise).
    RangeRead m_range;
    double m_centreFrequency = 0.0; // Hz; 0 when unknown
    std::optional<std::string> m_extraChunk;    // "auxi" or "rcvr" when the file had one
    int32_t m_rateCorrection = 0;   // Hz the reader added to the file's sample rate
    bool m_isComparison = false;
    // Where the xDSL lies, Hz (offsets from the centre when that is unknown): the outer edges
    // of the spans the analysis found (m_symbols.m_xdslSpans), else the part of the VDSL2
    // band the recording covers (centre +- half the rate); absent when it covers none of it.
    std::optional<double> m_xdslLowerEdge;
    std::optional<double> m_xdslUpperEdge;

    // --- The analysis ---------------------------------------------------------------------
    std::optional<int> m_fftLength;        // points of the spectra's transforms
    std::optional<int> m_spectrumSets;     // whole transforms in the recording's length
    std::optional<int> m_clippings;        // bins notched by narrowband suppression
    std::optional<double> m_notchedPercent; // % of bins notched
    bool m_symbolsAnalysed = false;        // a symbol analysis ran
    SymbolResults m_symbols;               // its figures; all absent when none ran
    double m_maxFileLength = 0.0;          // M samples: the longest part of a file read

    // --- Why figures are absent or not measured, in words for people -------------------------
    // (The command line's summary keeps its own fields; these are for the desktop's panel.)
    std::optional<std::string> m_spectraNotMeasurable;  // the FFT length and the sets
    std::optional<std::string> m_clippingsNotMeasurable; // clippings and the notched share
    std::optional<std::string> m_noiseNotMeasurable;    // the xDSL share and the ratio
    // Set when the rate error is absent, or present but not measured by the sweep.
    std::optional<std::string> m_ppmNotMeasured;
    bool m_ppmChosenByClick = false;       // the rate error in use was picked on the sweep graph
    // The headline rate error; absent when none was measured or picked.
    std::optional<RateError> m_rateError;
};

// Whether the symbol analysis measured nothing of an xDSL signal at all: detection could not
// judge and the share is absent or no measurement (a recording too short for the fold).
bool NothingMeasured(const SymbolResults& symbols);

// Sets the xDSL edges of results (see m_xdslLowerEdge) from its spans and its sample rate.
void SetXdslEdges(AnalysisResults& results, double centreFrequency);

// The headline rate error of a document's figures (see RateError).
std::optional<RateError> HeadlineRateError(const SymbolResults& symbols, bool pickedByClick);
