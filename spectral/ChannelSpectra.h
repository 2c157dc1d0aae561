// The averaged amplitude spectrum of one recording: Hann-windowed FFT segments overlapping
// by half, their power summed per bin and turned into an RMS amplitude in raw 16-bit units.
// Two channels are one I/Q signal (the whole band around the centre frequency), one channel
// is real (the positive half). It also carries what later stages attach: the stored segment
// transforms and the notch figures of narrowband suppression, the calibration curves used
// when it is drawn and, in a comparison, the second recording's spectrum.
#pragma once

#include "samples/SampleChannel.h"
#include "spectral/LevelUnit.h"

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string>

class CalibrationTable;

class ChannelSpectra {
public:
    // Builds the spectrum from the first channel (and the second, for channelCount >= 2).
    // fftLength is the wanted power of two; a recording too short for it gets a shorter one
    // (never below 2), and then notchMask is ignored. notchMask: null, or fftLength floats
    // in transform order (1 keep, 0 notched), borrowed for the call. The calibration tables
    // are borrowed and may be null; responseCalibration is applied to every bin as a gain,
    // its dB held within +-100. With storeFrames the segment transforms stay available to
    // SuppressNarrowband, which remakes them from the channels: these must then stay as
    // they are until it has run. Segments are transformed on the worker threads and their
    // powers added up in segment order, so the spectrum does not depend on the thread count.
    ChannelSpectra(ChannelSpan channels, int channelCount, int fftLength, double centreFrequency, bool storeFrames,
                   CalibrationTable* hereCalibration, const float* notchMask, CalibrationTable* responseCalibration);

    // The comparison copy: source's spectrum and figures, plus there's spectrum (there may
    // be null) placed on source's frequency axis.
    ChannelSpectra(const ChannelSpectra& source, CalibrationTable* hereCalibration, const ChannelSpectra* there,
                   CalibrationTable* thereCalibration);

    ChannelSpectra(const ChannelSpectra&) = delete;
    ChannelSpectra& operator=(const ChannelSpectra&) = delete;
    ~ChannelSpectra();

    // Where bins lie: the absolute frequency (Hz) of a (fractional) bin index and back. An
    // I/Q spectrum is in display order about the centre frequency, a real one runs from the
    // centre frequency up.
    double FrequencyOfBin(double bin) const;
    double BinOfFrequency(double frequency) const;

    // Power gains for count points that each gather a neighbourhood of bins, raising those
    // whose neighbourhood lost bins to the notch mask. All ones without a display mask or
    // when count >= m_fftLength. A point whose neighbourhood is (almost) entirely notched,
    // masked energy <= 0.5, has nothing left to raise and keeps the gain 1. Null only when
    // the memory cannot be had.
    std::unique_ptr<float[]> NotchCompensation(int count) const;

    // Marks every bin standing more than notchLevelDb above the local noise floor: fills
    // m_noiseFloor, m_notchMask (transform order), m_notchThreshold and m_notchedPercent.
    // Returns the number of bins notched. Needs an I/Q spectrum of m_fftLength bins.
    int EstimateClipping(double notchLevelDb);

    // The transform of segment `segment` (< m_storedCount / m_fftLength) as the spectrum
    // took it: windowed, with the response gains, into 2 m_fftLength floats. Only while the
    // segment transforms are kept (m_storedCount > 0).
    void SegmentTransform(size_t segment, float* buffer) const;

    // Rebuilds the recording from the kept segment transforms with the notched bins
    // removed, scaled so its largest sample is `peak` (unscaled when peak is 0), into
    // out[0] (I) and out[1] (Q) for the first `count` of them; the caller owns them. *mask
    // receives the notch mask used (borrowed), or null. Consumes the kept frames; with no
    // complete frame kept (or no memory for the rebuild) the outputs stay as they were.
    // Returns the gain from the recording's samples to the rebuilt ones (1 when nothing
    // was rebuilt), which carries the full scale over to them.
    double SuppressNarrowband(std::span<std::unique_ptr<SampleChannel>> out, int count, int16_t peak,
                            const float** mask);

