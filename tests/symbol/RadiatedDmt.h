// Test recordings made the way a radio near a VDSL2 line would make them, independently of
// the program's own generator: DMT symbols of QAM-modulated tones at k * 4312.5 Hz (in part
// of the band only) with true cyclic extensions, synthesised at the transmitter's own rate
// (512 samples per symbol), then resampled to the recorder's clock with a windowed-sinc
// fractional-delay interpolator, which is where the clock error enters. Complex white
// noise and CW carriers are added at the recorder. Controls leave the DMT out or replace
// everything with an audio-like signal.
#pragma once

#include "samples/SampleChannel.h"
#include "symbol/SymbolOutcome.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

enum class RecordingKind { Dmt, NoiseOnly, AudioLike };

constexpr double DMT_TONE_SPACING = 4312.5; // Hz at the transmitter

// Tones in use: one downstream-like group above the centre and one below, leaving the rest
// of the band to noise and carriers. k counts tone spacings from the centre, negative below.
bool ToneInUse(int k);

struct RadiatedSpec {
    RecordingKind kind = RecordingKind::Dmt;
    double sampleRate = 2000000.0; // the recorder's nominal rate, Hz
    double seconds = 1.0;
    // Recorder clock error: one DMT symbol spans (nominal samples) / (1 + ppm / 1e6) samples.
    double ppm = 0.0;
    double xdslToOtherDb = 0.0;    // DMT power over noise + carrier power
    std::vector<double> carriersHz; // CW offsets from the centre, each at a quarter of the other power
    unsigned seed = 1;
    // Where the recorder's LO sits off the transmitter's subcarrier grid: everything
    // recorded is shifted by this much.
    double tuningOffsetHz = 0.0;
    // Tones in use as runs [first, last] of k (as ToneInUse counts them); empty: ToneInUse.
    std::vector<std::pair<int, int>> toneRuns = {};
    // Other than 0: the noise drawn from a generator of its own with this seed, so that one
    // DMT can be recorded under many draws of noise; 0: drawn on after the DMT from `seed`.
    unsigned noiseSeed = 0;
};

// Whether the recording's DMT uses tone k.
bool SpecUsesTone(const RadiatedSpec& spec, int k);

using RadiatedChannels = std::array<std::unique_ptr<SampleChannel>, MAX_CHANNELS>;

// I and Q at spec.sampleRate, rms of the sum about 3000.
RadiatedChannels MakeRadiatedRecording(const RadiatedSpec& spec);

// The symbol analysis of a radiated recording as the program runs it by default (cyclic
// extension 5/64, a sweep of +-25 ppm, no centre frequency), its console kept quiet;
// useRefined = false runs the sweep path (the sweep's rate, the centre's rotation).
SymbolOutcome AnalyseRadiated(const RadiatedSpec& spec, bool useRefined = true);
