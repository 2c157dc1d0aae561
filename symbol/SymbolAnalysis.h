// Per-recording state of the time-domain analysis: symbol geometry, the delayed and
// derotated channel copies, the cyclic-extension correlator, the sample-rate error, the
// alignment, the LO rotation and the stored FFT-correlation magnitudes. The noise
// measurement, the FFT-based correlation and the PPM sweep all work on one such object.
//
// Operations live in five files: SymbolAnalysis.cpp (geometry, rotation, copies, the run),
// SymbolAnalysisNoise.cpp, SymbolAnalysisSweep.cpp, SymbolAnalysisFft.cpp and
// SymbolAnalysisRefine.cpp (refined rate error and xDSL detection).
#pragma once

#include "samples/SampleChannel.h"
#include "symbol/CeCorrelator.h"
#include "symbol/PlateauDrift.h"
#include "symbol/SymbolResults.h"

#include <array>
#include <memory>

class Graph;

class SymbolAnalysis {
public:
    static constexpr int MAX_ANALYSED_CHANNELS = 2; // an I/Q pair
    static constexpr int MAX_HISTORY = 4;           // stored FFT-correlation magnitude arrays
    static constexpr int MAX_POINTS = 4000;         // trial rates in one sweep
    // Detection significance (standard deviations) from which a plateau counts as xDSL, and
    // about how rarely noise alone reaches it (1 in this many analyses). Without xDSL the
    // significance is the best match of the plateau anywhere in the fold, of either sign, at
    // any drift within the sweep's range, in folds turned by the phase they show best, so its
    // tail is not a plain Gaussian one and was measured instead: run on 1900 recordings
    // without xDSL (1000 of complex white noise at 2 MS/s, 1 s; 300 of noise with two
    // carriers at 1.92 MS/s, 1.5 s; 150 of noise with a carrier pair a whole number of symbol
    // rates apart at 2 MS/s, 1 s; 300 of noise at 1.92 MS/s, 1 s; 150 of audio-like sound at
    // 44.1 kHz, 1.5 s), the significance averaged 3.4, 43 reached 4.5 and 6 reached 5.0
    // (5.01 to 5.34): about 1 in 300. DMT 20 dB below the other signals reaches it in 67 of
    // 72 recordings of 1.5 s and 21 of 24 of 1 s, and in 37 of 40 of 1.5 s whose LO sits
    // anywhere off the subcarrier grid (quorvane-refine-survey).
    static constexpr double DETECTION_THRESHOLD = 5.0;
    static constexpr int DETECTION_FALSE_ALARM = 300;

    SymbolAnalysis() = default;
    // What the analysis pipeline knows when it creates the analysis; everything else starts
    // at zero or null. channelCount is kept within 0 .. min(2, channels in source).
    SymbolAnalysis(Graph* sweepGraph, Graph* ceGraph, int channelCount, double symWidth, ChannelSpan source,
                   double centreFrequency);

    // --- Geometry, rotation and channel copies -------------------------------------------

    // ce in 64ths of the symbol. Sets m_ceWidth and m_symRepeat, and makes a correlator of
    // m_irepeat bins unless one of that size exists. False, with a console line and no
    // correlator, when the geometry cannot be analysed: a symbol width that is not a number
    // of at least one sample (sample rate or subcarrier spacing 0 or negative), ce below 1,
    // or more than CeCorrelator::MAX_BINS bins.
    bool SetCyclicExtension(int ce);
    // LO phase rotation per symbol (radians) that tones on the subcarrier grid show at the
    // recording's centre frequency and the current m_ppm; prints its line. 0, without a
    // line, when there is no sample rate or rate factor to work with, or when the LO cycles
    // per symbol are too many for a double.
    double LoRotation() const;
    // Makes the delayed copies (once) and the copies rotated by -m_rotate (again whenever
    // m_rotate changed). A single analysed channel has no I/Q pair to rotate: its delayed
    // copy is used unrotated. False, after a console line, when memory cannot be had.
    bool Derotate();

    // --- xDSL noise measurement ----------------------------------------------------------

    // Folds each analysed channel from `realign` (bins) at the current m_ppm, prints the
    // xDSL share, fills m_results and draws the fold (two extended symbols, in degrees) on
    // m_ceGraph, plus the zero-ppm line on m_sweepGraph. Adds one trace per call.
    void MeasureNoise(int start, int length, double realign);
    // Makes graph the new m_ceGraph, derotates if needed and measures again.
    void RedoNoise(Graph* graph);

    // --- PPM sweep ------------------------------------------------------------------------

    // range as a rate fraction (ppm * 1e-6). True when the recording is too short for the
    // planned step (the accuracy is then limited by its length).
    bool PlanSweep(double range, int usable, int& points, double& step, int& corLength) const;
    // Sweeps `points` trial rate factors `step` apart around centreFactor on one channel and
    // returns the best; alignment (bins) and maxSignal (rms, sample units) belong to it.
    // makeGraph adds the channel's trace to m_sweepGraph. Without a complete row of symbols
    // there is nothing to compare: centreFactor comes back with 0 and 0, and no trace.
    double SweepChannel(int start, int corLength, int points, int channel, bool makeGraph, double& alignment,
                        double& maxSignal, double centreFactor, double step);
    // Refining sweep over centre +- range (ppm) on every analysed channel; sets m_ppm (the
    // channels' mean) and m_realign, marks the plateau on m_ceGraph and returns m_ppm.
    double SweepPpm(double range, double centre);

    // --- Refined rate error and detection -----------------------------------------------