    double m_sampleRate = 0.0;      // Hz, of the first channel
    double m_centreFrequency = 0.0; // Hz, the tuned frequency
    // Hz per x unit of the spectrum graph (1000 or 1000000), chosen by the spectrum graph
    // builder before anything reads it; 1 (Hz) until then.
    double m_displayUnit = 1.0;
    int m_channelCount = 1;         // 1 real, 2 I/Q (first channel real part)
    int m_sampleCount = 0;          // samples per channel
    int m_fftLength = 0;            // transform length in use, a power of two, >= 2
    int m_binCount = 0;             // bins of m_spectrum: m_fftLength (I/Q) or m_fftLength/2
    int m_hop = 0;                  // samples between segment starts, m_fftLength/2
    // One transform (m_fftLength complex points); after construction the last segment's.
    std::unique_ptr<float[]> m_fftBuffer;
    // m_fftLength values, 1 keep, 0 notched, transform order; set by the clipping estimate.
    std::unique_ptr<float[]> m_notchMask;
    // The notch mask given at construction, display order, m_fftLength values.
    std::unique_ptr<float[]> m_displayMask;
    // Noise floor per bin, display order, m_fftLength values; set by the clipping estimate.
    std::unique_ptr<double[]> m_noiseFloor;
    double m_notchThreshold = 0.0;  // linear factor on the noise floor marking a carrier
    double m_notchedPercent = 0.0;  // % of bins notched
    // Complex values of the segment transforms kept for narrowband suppression (segments x
    // m_fftLength); 0 when none are kept or once consumed. They are kept as the channels
    // they come from, m_frameChannels, and remade on demand: a store of every transform
    // would take four times the recording's memory.
    size_t m_storedCount = 0;
    std::array<const SampleChannel*, 2> m_frameChannels{}; // borrowed: first and second (or null)
    CalibrationTable* m_hereCalibration = nullptr;  // borrowed: dB added when drawn
    CalibrationTable* m_thereCalibration = nullptr; // borrowed: the second recording's, compare only
    // m_binCount RMS amplitudes in sample units; display order for I/Q (centre at
    // m_fftLength/2), from the centre frequency up for one channel.
    std::unique_ptr<float[]> m_spectrum;
    // Comparisons: the second recording's spectrum on this one's bins (the second's nearest
    // bin at each bin's absolute frequency), first m_binCount values. It holds at least
    // m_fftLength values so that overlays of m_fftLength values stay inside it. Only the
    // bins from m_thereFirstBin on, m_thereBins of them, lie in the second recording's band
    // (the rest is 0 and not drawn); no bins at all when the two bands do not overlap.
    std::unique_ptr<float[]> m_thereSpectrum;
    int m_thereFirstBin = 0;
    int m_thereBins = 0;
    // What turns m_spectrum into absolute levels: the window and band are set here; the
    // full scale (in the units of the channels given) by whoever knows the recording's
    // sample format, and left 0 where none does. m_thereLevel: the second recording's, for
    // m_thereSpectrum.
    LevelBasis m_level;
    LevelBasis m_thereLevel;
    // Comparisons: the names of the recordings compared, which the legends carry after
    // the legends' own names; empty when not known and outside comparisons.
    std::string m_hereName;
    std::string m_thereName;

private:
    void PlaceThereSpectrum(const ChannelSpectra& there);
    void Build(const SampleChannel* first, const SampleChannel* second, int fftLength, const float* notchMask,
               bool storeFrames, CalibrationTable* responseCalibration);
    void FitLength(int fftLength, const float*& notchMask);
    void Accumulate(size_t segments);
    std::unique_ptr<float[]> ResponseGains(CalibrationTable& responseCalibration) const;
    // The m_fftLength samples from `start` on as windowed complex points: I and Q, or I and 0.
    void FillSegment(size_t start, float* buffer) const;
    // Segment `frame` remade, notched and conjugated, then transformed: the inverse transform
    // times m_fftLength, conjugated.
    void InverseSegment(size_t frame, float* buffer) const;
    // Overlap-adds the blocks [first, end) of hop samples into the I and Q planes re and im
    // from `frames` inverse transforms; largest receives the largest magnitude written.
    // False when its working memory cannot be had.
    bool RebuildBlocks(size_t first, size_t end, size_t frames, float* re, float* im, float& largest) const;

    std::unique_ptr<float[]> m_window; // the segments' Hann window, m_fftLength values
    std::unique_ptr<float[]> m_gains;  // the response gains per transform bin, or null
};
