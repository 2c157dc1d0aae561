// One trace of a spectrum graph from values laid across a ChannelSpectra's band.
#pragma once

#include <string>

class CalibrationTable;
class ChannelSpectra;
class Graph;

// Adds count values laid evenly across the sample rate and centred on the centre
// frequency as a trace of dB (20 log10(value * scale), plus calibration when given, at
// least floor) over x in spectra.m_displayUnit, keeping x within [low, high]. With
// showCalibrationPoints the points carry alternate-pen flags that change at every
// calibration point. Returns the number of points; adds nothing when none is in range.
// A value of 0 is drawn at the floor; a point that would still not be finite is left out.
int AddSpectrumTrace(const ChannelSpectra& spectra, Graph& graph, int count, const double* values,
                     const std::string& name, CalibrationTable* calibration, bool showCalibrationPoints, double scale,
                     double low, double high, double floor);