    // Folds successive stretches of the recording at m_ppm, judges whether a plateau stands
    // out of the fold's fluctuation and, when one does, reads the rate error from its drift,
    // looking at rates centre +- range (ppm: the sweep's), never leaving out m_ppm +- 5 and
    // never going beyond m_ppm +- 50. Fills the refinement and detection figures of
    // m_results; prints nothing.
    void RefineRate(double range, double centre);
    // The console lines of RefineRate's figures.
    void ReportRefinement() const;
    // The rate error the rotation, noise measurement and FFT correlation work at: the
    // refined one when m_useRefinedPpm asks for it, it was measured and m_ppm is still the
    // rate it was refined from (a click on the sweep picks its own rate); else m_ppm.
    double RatePpm() const;
    // The alignment (bins) that goes with RatePpm().
    double RealignInUse() const;

    // --- FFT-based correlation, history and the run -----------------------------------------

    // Cross-spectrum of windows one symbol apart at the rate error `ppm`, from
    // start + windowAlign on. Draws "Real correlation" / "Imaginary correlation" on graph
    // when given and stores the magnitudes as a line spectrum: keep false replaces the
    // history by it, keep true appends it while fewer than MAX_HISTORY are stored. Without a
    // complete set nothing is measured: no line spectrum is stored (keep false still
    // empties the history) and the graph shows zero sets.
    void FftCorrelate(int start, int length, Graph* graph, bool keep, double ppm, double windowAlign);
    // After a click: m_rotate = rotate (0 when it cannot be shown in degrees), then
    // FftCorrelate at m_ppm with the window moved by shiftDegrees (of the extended symbol).
    void RedoFftCorrelation(Graph* graph, bool keep, double shiftDegrees, double rotate);
    void ClearHistory();
    // The whole analysis of a recording: geometry (ce 0 means 5), rotation, copies, the
    // sweep when sweepRange >= 0.5 ppm, noise measurement and FFT correlation.
    // rateCorrection: Hz the reader added to the file's sample rate (0: none).
    // False, after a console line, when the analysis could not be made.
    bool Run(int ce, int rateCorrection, Graph* fftGraph, double sweepRange, double sweepCentre);

    // The copy channel `channel` is multiplied with: its delayed copy, rotated for a pair.
    // Only once the copies are made (Derotate).
    const SampleChannel& Partner(int channel) const;

    // Measured figures of the last run and re-measurements (see SymbolResults).
    SymbolResults m_results;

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
    // The delayed pair as one I/Q signal rotated by -m_appliedRotate (two channels only;
    // none for a rotation of 0, where the delayed pair serves).
    std::array<std::unique_ptr<SampleChannel>, MAX_ANALYSED_CHANNELS> m_rotated;
    bool m_rotationMade = false;                    // the pair stands rotated by m_appliedRotate
    ChannelSpan m_source;                           // not owned: the suppressed or the original channels
    double m_realign = 0.0;                         // bins moving the correlation peak to mid-symbol
    double m_ppm = 0.0;                             // sample-rate error, ppm
    bool m_useRefinedPpm = false;                   // work at the refined rate error when there is one
    double m_ppmRefinedFrom = 0.0;                  // the m_ppm the refined figure was measured from
    double m_realignRefined = 0.0;                  // bins: m_realign for the refined rate error
    int m_fftPoints = 0;                            // points in each m_history array
    int m_historyCount = 0;                         // m_history arrays in use, 0 .. 4
    // Line spectra for the spectrum graphs: the FFT-correlation magnitudes
    // sqrt(max(0, real) / (sets * m_ceWidth / 0.77)), real being the derotated
    // cross-spectrum point summed over `sets` extended symbols: an amplitude of the
    // repeating (xDSL) part per frequency point, in sample units, never negative or NaN.
    // Each holds m_fftPoints values laid evenly across the sample rate from -rate/2 to
    // +rate/2 about the centre frequency (zero frequency at index m_fftPoints / 2); all have
    // the same length. Entry 0 is the oldest; a correlation without a complete set stores none.
    std::array<std::unique_ptr<double[]>, MAX_HISTORY> m_history;
    double m_centreFrequency = 0.0;                 // tuned centre frequency, Hz (0 when unknown)
    double m_rotate = 0.0;                          // LO phase rotation per symbol, radians
    double m_appliedRotate = 0.0;                   // the rotation m_rotated was made with, radians

private:
    double SampleRate() const;       // of the first analysed channel; 0 without one
    bool HasSource() const;          // every analysed channel is there
    bool HasCopies() const;          // geometry set and the copies the correlator reads made
    int CorrelationStart() const;    // first sample whose partner lies inside the copies
    int UsableLength() const;        // samples of channel 0 from CorrelationStart on
    bool UsingRefined() const;
    void TakeOffLevel(double* fold, const double* counts) const;
    // `count` stretches of `length` samples from the correlation start, folded at `step` from
    // position `first` on, both channels together; for an I/Q pair, the complex correlation
    // turned by its plateau's phase (m_results.m_plateauPhase).
    SegmentFolds FoldStretches(int count, int length, double step, double first);
};

// Turns the plateau rms and the total rms (each summed over the analysed channels) into
// the xDSL share: prints the share, ratio and dB lines and fills the noise figures of results.
// A total that is not positive is reported as not measurable.
void ReportNoiseFigures(double peak, double all, SymbolResults& results);

// One alignment (bins) from the two channels' alignments: their mean, or, when they lie on
// either side of the fold's wrap, the mean taken the short way round.
double CombineAlignments(double first, double second, double symRepeat);
