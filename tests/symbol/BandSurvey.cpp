// The survey of the band measurement: for each case of BandCases() and each level, several
// radiated-DMT recordings (rates drawn from -20 to +20 ppm), how many gave as many spans as
// there are and how far their edges lie from the truth, in tone spacings.
//   quorvane-band-survey [RECORDINGS-PER-ROW] [FIRST-SEED]
#include "BandCases.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

int main(int argc, char** argv)
{
    const int perRow = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4;
    const unsigned firstSeed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 3000;
    std::printf("| case | xDSL to other | recordings | detected | spans found = true | worst edge error, tones (largest, median) |\n");
    std::printf("|---|---|---|---|---|---|\n");
    unsigned seed = firstSeed;
    for (const BandCase& c : BandCases()) {
        const bool dmt = c.kind == RecordingKind::Dmt;
        for (const double level : dmt ? std::vector<double>{10.0, 0.0, -5.0, -10.0} : std::vector<double>{0.0}) {
            int detected = 0;
            int matched = 0;
            std::vector<double> worst;
            for (int r = 0; r < perRow; ++r) {
                std::mt19937 draw(seed);
                RadiatedSpec spec;
                spec.kind = c.kind;
                spec.seconds = 1.0;
                spec.ppm = std::uniform_real_distribution<double>(-20.0, 20.0)(draw);
                spec.xdslToOtherDb = level;
                spec.carriersHz = c.carriersHz;
                spec.toneRuns = c.toneRuns;
                spec.seed = seed++;
                const BandOutcome out = MeasureBands(spec);
                detected += out.detected;
                if (out.spans.size() == out.truth.size()) {
                    ++matched;
                    if (!out.truth.empty())
                        worst.push_back(out.worstEdgeTones);
                }
            }
            std::sort(worst.begin(), worst.end());
            if (worst.empty())
                std::printf("| %s | %+.0f dB | %d | %d | %d | - |\n", c.name, level, perRow, detected, matched);
            else
                std::printf("| %s | %+.0f dB | %d | %d | %d | %.2f (%.2f) |\n", c.name, level, perRow, detected, matched,
                            worst.back(), worst[worst.size() / 2]);
            std::fflush(stdout);
        }
    }
    return 0;
}
