// The windowed cross-spectrum of every extended symbol's cyclic extension with the window
// one symbol width later: the part of the signal that repeats after one symbol adds up
// coherently, the rest averages away.
#pragma once

#include "samples/SampleChannel.h"

#include <memory>

struct CrossSpectrum {
    int m_points = 0;                          // N, a power of two
    // Display order (zero frequency at N / 2), with the fractional symbol offset and the
    // rotation removed; values rounded to single precision. Sums over m_sets sets.
    std::unique_ptr<double[]> m_real;
    std::unique_ptr<double[]> m_imaginary;
    // The sets' squared magnitudes summed, display order: what the sums' scatter is read from.
    std::unique_ptr<double[]> m_power;
    int m_sets = 0;                            // extended symbols summed
};

// channels: the analysed channels (channel 0 is I, channel 1, when there, Q; a single
// channel is taken with Q = 0). Reads at most `length` samples; the first window is centred
// on the cyclic extension one symRepeat after `position` (samples). window: cyclic-extension
// window in samples (rounded up to even, at least 2). rotate: radians per symbol. An
// extended symbol (symRepeat) shorter than one sample sums no set.
// False, after a console line, when memory cannot be had.
bool CeCrossSpectrum(ChannelSpan channels, int length, double position, int window, double symRepeat,
                     double symWidth, double rotate, CrossSpectrum& out);
