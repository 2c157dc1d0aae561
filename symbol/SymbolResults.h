// The figures the symbol analysis measured, kept for the desktop program and the
// command-line tool so that neither has to read them back from the console. A figure that
// could not be measured is absent; none is ever NaN or infinite.
#pragma once

#include "symbol/DmtSpans.h"

#include <optional>
#include <vector>

// Why the xDSL-to-other ratio in dB is a stand-in rather than a measured value.
enum class NoiseRatioLimit {
    None,          // 10 log10 of the measured ratio, within +-99.9 dB
    OverRange,     // the non-xDSL part is below 1/316 of the xDSL part: shown as 25 dB
    NegativeOther, // the plateau exceeded the total (measurement error): shown as 26 dB
};

// One stretch of the analysed range as the noise measurement's fold sees it: the fold is
// also made stretch by stretch (the stretches the share's uncertainty comes from), and each
// stretch's fold is read at the plateau's place in the whole fold.
struct StretchFigures {
    double startSeconds = 0.0;  // from the first analysed sample
    double lengthSeconds = 0.0;
    // The plateau's power in the stretch (its window's mean product) over the stretch's own
    // power, %; absent when the stretch is silent.
    std::optional<double> sharePercent;
    // One standard deviation of that share from the fold's fluctuation: what the window reads
    // elsewhere in the stretch's fold, away from the plateau.
    std::optional<double> shareUncertaintyPercent;
    // The plateau's window over that fluctuation, in standard deviations; the stretch counts
    // as showing xDSL from the whole fold's detection threshold on. The place is the whole
    // fold's, so where the whole shows no plateau this only says how the noise falls there.
    std::optional<double> significance;
    bool detected = false;
};

struct SymbolResults {
    // xDSL noise measurement; absent when the plateau could not be measured (no complete
    // extended symbol in range, a plateau narrower than one sample, a silent recording).
    std::optional<double> m_rmsAtPeak;       // sample units, summed over the analysed channels
    std::optional<double> m_rmsAll;          // sample units, summed over the analysed channels
    std::optional<double> m_rmsRatio;        // m_rmsAtPeak / m_rmsAll
    std::optional<double> m_sharePercent;    // xDSL share of the total power, %
    // xDSL power relative to the rest, %; absent when the rest is not positive.
    std::optional<double> m_relativePercent;
    std::optional<double> m_ratioDb;         // dB as reported: clamped to +-99.9, or 25 / 26
    NoiseRatioLimit m_ratioLimit = NoiseRatioLimit::None;
    // Why the figures above are absent, as the console says it; null when they were measured.
    const char* m_noiseNotMeasurable = nullptr;
    // Why the share and ratio, though worked out (and kept above), are no measurement: a
    // share above 100 %, or a fold of too few symbols for the plateau to stand out of what
    // the largest window of noise alone reads. Null when they are one.
    const char* m_shareNotMeasurable = nullptr;
    // One standard error of m_sharePercent, %: how the plateau's window scatters from one
    // stretch of the recording to the next. Absent with too few stretches.
    std::optional<double> m_shareUncertaintyPercent;
    // The share stretch by stretch through the analysed range, in order; empty with fewer
    // than two stretches or when the plateau could not be measured.
    std::vector<StretchFigures> m_overTime;

    // Rate error and alignment in use after the run (or the last re-measurement).
    std::optional<double> m_ppm;             // ppm
    bool m_ppmFromSweep = false;             // true when a sweep measured m_ppm on every channel
    std::optional<double> m_realign;         // bins: moves the correlation peak to mid-symbol
    std::optional<double> m_loRotation;      // radians per DMT symbol

    int m_fftSets = 0;                       // extended symbols in the last FFT-based correlation
    // Where the DMT lies, from the last FFT-based correlation's cross-spectrum; only when
    // xDSL was detected, lowest first.
    std::vector<DmtSpan> m_xdslSpans;

    // The rate error read from the plateau's drift through successive stretches of the
    // recording, finer than the sweep's steps; absent when not measurable or when no xDSL
    // was found. The uncertainty is one standard error, from the stretches' own scatter.
    std::optional<double> m_ppmRefined;      // ppm
    std::optional<double> m_ppmUncertainty;  // ppm
    // Whether the fold shows a DMT plateau with this symbol timing at all: its significance
    // (plateau over the fold's own fluctuation away from it, in standard deviations) against
    // a fixed threshold. Absent significance: the fold leaves nothing to judge by.
    bool m_xdslDetected = false;
    std::optional<double> m_detectionSignificance;
    // %: the share of xDSL at which the detection significance would reach its threshold in
    // this recording (the significance grows with the xDSL power, over the fold's own
    // fluctuation): what a "no xDSL found" could have seen. Absent where detection could not
    // judge.
    std::optional<double> m_shareDetectionLimitPercent;
    // Radians: the phase of the cyclic-extension correlation the refinement found and took
    // off (an I/Q pair only): what an LO off the subcarrier grid, left unrotated, turned it by.
    std::optional<double> m_plateauPhase;
};
