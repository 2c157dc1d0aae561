// What a document computed from its recording: the spectra before and after narrowband
// suppression, the rebuilt channels, the symbol analysis, and the rotation and window
// shift that clicks on the symbol graphs change. Owned by the document; emptied whenever
// the analysis runs again.
#pragma once

#include "samples/SampleChannel.h"

#include <array>
#include <cstdint>
#include <memory>

class ChannelSpectra;
class SymbolAnalysis;

struct AnalysisState {
    AnalysisState();
    ~AnalysisState();
    AnalysisState(const AnalysisState&) = delete;
    AnalysisState& operator=(const AnalysisState&) = delete;

    // Releases the symbol analysis, both spectra and the suppressed channels.
    void Free();

    std::unique_ptr<ChannelSpectra> m_spectra;
    std::unique_ptr<ChannelSpectra> m_suppressedSpectra;
    std::array<std::unique_ptr<SampleChannel>, 2> m_suppressed;
    std::unique_ptr<SymbolAnalysis> m_symbolAnalysis;
    // The spectra the symbol analysis worked on, which draw its line spectra; borrowed
    // from m_spectra or m_suppressedSpectra.
    const ChannelSpectra* m_lineSpectraOn = nullptr;
    bool m_narrowSuppression = false;
    int32_t m_clippings = -1;   // bins notched by the last suppression; -1 when none ran
    double m_loRotation = 0.0;  // radians per DMT symbol
    double m_windowShift = 0.0; // degrees of the extended symbol
    bool m_ppmChosenByClick = false; // the rate error in use was picked on the sweep graph
};
