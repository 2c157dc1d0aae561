// The time-domain analysis of one recording. It keeps what must persist between a run and
// the re-measurements after clicks (the symbol geometry, the delayed and derotated channel
// copies, the cyclic-extension correlator and the alignments the run found) and returns
// everything it measures as values (SymbolOutcome): it draws nothing. The rate it works at
// comes in as a RateChoice.
//
// Operations live in five files: SymbolAnalysis.cpp (geometry, rotation, copies, the run),
// SymbolAnalysisNoise.cpp, SymbolAnalysisSweep.cpp, SymbolAnalysisFft.cpp and
// SymbolAnalysisRefine.cpp (refined rate error and xDSL detection).
#pragma once

#include "samples/SampleChannel.h"
#include "symbol/CeCorrelator.h"
#include "symbol/PartnerChannel.h"
#include "symbol/PlateauDrift.h"
#include "symbol/RateChoice.h"
#include "symbol/SymbolOutcome.h"
#include "symbol/SymbolResults.h"

#include <array>
#include <memory>
#include <span>
#include <vector>

// What a run is asked to do.
struct SymbolRunParams {
    int m_cyclicExtension = 0;       // 64ths of the symbol; 0 means 5
    int m_rateCorrection = 0;        // Hz the reader added to the file's sample rate (0: none)
    double m_sweepRange = 0.0;       // ppm either way; no sweep below 0.5
    double m_sweepCentre = 0.0;      // ppm
    // Work at the refined rate error when one is measured, and take off the plateau's
    // measured phase (an I/Q pair); off, the rate the sweep picked and the rotation from the
    // centre frequency alone.
    bool m_useRefinedPpm = true;
    bool m_drawFftCorrelation = false; // its graph is shown: work out the figures of its title
};

// The symbol geometry, in samples (m_irepeat in correlator bins).
struct PlateauWindowSums;

struct SymbolGeometry {
    double m_symWidth = 0.0;   // samples per DMT symbol (nominal)
    double m_ceWidth = 0.0;    // samples of cyclic extension
    double m_symRepeat = 0.0;  // samples per extended symbol
    int m_ioffset = 0;         // samples from a sample to its partner in the delayed copy
    unsigned int m_irepeat = 0; // m_symRepeat rounded: correlator bins
};


class SymbolAnalysis {
public:
    static constexpr int MAX_ANALYSED_CHANNELS = 2; // an I/Q pair
    static constexpr int MAX_HISTORY = LineSpectraHistory::MAX_LINES; // stored FFT-correlation magnitude arrays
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
    // Extended symbols a fold needs before its share counts as measured: with fewer, the
    // largest window of noise alone reads as a large share (a 100-sample recording reads
    // over 100 %), and detection, which needs as many, cannot judge.
    static constexpr int MIN_FOLD_SYMBOLS = 32;

    SymbolAnalysis() = default;
    // What the analysis pipeline knows when it creates the analysis. channelCount is kept
    // within 0 .. min(2, channels in source).
    SymbolAnalysis(int channelCount, double symWidth, ChannelSpan source, double centreFrequency);

    // --- The run and the re-measurements after a click -------------------------------------

    // The whole analysis of a recording: geometry, rotation, copies, the sweep when
    // sweepRange >= 0.5 ppm, the refined rate, the noise measurement and the FFT correlation,
    // at the rate ChooseRate picks from the sweep's rate, the refinement and the option.
    // m_completed false, after a console line, when the analysis could not be made.
    SymbolOutcome Run(const SymbolRunParams& params);
    // The FFT correlation again at `rate` (its rate, rotation and window shift), replacing
    // outcome's; keep appends its line spectrum to the history instead of replacing it.
    void RedoFftCorrelation(const RateChoice& rate, bool keep, bool draw, SymbolOutcome& outcome);
    // The noise measurement again at `rate`, its fold and figures replacing outcome's.
    void RedoNoise(const RateChoice& rate, SymbolOutcome& outcome);
    // LO phase rotation per symbol (radians) that tones on the subcarrier grid show at the
    // recording's centre frequency and `ppm`; prints its line. 0, without a line, when there
    // is no sample rate or rate factor to work with, or when the LO cycles per symbol are
    // too many for a double.
    double LoRotation(double ppm) const;

    // --- The run's steps, each on its own ----------------------------------------------------

