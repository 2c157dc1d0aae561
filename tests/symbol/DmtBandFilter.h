// The best a band-limited fold could start from: a radiated-DMT recording cut down, before
// any analysis, to the frequencies of the tones in use (RadiatedDmt's ToneInUse), known
// rather than estimated from the data. The survey uses it to bound what folding a
// band-filtered copy could gain over folding the whole band.
#pragma once

#include "RadiatedDmt.h"

#include <cstdint>

struct BandFilterOutcome {
    // False when the recording is silent or no tone kept lies inside its band: then it is
    // left as it was.
    bool filtered = false;
    double keptPower = 1.0; // after the mask over before, over the recording's own samples
    int64_t clipped = 0;    // I and Q values held at +-32767 after rescaling
};

// Channels 0 (I) and 1 (Q) as one complex recording: one transform over the whole of it,
// zero-padded to a power of two; every bin within half a tone spacing of a tone in use is
// kept and the rest zeroed, so the DMT passes untouched while the noise and carriers outside
// its tones go. The inverse is scaled back to the rms the recording had and rounded to 16
// bits. Tones sit at their nominal frequencies: a clock error of 20 ppm moves the highest
// by under 16 Hz of the 2156 Hz margin.
// marginTones mimics a band estimate that misses the edges: positive keeps that many tones
// more beyond each edge of the tones in use (noise only), negative that many fewer inside
// each edge (DMT lost).
BandFilterOutcome KeepTonesInUse(RadiatedChannels& channels, int marginTones = 0);

// Whether the mask of KeepTonesInUse keeps tone k (tone spacings from the centre).
bool ToneKept(int k, int marginTones);
