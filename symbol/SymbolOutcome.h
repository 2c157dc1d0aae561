// What a run of the symbol analysis returns, and what its re-measurements after a click
// renew: the figures (SymbolResults), the rate in use, and every series the graphs of the
// sweep, the fold and the FFT correlation and the line spectra are drawn from. Plain
// values: the analysis draws nothing.
#pragma once

#include "symbol/RateChoice.h"
#include "symbol/SymbolResults.h"

#include <array>
#include <memory>
#include <vector>

// Points of one trace.
struct SeriesPoints {
    int m_count = 0;
    std::unique_ptr<double[]> m_x;
    std::unique_ptr<double[]> m_y;
};

// One channel's first sweep: score (% of the best) over trial rate (ppm).
struct SweepTrace {
    int m_channel = 0;
    double m_rangePpm = 0.0; // the half-width the trials span
    SeriesPoints m_points;
};

// The cross-spectrum of the FFT-based correlation, over the N points of the transform.
struct FftCorrelationSeries {
    bool m_made = false;     // a cross-spectrum was made (then m_real and m_imaginary hold m_points)
    int m_points = 0;
    int m_sets = 0;          // extended symbols summed
    std::unique_ptr<double[]> m_real;
    std::unique_ptr<double[]> m_imaginary;
    bool m_drawn = false;    // asked for its graph: the title's figures below were worked out
    double m_degrees = 0.0;  // the rotation it was made with
    double m_expected = 0.0; // the rotation the LO shows at the rate in use
};

// Line spectra for the spectrum graphs: the FFT-correlation magnitudes
// sqrt(max(0, real) / (sets * ceWidth / 0.77)), real being the derotated cross-spectrum
// point summed over `sets` extended symbols: an amplitude of the repeating (xDSL) part per
// frequency point, in sample units, never negative or NaN. Each holds m_points values laid
// evenly across the sample rate from -rate/2 to +rate/2 about the centre frequency (zero
// frequency at index m_points / 2); all have the same length. Entry 0 is the oldest; a
// correlation without a complete set stores none.
struct LineSpectraHistory {
    static constexpr int MAX_LINES = 4;
    std::array<std::unique_ptr<double[]>, MAX_LINES> m_lines;
    int m_count = 0;  // lines in use
    int m_points = 0; // points in each
    void Clear();
};

struct SymbolOutcome {
    SymbolResults m_figures;
    RateChoice m_rate;            // the rate in use after the run
    bool m_completed = false;     // the run got through to the FFT correlation

    // The sweep: each channel's first pass. The noise measurements each leave a line at 0 ppm
    // on the sweep graph; m_zeroLinesAtRun of them come from the run itself.
    std::vector<SweepTrace> m_sweep;
    int m_zeroLines = 0;
    int m_zeroLinesAtRun = 0;
    int m_rateCorrection = 0;     // Hz the reader added to the sample rate (0: none, or the run stopped early)
    double m_sampleRate = 0.0;    // of the first analysed channel
    // Where the cyclic extension's plateau belongs (degrees either side of 0 and 360 of the
    // extended symbol), once the sweep has run.
    bool m_plateauMarked = false;
    double m_plateauDegrees = 0.0;

    // The last noise measurement's fold: two extended symbols (degrees), scaled to 100%.
    bool m_foldMeasured = false;  // the measurement ran (its title figures are set)
    SeriesPoints m_fold;          // empty when no memory could be had for it
    double m_foldPpm = 0.0;       // the rate it was folded at

    FftCorrelationSeries m_fft;   // the last FFT-based correlation
    LineSpectraHistory m_history;
};
