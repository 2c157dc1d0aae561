// The units a spectrum's levels are shown in, and what turns the averaged amplitudes of a
// ChannelSpectra into each of them.
//
// 0 dBFS is the power of a full-scale sine of the stored sample format: a real sine of peak
// amplitude FS in a one-channel recording, a complex exponential of magnitude FS (I and Q
// both full-scale sines, 90 degrees apart) in an I/Q recording. FS is the largest value
// the format holds: 32767 for 16-bit samples, 127 for 8-bit, 8388607 for 24-bit,
// 2147483647 for 32-bit and 1.0 for floats. So a full-scale tone reads 0 dBFS either way;
// a full-scale real sine in the I channel alone, Q silent, is two tones of -6.02 dBFS.
// dBFS/Hz is the power density on the same reference (one-sided for real recordings): the
// power of a bin divided by the window's equivalent noise bandwidth, so that noise reads the
// same whatever the FFT length and window.
#pragma once

#include <optional>
#include <string_view>

enum class LevelUnit { Relative, Dbfs, DbfsPerHz, Calibrated };

// What the absolute units need of a spectrum: the recording's full scale in the units of
// its samples (0: not known, and no absolute unit can be had) and the transform's window.
struct LevelBasis {
    double fullScale = 0.0;
    double windowSum = 0.0;      // sum of the window's values
    double windowPowerSum = 0.0; // sum of their squares
    double sampleRate = 0.0;     // Hz
    int fftLength = 0;
    bool real = true;            // one real channel: one-sided spectrum
};

// The name the command line takes ("relative", "dbfs", "dbfs-hz", "calibrated") and the
// unit as axes, legends and files print it ("dB", "dBFS", "dBFS/Hz", "dB/Hz calibrated").
const char* LevelUnitOption(LevelUnit unit);
const char* LevelUnitSymbol(LevelUnit unit);
// The option name back to the unit; nothing for any other text.
std::optional<LevelUnit> LevelUnitOfOption(std::string_view option);

// The factor that turns one averaged amplitude of the spectrum into the linear amplitude
// whose 20 log10 is the level in `unit` (dBFS for Dbfs, dBFS/Hz for DbfsPerHz and
// Calibrated, before any calibration curve). Nothing for Relative, and where the basis
// cannot give an absolute level (unknown full scale, no window, no sample rate).
std::optional<double> AbsoluteLevelFactor(const LevelBasis& basis, LevelUnit unit);