    // ce in 64ths of the symbol. Sets m_ceWidth and m_symRepeat, and makes a
    // correlator of m_irepeat bins unless one of that size exists. False, with a console line
    // and no correlator, when the geometry cannot be analysed: a symbol width that is not a
    // number of at least one sample (sample rate or subcarrier spacing 0 or negative), ce
    // below 1, or more than CeCorrelator::MAX_BINS bins.
    bool SetCyclicExtension(int ce);
    // Makes the delayed copies (once) and the copies rotated by -rotation (again whenever
    // the rotation changed). A single analysed channel has no I/Q pair to rotate: its delayed
    // copy is used unrotated. False, after a console line, when memory cannot be had.
    bool Derotate(double rotation);
    // The rotation that also takes off the plateau's measured phase (radians, measured with
    // the rotation applied now), in (-pi, pi].
    double TakingOffPhase(double plateauPhase) const;
    // Folds each analysed channel from `realign` (bins) at rate.m_ppm, prints the xDSL
    // share and puts the figures, the fold and one more zero-ppm line into outcome.
    void MeasureNoise(int start, int length, double realign, const RateChoice& rate, SymbolOutcome& outcome);
    // range as a rate fraction (ppm * 1e-6). True when the recording is too short for the
    // planned step (the accuracy is then limited by its length).
    bool PlanSweep(double range, int usable, int& points, double& step, int& corLength) const;
    // Sweeps `points` trial rate factors `step` apart around centreFactor on one channel and
    // returns the best; alignment (bins) and maxSignal (rms, sample units) belong to it.
    // trace, when given, receives the channel's scores. Without a complete row of symbols
    // there is nothing to compare: centreFactor comes back with 0 and 0, and no points.
    double SweepChannel(int start, int corLength, int points, int channel, SweepTrace* trace, double& alignment,
                        double& maxSignal, double centreFactor, double step);
    // Refining sweep over centre +- range (ppm) on every analysed channel; returns the rate
    // it picks (the channels' mean), keeps its alignment, and puts the first pass of each
    // channel and the plateau's place into outcome. Returns ppm when it cannot sweep.
    double SweepPpm(double range, double centre, double ppm, SymbolOutcome& outcome);
    // Folds successive stretches of the recording at ppm (the picked rate), judges whether a
    // plateau stands out of the fold's fluctuation and, when one does, reads the rate error
    // from its drift, looking at rates centre +- range (ppm: the sweep's), never leaving out
    // ppm +- 5 and never going beyond ppm +- 50, then reads the rate once more from a fold
    // made at the rate found. Fills the refinement and detection figures; prints nothing.
    void RefineRate(double range, double centre, double ppm, SymbolResults& figures);
    // The console lines of RefineRate's figures.
    static void ReportRefinement(const SymbolResults& figures);
    // Cross-spectrum of windows one symbol apart at the rate error `ppm`, turned by
    // rate.m_rotation, from start + windowAlign on, into outcome.m_fft; draw works out its
    // title's figures. Its magnitudes go into the history as a line spectrum: keep false
    // replaces the history by it, keep true appends it while fewer than MAX_HISTORY are
    // stored. Without a complete set nothing is measured: no line spectrum is stored (keep
    // false still empties the history) and the series holds zero sets.
    void FftCorrelate(int start, int length, bool draw, bool keep, double ppm, double windowAlign,
                      const RateChoice& rate, SymbolOutcome& outcome);

    // --- What the analysis holds -------------------------------------------------------------

