// The spectrum view of a recording: its averaged spectrum in calibrated dB over the band
// the view selects, the VDSL2 band plan, the line spectra of the symbol analysis, the
// second recording or the noise floor, the calibration curve and a title that states the
// resolution.
#pragma once

#include "spectral/LevelUnit.h"
#include "symbol/DmtSpans.h"
#include "symbol/VdslBandPlan.h"

#include <span>

class ChannelSpectra;
class Graph;

// What the view asks of the spectrum graph.
struct SpectrumView {
    double m_averagingBandwidth = 0.0; // Hz summed into each point; one bin at least
    double m_spectrumWidth = 384.0;    // kHz
    double m_spectrumCentre = 0.0;     // MHz
    bool m_revealMasked = false;       // draw notched bins at their measured level
    bool m_showCalibration = false;    // draw the calibration curve in use
    bool m_useThere = false;           // that curve is the second recording's
    // Relative: dB below the highest point, calibrated. The absolute units read the
    // recording's own level (no calibration curve added, except in the calibrated unit);
    // where its full scale is not known, the relative scale is drawn and says so.
    LevelUnit m_levelUnit = LevelUnit::Relative;
};

// Line spectra to overlay, oldest first: amplitudes in sample units, all of one length,
// laid evenly across the sample rate about the centre frequency (zero frequency at index
// length / 2). Borrowed for the call.
using LineSpectra = std::span<const std::span<const double>>;

// Fills a fresh graph. trimmed is the recording's length before truncation, 0 when it was
// not truncated. xdslSpans: where the symbol analysis found the DMT, shaded beneath the
// traces. The band plan is drawn only where the frequencies are absolute (a known centre, or
// one real channel); otherwise a note says why it is not. Sets spectra.m_displayUnit, which
// the traces and the mouse handling read.
void BuildSpectrumGraph(ChannelSpectra& spectra, Graph& graph, const SpectrumView& view, LineSpectra lines,
                        int trimmed, std::span<const DmtSpan> xdslSpans = {});

// The unit a spectrum of these spectra is drawn in for the view's choice: the choice, or
// Relative where no absolute level can be had, or DbfsPerHz for Calibrated without a
// calibration curve to apply.
LevelUnit DrawnLevelUnit(const ChannelSpectra& spectra, LevelUnit wanted);

// The note a spectrum without a known centre frequency carries instead of the band plan.
constexpr const char* NO_BAND_PLAN_NOTE = "Centre frequency unknown: the VDSL2 band plan cannot be placed";
constexpr const char* NO_BAND_PLAN_SHORT_NOTE = "Centre unknown: no band plan";

// Where the main trace puts a bin without power (and every bin of an all-zero spectrum),
// in dB relative to the peak: far below what 16-bit samples can show.
constexpr double SPECTRUM_FLOOR_DB = -200.0;
