// The synthetic recording behind File > New: white noise cut into extended symbols whose
// cyclic extensions repeat, plus independent other noise. The repetition is exactly what
// the symbol analysis looks for, so a generated recording exercises the rate-error sweep,
// the alignment and the xDSL share without a radio.
#pragma once

#include <memory>
#include <span>

class SampleChannel;

// The peak signal shared out between the synthetic xDSL signal, the other noise and the CW
// carriers (16-bit units); the three add up to the peak signal.
struct GeneratorPeaks {
    double m_vdslPeak = 0.0;
    double m_otherPeak = 0.0;
    double m_cwPeak = 0.0;
};

// vdslDbAbove and cwDbAbove in dB relative to the other noise; 0 dB and 0 dB give thirds.
GeneratorPeaks SplitPeakSignal(double peakSignal, double vdslDbAbove, double cwDbAbove);

// Fills channels[0 .. channelCount) with new channels of sampleCount samples at sampleRate
// (Hz); when the cyclic extension is under 3 samples the signal is made at a doubled rate
// (repeatedly) and halved back, which leaves 17 samples fewer, halved, per doubling.
// spacing: subcarrier spacing in Hz, already scaled by the simulated rate error.
// cyclicExtension: 64ths of the symbol. vdslPeak, otherPeak: 16-bit units.
// The noise comes from a fixed generator seeded anew on every call, so the same arguments
// always give the same samples. Additions wrap around at 16 bits.
// A sampleCount of 0 or less gives empty channels. Returns false, with a console line and
// the channels left null, when the rate, spacing or extension is not a positive finite
// number or memory cannot be had.
bool GenerateVdsl(int sampleCount, std::span<std::unique_ptr<SampleChannel>> channels, double sampleRate,
                  int channelCount, double spacing, double cyclicExtension, double vdslPeak, double otherPeak);
