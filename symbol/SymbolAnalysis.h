// Per-recording state of the time-domain analysis: symbol geometry, the delayed and
// derotated channel copies, the cyclic-extension correlator, the sample-rate error, the
// alignment, the LO rotation and the stored FFT-correlation magnitudes. The noise
// measurement, the FFT-based correlation and the PPM sweep all work on one such object.
#pragma once

#include "document/SampleChannel.h"
#include "symbol/CeCorrelator.h"

#include <array>
#include <memory>

class Graph;

class SymbolAnalysis {
public:
    static constexpr int MAX_ANALYSED_CHANNELS = 2; // an I/Q pair
    static constexpr int MAX_HISTORY = 4;           // stored FFT-correlation magnitude arrays

    SymbolAnalysis() = default;
    // What the analysis pipeline knows when it creates the analysis; everything else starts
    // at zero or null. channelCount is kept within 0 .. min(2, channels in source).
    SymbolAnalysis(Graph* sweepGraph, Graph* ceGraph, int channelCount, double symWidth, ChannelSpan source,
                   double centreFrequency);

    std::unique_ptr<CeCorrelator> m_correlator;     // null until the cyclic extension is set
    Graph* m_sweepGraph = nullptr;                  // not owned: receives the PPM sweep traces
    Graph* m_ceGraph = nullptr;                     // not owned: the cyclic-extension correlation graph
    int m_channelCount = 0;                         // channels analysed, at most 2
    double m_symWidth = 0.0;                        // samples per DMT symbol (nominal)
    double m_ceWidth = 0.0;                         // samples of cyclic extension
    double m_symRepeat = 0.0;                       // samples per extended symbol
    int m_ioffset = 0;                              // samples from a sample to its partner in the delayed copy
    unsigned int m_irepeat = 0;                     // m_symRepeat rounded: correlator bins
    // Per analysed channel, advanced by 31 samples plus the fractional part of a symbol.
    std::array<std::unique_ptr<SampleChannel>, MAX_ANALYSED_CHANNELS> m_delayed;
    // The delayed pair as one I/Q signal rotated by -m_appliedRotate.
    std::array<std::unique_ptr<SampleChannel>, MAX_ANALYSED_CHANNELS> m_rotated;
    ChannelSpan m_source;                           // not owned: the suppressed or the original channels
    double m_realign = 0.0;                         // samples moving the correlation peak to mid-symbol
    double m_ppm = 0.0;                             // sample-rate error, ppm
    int m_fftPoints = 0;                            // points in each m_history array
    int m_historyCount = 0;                         // m_history arrays in use, 0 .. 4
    std::array<std::unique_ptr<double[]>, MAX_HISTORY> m_history; // FFT-correlation magnitudes
    double m_centreFrequency = 0.0;                 // tuned centre frequency, Hz (0 when unknown)
    double m_rotate = 0.0;                          // LO phase rotation per symbol, radians
    double m_appliedRotate = 0.0;                   // the rotation m_rotated was made with, radians
};
