// Small synthetic xDSL recordings for the symbol-analysis tests: white noise cut into
// extended symbols whose last cyclic-extension's worth of samples repeats the samples one
// symbol width earlier (the property the analysis measures), plus independent other noise.
// The sample-rate error follows the generator's rule: the subcarrier spacing is scaled by
// 1 + ppm / 1e6, so every extended symbol is that much shorter in samples.
#pragma once

#include "samples/SampleChannel.h"

#include <array>
#include <cstdint>
#include <memory>

struct DmtRecipe {
    int32_t samples = 1000000;    // per channel
    double sampleRate = 2000000.0;
    double spacing = 4312.5;      // Hz, nominal subcarrier spacing
    int cyclicExtension = 5;      // 64ths of the symbol
    double ppm = 0.0;             // the recorder's sample-rate error
    int xdslAmplitude = 4000;     // uniform noise in [-a, a]
    int otherAmplitude = 0;       // independent noise in [-a, a] added on top
    // Tuned centre frequency in Hz: turns the I/Q pair as a receiver tuned there would see
    // a signal whose tones sit on multiples of the spacing.
    double centreFrequency = 0.0;
    // -1 repeats each cyclic extension negated: a plateau that correlates negatively.
    int extensionSign = 1;
    unsigned seed = 1;
};

using Channels = std::array<std::unique_ptr<SampleChannel>, MAX_CHANNELS>;

// Two channels of spec.samples samples at spec.sampleRate.
Channels MakeDmtRecording(const DmtRecipe& spec);

// Samples per DMT symbol the analysis assumes for this recording (rate / nominal spacing).
double NominalSymbolWidth(const DmtRecipe& spec);
