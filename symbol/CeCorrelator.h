// State of the cyclic-extension correlator: products of a sample with its partner one
// symbol later, folded modulo the extended-symbol length, plus the row store that lets many
// trial sample rates be folded from one pass over the recording.
//
// Positions are in bins (one bin per sample of an extended symbol at the nominal rate).
// A channel pair (a, b) is read as a[n] * b[n + offset]: b is the delayed copy (for an I/Q
// pair turned as it is read, see PartnerChannel), so that product pairs a sample with the
// sample one symbol later. Products are formed
// in single precision and summed in double precision; for 16-bit samples every such sum is
// an integer held exactly, so the fold does not depend on the order of the additions.
#pragma once

#include "symbol/PartnerChannel.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class SampleChannel;

class CeCorrelator {
public:
    // Bins the fold is sized for at most: an extended symbol of a million samples needs a
    // subcarrier spacing below 1/240000 of the sample rate, which no DMT service uses.
    static constexpr unsigned int MAX_BINS = 1u << 20;

    // A correlator of `bins` bins (1 .. MAX_BINS) with a cleared fold and no row store, or
    // null after a console line when the count is out of range or memory cannot be had.
    static std::unique_ptr<CeCorrelator> Create(unsigned int bins);

    // One pass over a[start ..] (at most `length` samples, and never so far that a complete
    // symbol would read past a or b), `step` bins per sample, each extended symbol's products
    // added into the current row; a row holds m_rowSymbols symbols. Replaces the row store.
    // With less than one extended symbol in range there are no rows (m_rowSymbols 0). The
    // rows are filled on the worker threads, each row by one of them.
    // False, after a console line, when the row store cannot be had.
    bool Accumulate(const SampleChannel& a, const PartnerChannel& b, int start, int length, int offset, double step);

    // Folds the stored rows as if the true bin step were trialStep: row r is read from bin
    // 0.5 + r * drift on, drift = (m_step - trialStep) * m_bins * m_rowSymbols, wrapping.
    void FoldRows(double trialStep);
    // The same fold into `fold` (m_bins doubles) instead of m_fold, leaving the correlator
    // as it is, so that several trial steps can be folded at once; returns the symbols
    // folded.
    int FoldRowsInto(double trialStep, double* fold) const;

    // Folds a[start ..] directly into m_fold from `position` (bins; reduced into the fold
    // first) and returns the position after the last symbol. Every wrap of the position
    // counts as one symbol, the first (partial) one included. countOnly folds 1 for every
    // sample instead of its product: how many products each bin of that fold holds. Long
    // folds are shared out over the worker threads; the sums are exact, so the fold is the
    // same with any number of them.
    double FoldOnce(const SampleChannel& a, const PartnerChannel& b, int start, int length, int offset,
                    double position, double step, bool countOnly = false);
    // The same fold into `fold` (m_bins doubles) instead of m_fold, its symbols into `folded`,
    // leaving the correlator as it is: folds of several stretches may be made at once.
    double FoldInto(const SampleChannel& a, const PartnerChannel& b, int start, int length, int offset,
                    double position, double step, double* fold, int& folded, bool countOnly = false) const;

    // FoldOnce, the walk's symbols also shared out in order among up to `parts` folds of
    // their own (stretches of the recording one after another), m_bins doubles each in
    // partFolds and their symbols in partSymbols; m_fold and m_symbols come out as FoldOnce
    // makes them, the sum of the parts. Returns the parts made: fewer with fewer symbols,
    // none when nothing was folded or when the parts' sums would not be exact (a fold too
    // long: FoldOnce alone then runs).
    int FoldOnceInParts(const SampleChannel& a, const PartnerChannel& b, int start, int length, int offset,
                        double position, double step, int parts, std::vector<double>& partFolds,
                        std::vector<int>& partSymbols);

    // One product of FoldEachInto: a * b (b read `offset` samples on) into `fold`, m_bins
    // doubles.
    struct ProductFold {
        const SampleChannel* a;
        const PartnerChannel* b;
        double* fold;
    };
    // FoldInto for several products in one walk over the samples, the range set by (a, b)
    // as there: each product's fold, and `counts` when not null (the countOnly fold), is
    // what FoldInto would make of it alone. Nothing is folded when a product's channels are
    // shorter than a and b.
    double FoldEachInto(const SampleChannel& a, const PartnerChannel& b, std::span<const ProductFold> products,
                        double* counts, int start, int length, int offset, double position, double step,
                        int& folded) const;

    // The window of `width` bins with the largest |sum| (the earliest on a tie; it wraps
    // around the fold, more than once when width > m_bins). centre = its middle in bins.
    // Returns the rms amplitude of the repeating part, sqrt(|sum| / width / m_symbols), in
    // sample units; 0 with centre 0 when width < 1 or nothing was folded.
    double FindPeak(int width, double& centre) const;
    // The same for a fold of m_bins values that holds `symbols` symbols.
    double PeakOf(const double* fold, int symbols, int width, double& centre) const;

    unsigned int m_bins = 0;                    // bins in use (the analysis' m_irepeat)
    std::unique_ptr<double[]> m_fold;           // m_bins folded values
    int m_symbols = 0;                          // extended symbols summed by the last fold
    int m_rowSymbols = 0;                       // extended symbols per row of the store
    int64_t m_rowCapacity = 0;                  // doubles in m_rowData
    double m_step = 0.0;                        // bins per input sample when the store was filled
    int m_rows = 0;                             // complete rows in m_rowData
    std::unique_ptr<double[]> m_rowData;        // consecutive rows of m_bins doubles
};