    SymbolGeometry Geometry() const { return {m_symWidth, m_ceWidth, m_symRepeat, m_ioffset, m_irepeat}; }
    int ChannelCount() const { return m_channelCount; }
    // Null until the cyclic extension is set.
    CeCorrelator* Correlator() const { return m_correlator.get(); }
    ChannelSpan Source() const { return m_source; }
    double CentreFrequency() const { return m_centreFrequency; }
    // The delayed copy, and the rotation the pair stands rotated by.
    const SampleChannel* Delayed(int channel) const { return m_delayed[static_cast<size_t>(channel)].get(); }
    double AppliedRotation() const { return m_appliedRotate; }
    // What channel `channel` is multiplied with: its delayed copy, for a pair that pair
    // turned by the rotation (as it is read; as it is for a rotation of 0). No channel until
    // the copies are made (Derotate).
    const PartnerChannel& Partner(int channel) const;

private:
    // The share stretch by stretch (SymbolResults::m_overTime) from each channel's window sums,
    // the fold having started at sample `start` and walked `step` bins a sample.
    std::vector<StretchFigures> OverTime(int start, double step, std::span<const PlateauWindowSums> windows) const;
    int CorrelationStart() const;    // first sample whose partner lies inside the copies
    int UsableLength() const;        // samples of channel 0 from CorrelationStart on
    double SampleRate() const;       // of the first analysed channel; 0 without one
    bool HasSource() const;          // every analysed channel is there
    bool HasCopies() const;          // geometry set and the copies the correlator reads made
    // The alignment (bins) that goes with the rate in use: the refined one with the
    // refined rate.
    double RealignOf(const RateChoice& rate) const { return rate.m_refined ? m_realignRefined : m_realign; }
    void TakeOffLevel(double* fold, const double* counts) const;
    // `count` stretches of `length` samples from the correlation start, folded at `step` from
    // position `first` on, both channels together; for an I/Q pair, the complex correlation
    // turned by its plateau's phase (figures.m_plateauPhase).
    SegmentFolds FoldStretches(int count, int length, double step, double first, SymbolResults& figures);

    std::unique_ptr<CeCorrelator> m_correlator;     // null until the cyclic extension is set
    int m_channelCount = 0;                         // channels analysed, at most 2
    double m_symWidth = 0.0;                        // samples per DMT symbol (nominal)
    double m_ceWidth = 0.0;                         // samples of cyclic extension
    double m_symRepeat = 0.0;                       // samples per extended symbol
    int m_ioffset = 0;                              // samples from a sample to its partner in the delayed copy
    unsigned int m_irepeat = 0;                     // m_symRepeat rounded: correlator bins
    // Per analysed channel, advanced by 31 samples plus the fractional part of a symbol.
    std::array<std::unique_ptr<SampleChannel>, MAX_ANALYSED_CHANNELS> m_delayed;
    // The delayed copies, for a pair read as one I/Q signal rotated by -m_appliedRotate.
    std::array<PartnerChannel, MAX_ANALYSED_CHANNELS> m_partners;
    bool m_rotationMade = false;                    // the partners stand rotated by m_appliedRotate
    ChannelSpan m_source;                           // not owned: the suppressed or the original channels
    double m_realign = 0.0;                         // bins moving the correlation peak to mid-symbol
    double m_realignRefined = 0.0;                  // bins: the same for the refined rate error
    double m_centreFrequency = 0.0;                 // tuned centre frequency, Hz (0 when unknown)
    double m_appliedRotate = 0.0;                   // the rotation the partners are turned by, radians
    // Per-product xDSL power (summed over the analysed channels) at which the detection
    // significance would reach its threshold; 0 where detection could not judge.
    double m_detectablePower = 0.0;
};

// What the share's uncertainty is measured from, per analysed channel: the plateau's window
// (the one the share is read from) summed over the whole fold and over each stretch of it.
struct PlateauWindowSums {
    double peak = 0.0;                 // the channel's rms at the plateau, sample units
    double whole = 0.0;                // the window's sum over the fold
    int symbols = 0;                   // folded in it
    std::vector<double> stretches;     // the window's sum over each stretch's fold
    std::vector<int> stretchSymbols;   // folded in each stretch
    // Per stretch: the standard deviation of the window's sum at the places of the stretch's
    // fold away from the plateau (its fluctuation); empty when the fold is too short for it.
    std::vector<double> stretchSpread;
    // The window each half of the stretches (alternate ones) reads where the other half's
    // own largest window lies, the two added: what the plateau gives without the noise that
    // chose the window.
    double crossChecked = 0.0;
    double level = 0.0;                // per bin: the fold's mean away from the plateau
    int width = 0;                     // bins in the window
};

// Turns the plateau rms and the total rms (each summed over the analysed channels) into
// the xDSL share: prints the share, ratio and dB lines and fills the noise figures of results.
// A total that is not positive is reported as not measurable. A share above 100 %, or (with
// `windows`) a fold of fewer than MIN_FOLD_SYMBOLS symbols, is kept but judged no measurement,
// and `windows` give its uncertainty; either says so on a line of its own after the others.
void ReportNoiseFigures(double peak, double all, SymbolResults& results,
                        std::span<const PlateauWindowSums> windows = {});

// One alignment (bins) from the two channels' alignments: their mean, or, when they lie on
// either side of the fold's wrap, the mean taken the short way round.
double CombineAlignments(double first, double second, double symRepeat);
