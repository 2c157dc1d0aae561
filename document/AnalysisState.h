// What a document computed from its recording: the spectra before and after narrowband
// suppression, the rebuilt channels, the symbol analysis and what it returned, and the
// rate choice that clicks on the symbol graphs change. Owned by the document; emptied whenever
// the analysis runs again.
#pragma once

#include "samples/SampleChannel.h"
#include "symbol/RateChoice.h"

#include <array>
#include <cstdint>
#include <memory>

class ChannelSpectra;
class SymbolAnalysis;
struct SymbolOutcome;

struct AnalysisState {
    AnalysisState();
    ~AnalysisState();
    AnalysisState(const AnalysisState&) = delete;
    AnalysisState& operator=(const AnalysisState&) = delete;
    AnalysisState(AnalysisState&&) noexcept;
    AnalysisState& operator=(AnalysisState&&) noexcept;

    // Releases the symbol analysis, both spectra and the suppressed channels.
    void Free();

    std::unique_ptr<ChannelSpectra> m_spectra;
    std::unique_ptr<ChannelSpectra> m_suppressedSpectra;
    std::array<std::unique_ptr<SampleChannel>, 2> m_suppressed;
    std::unique_ptr<SymbolAnalysis> m_symbolAnalysis;
    // What the symbol analysis returned, renewed in part by the re-measurements after clicks.
    std::unique_ptr<SymbolOutcome> m_symbolOutcome;
    // The spectra the symbol analysis worked on, which draw its line spectra; borrowed
    // from m_spectra or m_suppressedSpectra.
    const ChannelSpectra* m_lineSpectraOn = nullptr;
    bool m_narrowSuppression = false;
    int32_t m_clippings = -1;   // bins notched by the last suppression; -1 when none ran
    // The rate error, LO rotation and window shift in use: the run's, as clicks change them.
    RateChoice m_rate;
};
