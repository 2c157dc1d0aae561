// The FFT of a recording's amplitude spectrum: DMT tones a fixed distance apart make the
// spectrum ripple with that period, which shows here as a peak (VDSL2: 231.88 tones per
// MHz, or 4312.5 Hz on the reciprocal axis).
#pragma once

class ChannelSpectra;
class Graph;

// Fills a fresh graph. reciprocal: x in Hz per tone from maxHzPerTone down, else x in
// tones per MHz up to maxTonesPerMHz. y in dB relative to the largest magnitude, at most 0;
// magnitudes of 0 (and every point of an all-zero spectrum) are drawn at FFT_OF_FFT_FLOOR_DB.
void BuildFftOfFftGraph(Graph& graph, bool reciprocal, double maxTonesPerMHz, const ChannelSpectra& spectra,
                        double maxHzPerTone);

// Far below the single-precision noise of the transform (about -140 dB), so measured points
// are never clipped by it.
constexpr double FFT_OF_FFT_FLOOR_DB = -200.0;
