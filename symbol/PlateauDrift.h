// The cyclic-extension plateau followed through successive stretches of a recording: how
// far it drifts (a rate error finer than any sweep step, with its standard error) and how
// far it stands out of the fold's own fluctuation (whether there is a DMT signal at all).
//
// Every stretch is folded at the same trial bin step from positions that continue one
// another, so a plateau that drifts by d bins per sample in the fold means the true bin
// step is the trial step minus d.
#pragma once

#include <optional>
#include <vector>

struct SegmentFolds {
    unsigned int m_bins = 0;      // bins per fold
    int m_count = 0;              // stretches folded
    std::vector<double> m_folds;  // m_count folds of m_bins values, one after another
    std::vector<double> m_middles; // per stretch: its middle sample, relative to the middle of them all

    const double* Fold(int k) const { return m_folds.data() + static_cast<size_t>(k) * m_bins; }
};

struct DriftEstimate {
    double m_drift = 0.0;      // bins per sample the plateau moves through the fold
    double m_error = 0.0;      // one standard error of m_drift (jackknife over the stretches)
};

// Fits the plateau's drift: each stretch's fold is matched against a box of the plateau's
// width at the place the drift being tried puts it, fractional shifts read from the folds'
// harmonics, and the drift that matches best over all stretches wins. plateauWidth in bins
// (the cyclic extension); drifts up to maxDrift bins per sample either way are searched.
// Empty when there are too few stretches, too narrow a plateau, or no maximum inside the search.
std::optional<DriftEstimate> FitPlateauDrift(const SegmentFolds& folds, double plateauWidth, double maxDrift);

struct PlateauSignificance {
    double m_significance = 0.0; // plateau over the rest of the fold, in standard deviations
    double m_centre = 0.0;       // bins: the middle of the plateau window
};

// The stretches added with their plateaus lined up at `drift` (whole bins), the window of
// `width` bins with the largest |sum - width * level| (level: the mean away from the
// plateau), against the standard deviation such a window sum shows away from the
// plateau (from how the stretches' window sums scatter about their mean). Empty when the
// fold leaves too little room beside the plateau or shows no fluctuation at all.
std::optional<PlateauSignificance> MeasurePlateauSignificance(const SegmentFolds& folds, double drift, int width);
