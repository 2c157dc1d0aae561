// Radiated-DMT recordings whose tones in use are known, and how far the spans the analysis
// finds in them lie from the truth: shared by the tests of the band measurement and its survey.
#pragma once

#include "RadiatedDmt.h"

#include "symbol/DmtSpans.h"

#include <ostream>
#include <string>
#include <utility>
#include <vector>

struct BandCase {
    const char* name;
    RecordingKind kind;
    std::vector<std::pair<int, int>> toneRuns; // empty: ToneInUse (two groups)
    std::vector<double> carriersHz;
};

// Test output names a case rather than dumping its bytes.
inline void PrintTo(const BandCase& c, std::ostream* out)
{
    *out << c.name;
}

// One span, two spans, a span with a gap in it, noise alone, noise with carriers.
std::vector<BandCase> BandCases();

// The spans the tones of a spec make: runs of tones joined across gaps of up to two tones,
// each from half a tone spacing below its first tone to half one above its last, Hz from the
// centre as the recorder's clock sees them.
std::vector<std::pair<double, double>> TrueSpans(const RadiatedSpec& spec);

struct BandOutcome {
    bool detected = false;
    std::vector<DmtSpan> spans;
    std::vector<std::pair<double, double>> truth;
    // Largest distance of a found edge from its true one, in tone spacings; meaningful only
    // when as many spans were found as there are.
    double worstEdgeTones = 0.0;
};

// Makes the recording and runs the whole symbol analysis at the refined rate (centre unknown).
BandOutcome MeasureBands(const RadiatedSpec& spec);
