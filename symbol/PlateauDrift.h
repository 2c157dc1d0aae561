// The cyclic-extension plateau followed through successive stretches of a recording: how
// far it drifts (a rate error finer than any sweep step, with its standard error) and how
// far it stands out of the folds' own fluctuation (whether there is a DMT signal at all).
//
// Every stretch is folded at the same trial bin step from positions that continue one
// another, so a plateau that drifts by d bins per sample in the fold means the true bin
// step is the trial step minus d.
//
// Each fold is read as its harmonics around the fold. A plateau of the cyclic extension's
// width, placed at c + d * t in a stretch whose middle is t samples from the middle of all,
// is matched against every stretch at once, each harmonic weighted by the inverse of the
// fluctuation it shows from stretch to stretch (measured, so that bins whose products are
// correlated count as what they are). The match in units of its own noise, z(c, d), is the
// detection statistic at its largest; exp(z^2 / 2) is the likelihood of (c, d) with the
// plateau's height left free, and the drift's estimate and standard error are the mean and
// spread of that likelihood over d (the place c profiled out), so a weak plateau whose
// likelihood has several hills reports the spread of all of them.
#pragma once

#include <optional>
#include <vector>

struct SegmentFolds {
    unsigned int m_bins = 0;      // bins per fold
    int m_count = 0;              // stretches folded
    std::vector<double> m_folds;  // m_count folds of m_bins values, one after another
    std::vector<double> m_middles; // per stretch: its middle sample, relative to the middle of them all
    // Per stretch (or none): how far, in bins, its products lie on average past the middle
    // of the bins that hold them. A fold puts each product in the whole bin its place falls
    // in; at a bin step close to a whole number the place's fraction creeps so slowly that
    // a stretch's products sit off the middle of their bins by up to half a bin, differently
    // from stretch to stretch, which would read as drift.
    std::vector<double> m_offsets;

    const double* Fold(int k) const { return m_folds.data() + static_cast<size_t>(k) * m_bins; }
};

struct PlateauFit {
    double m_drift = 0.0;        // bins per sample the plateau moves through the fold
    double m_error = 0.0;        // one standard error of m_drift
    double m_significance = 0.0; // z of the best match: plateau over the fluctuation, standard deviations
    // bins: the plateau's middle at the middle sample, in [0, m_bins), counted as the
    // correlator counts a window's middle (bin j's own place is j)
    double m_centre = 0.0;
    // False when the likeliest drift lies at the end of the search: the rate is then
    // further off than the search reaches, and m_drift and m_error say nothing.
    bool m_driftFound = false;
};

// Log of the likelihood of one drift, the place integrated out about the best match there
// (Laplace): exp(z^2 / 2) times the width sqrt(2 pi / (z curvature)) of its hill, curvature
// being -d2z/dc2 in bins. The place has only the fold's `bins` to lie in, so no hill counts
// wider than the fold: a flat match, or a best place whose z is not positive (a drift where
// nothing fits), weighs as the whole fold at that z, never more.
double PlaceLogLikelihood(double z, double curvature, unsigned int bins);

// The phase (radians) of the cyclic-extension correlation: the folds hold its in-phase
// part, `quadrature` its quadrature part (the same stretches and bins). The stretches are
// summed and the window of `plateauWidth` bins (at least one, wrapping around the fold)
// whose complex sum is the largest gives the phase. An LO that sits off the subcarrier
// grid turns the correlation by a phase the recording does not tell; folds turned back by
// it keep the whole plateau in their in-phase part. 0 for folds that do not match.
double PlateauPhase(const SegmentFolds& inPhase, const SegmentFolds& quadrature, double plateauWidth);
// cos(phase) * inPhase + sin(phase) * quadrature, fold by fold: every stretch turned alike,
// so that the stretches keep their noise's independence (the in-phase folds as they are
// when the two do not match). Folds of noise alone turned by their own PlateauPhase show a
// best match about a third of a standard deviation higher than their in-phase part alone.
SegmentFolds TurnedFolds(const SegmentFolds& inPhase, const SegmentFolds& quadrature, double phase);

// Finds the plateau of `plateauWidth` bins (the cyclic extension) anywhere in the folds,
// drifting by leastDrift .. mostDrift bins per sample. Empty when there are too few
// stretches (fewer than 4), too few bins, a width that is not positive, no drift range, or
// folds without any fluctuation.
std::optional<PlateauFit> FitPlateau(const SegmentFolds& folds, double plateauWidth, double leastDrift,
                                     double mostDrift);
