// Survey of how much the figures depend on where the recorder's LO sits against the DMT's
// subcarrier grid, over radiated-DMT recordings (RadiatedDmt) analysed as the default
// options analyse them, with no centre frequency known (so no rotation from the centre).
//
//   quorvane-tuning-survey [FIRST-SEED] [RECORDINGS-PER-LEVEL] [LEVEL-DB]
//
// Each recording (rate drawn from -20 to +20 ppm with FIRST-SEED, default 3000; 4 per level
// unless told) is made on the grid and at 16 LO offsets spread over one tone spacing
// (0, 4312.5/16, ... Hz), at +10, 0, -10 and -15 dB xDSL to other (or LEVEL-DB alone). Rows:
//
//   GRID level seed truth sweep-path-share-dB sweep-path-ratio-dB default-share-dB default-ratio-dB sweep-ppm refined-ppm
//   TUNE level seed offset truth share-dB deviation-dB headline-ppm uncertainty source within-2-sigma
//
// GRID compares the sweep path (--use-refined-ppm=off) with the default on the grid;
// TUNE compares each offset's share with the same recording's on the grid under the
// default. The headline rate error is the refined figure when there is one, else the
// sweep's. One SUMMARY line per level follows.
#include "RadiatedDmt.h"

#include "platform/Trace.h"
#include "symbol/SymbolAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>

namespace {

constexpr int OFFSETS = 16;

struct Figures {
    std::optional<double> shareDb; // 10 log10 of the share (%)
    std::optional<double> ratioDb;
    double headline = 0.0;
    double swept = 0.0; // the rate the sweep picked
    std::optional<double> uncertainty; // with a refined headline only
};

Figures Analyse(const RadiatedSpec& spec, bool useRefined)
{
    const SymbolOutcome outcome = AnalyseRadiated(spec, useRefined);
    const SymbolResults& r = outcome.m_figures;
    Figures f;
    if (r.m_sharePercent && *r.m_sharePercent > 0)
        f.shareDb = 10 * std::log10(*r.m_sharePercent);
    f.ratioDb = r.m_ratioDb;
    f.headline = r.m_ppmRefined.value_or(outcome.m_rate.m_pickedPpm);
    f.swept = outcome.m_rate.m_pickedPpm;
    f.uncertainty = r.m_ppmRefined ? r.m_ppmUncertainty : std::nullopt;
    return f;
}

struct Level {
    double db;
    double seconds;
};

void RunLevel(const Level& level, unsigned firstSeed, int count)
{
    std::mt19937 draw(firstSeed);
    std::uniform_real_distribution<double> rate(-20.0, 20.0);
    double worstShift = 0.0;   // |default - sweep path| on the grid, share or ratio, dB
    double worstDeviation = 0.0; // |offset share - on-grid share| under the default, dB
    int runs = 0;
    int refined = 0;
    int within = 0;
    int missing = 0; // runs without a share
    for (int i = 0; i < count; ++i) {
        RadiatedSpec spec;
        spec.sampleRate = 2000000.0;
        spec.seconds = level.seconds;
        spec.ppm = rate(draw);
        spec.xdslToOtherDb = level.db;
        spec.seed = firstSeed + static_cast<unsigned>(i);
        const Figures sweepPath = Analyse(spec, false);
        const Figures onGrid = Analyse(spec, true);
        std::printf("GRID %+.0f %u %+.3f %+.4f %+.4f %+.4f %+.4f %+.3f %+.3f\n", level.db, spec.seed, spec.ppm,
                    sweepPath.shareDb.value_or(NAN), sweepPath.ratioDb.value_or(NAN), onGrid.shareDb.value_or(NAN),
                    onGrid.ratioDb.value_or(NAN), sweepPath.swept, onGrid.headline);
        if (sweepPath.shareDb && onGrid.shareDb)
            worstShift = std::max(worstShift, std::fabs(*onGrid.shareDb - *sweepPath.shareDb));
        if (sweepPath.ratioDb && onGrid.ratioDb)
            worstShift = std::max(worstShift, std::fabs(*onGrid.ratioDb - *sweepPath.ratioDb));
        for (int k = 0; k < OFFSETS; ++k) {
            spec.tuningOffsetHz = k * DMT_TONE_SPACING / OFFSETS;
            const Figures f = k == 0 ? onGrid : Analyse(spec, true);
            ++runs;
            const bool inside = f.uncertainty && std::fabs(f.headline - spec.ppm) <= 2 * *f.uncertainty;
            refined += f.uncertainty.has_value();
            within += inside;
            double deviation = NAN;
            if (f.shareDb && onGrid.shareDb) {
                deviation = *f.shareDb - *onGrid.shareDb;
                worstDeviation = std::max(worstDeviation, std::fabs(deviation));
            } else {
                ++missing;
            }
            std::printf("TUNE %+.0f %u %8.2f %+.3f %+.4f %+.4f %+.3f %.3f %s %s\n", level.db, spec.seed,
                        spec.tuningOffsetHz, spec.ppm, f.shareDb.value_or(NAN), deviation, f.headline,
                        f.uncertainty.value_or(NAN), f.uncertainty ? "refined" : "sweep", inside ? "yes" : "no");
            std::fflush(stdout);
        }
    }
    std::printf("SUMMARY %+.0f dB, %.1f s: %d recordings, on the grid default vs sweep path worst %.3f dB; "
                "%d runs at %d offsets: worst share deviation %.3f dB, without a share %d, refined %d, "
                "rate within 2 uncertainties %d of %d\n",
                level.db, level.seconds, count, worstShift, runs, OFFSETS, worstDeviation, missing, refined, within,
                runs);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const unsigned firstSeed = argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)) : 3000;
    const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 4;
    const bool oneLevel = argc > 3;
    const double only = oneLevel ? std::atof(argv[3]) : 0.0;
    for (const Level& level : {Level{10.0, 1.0}, Level{0.0, 1.0}, Level{-10.0, 1.0}, Level{-15.0, 1.5}})
        if (!oneLevel || level.db == only)
            RunLevel(level, firstSeed, count);
    return 0;
}
