// How much xDSL a recording could have shown: the detection significance of a plateau is
// its match against the folds in units of the folds' own fluctuation, so it grows in
// proportion to the plateau's height, and the fluctuation the folds show says the height at
// which the match would reach the threshold.
#pragma once

#include "symbol/PlateauDrift.h"

// The height of a plateau of `plateauWidth` bins (a fold's value per bin, in each stretch
// alike) whose match against `folds` would come out at `threshold` standard deviations on
// average, weighed as the detection weighs it: each harmonic by the fluctuation it shows from
// stretch to stretch, harmonics that stand far out of their neighbours left out. Noise moves
// the match either way by one standard deviation, so such a plateau is found about half the
// time. 0 when the folds cannot tell (too few stretches or bins, no fluctuation at all).
double DetectablePlateauHeight(const SegmentFolds& folds, double plateauWidth, double threshold);
