// The spectrum view of a recording: its averaged spectrum in calibrated dB over the band
// the view selects, the VDSL2 band plan, the line spectra of the symbol analysis, the
// second recording or the noise floor, the calibration curve and a title that states the
// resolution.
#pragma once

class ChannelSpectra;
class CviewParams;
class Graph;

// Fills a fresh graph. trimmed is the recording's length before truncation, 0 when it was
// not truncated. Sets spectra.m_displayUnit, which the traces and the mouse handling read.
void BuildSpectrumGraph(ChannelSpectra& spectra, Graph& graph, const CviewParams& view, int trimmed);

// Where the main trace puts a bin without power (and every bin of an all-zero spectrum),
// in dB relative to the peak: far below what 16-bit samples can show.
constexpr double SPECTRUM_FLOOR_DB = -200.0;
