// Survey of the xDSL share, its stated uncertainty and the detection limit over radiated-DMT
// recordings (RadiatedDmt) from +10 to -30 dB and over recordings without xDSL, all analysed
// with the refined rate in use:
//
//   quorvane-share-survey [FIRST-SEED] [COUNT] [DB]
//
// One row per recording ("ROW dB truth share uncertainty limit significance verdict", the
// share figures in %) and one summary line per level: how often the true share lies within
// two stated uncertainties, how often the DMT was found, and how often it was found with
// its true share above and below the limit the recording stated.
#include "RadiatedDmt.h"

#include "platform/Trace.h"
#include "symbol/SymbolAnalysis.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

struct Level {
    RecordingKind kind;
    double db;
    bool carriers;
};

constexpr Level LEVELS[] = {
    {RecordingKind::Dmt, 30.0, false},  {RecordingKind::Dmt, 20.0, false},   {RecordingKind::Dmt, 10.0, false},  {RecordingKind::Dmt, 5.0, true},     {RecordingKind::Dmt, 0.0, false},
    {RecordingKind::Dmt, -5.0, true},   {RecordingKind::Dmt, -10.0, false},  {RecordingKind::Dmt, -15.0, false},
    {RecordingKind::Dmt, -20.0, false}, {RecordingKind::Dmt, -20.0, true},   {RecordingKind::Dmt, -23.0, false},
    {RecordingKind::Dmt, -25.0, false}, {RecordingKind::Dmt, -27.0, false},  {RecordingKind::Dmt, -30.0, false},
    {RecordingKind::NoiseOnly, 0.0, false}, {RecordingKind::NoiseOnly, 0.0, true}, {RecordingKind::AudioLike, 0.0, false},
};

const char* KindName(RecordingKind kind)
{
    switch (kind) {
    case RecordingKind::Dmt:
        return "dmt";
    case RecordingKind::NoiseOnly:
        return "noise";
    case RecordingKind::AudioLike:
        return "audio";
    }
    return "";
}

} // namespace

int main(int argc, char** argv)
{
    const unsigned firstSeed = argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)) : 3000;
    const int count = argc > 2 ? std::atoi(argv[2]) : 10;
    // A third argument names one level (dB) to survey alone.
    const bool one = argc > 3;
    const double only = one ? std::atof(argv[3]) : 0.0;
    for (const Level& level : LEVELS) {
        if (one && (level.kind != RecordingKind::Dmt || level.db != only))
            continue;
        std::mt19937 draw(firstSeed);
        std::uniform_real_distribution<double> rate(-20.0, 20.0);
        int covered = 0, shares = 0, found = 0, aboveLimit = 0, foundAbove = 0, belowLimit = 0, foundBelow = 0;
        for (int i = 0; i < count; ++i) {
            RadiatedSpec spec;
            spec.kind = level.kind;
            spec.sampleRate = level.kind == RecordingKind::AudioLike ? 44100.0 : 2000000.0;
            spec.seconds = 1.0;
            spec.ppm = level.kind == RecordingKind::Dmt ? rate(draw) : 0.0;
            spec.xdslToOtherDb = level.db;
            if (level.carriers)
                spec.carriersHz = {150000.0 + i * 1000.0, -310000.0};
            spec.seed = firstSeed + static_cast<unsigned>(i);
            const SymbolOutcome outcome = AnalyseRadiated(spec);
            const SymbolResults& r = outcome.m_figures;
            const double truth = level.kind == RecordingKind::Dmt ? 100 / (1 + std::pow(10.0, -level.db / 10)) : 0.0;
            const double share = r.m_sharePercent.value_or(NAN);
            const double error = r.m_shareUncertaintyPercent.value_or(NAN);
            const double limit = r.m_shareDetectionLimitPercent.value_or(NAN);
            std::printf("ROW %s%s %+.0f %.4f %.4f %.4f %.4f %.2f %s%s\n", KindName(level.kind),
                        level.carriers ? "+carriers" : "", level.db, truth, share, error, limit,
                        r.m_detectionSignificance.value_or(NAN), r.m_xdslDetected ? "found" : "none",
                        r.m_shareNotMeasurable ? " not-measurable" : "");
            std::fflush(stdout);
            found += r.m_xdslDetected;
            if (r.m_sharePercent && r.m_shareUncertaintyPercent) {
                ++shares;
                covered += std::fabs(share - truth) <= 2 * error;
            }
            if (level.kind == RecordingKind::Dmt && std::isfinite(limit)) {
                if (truth > limit) {
                    ++aboveLimit;
                    foundAbove += r.m_xdslDetected;
                } else {
                    ++belowLimit;
                    foundBelow += r.m_xdslDetected;
                }
            }
        }
        std::printf("SUMMARY %s%s %+.0f dB: %d recordings, found %d, truth within 2 uncertainties %d of %d; "
                    "truth above the limit %d (found %d), below %d (found %d)\n",
                    KindName(level.kind), level.carriers ? "+carriers" : "", level.db, count, found, covered, shares,
                    aboveLimit, foundAbove, belowLimit, foundBelow);
        std::fflush(stdout);
    }
    return 0;
}
