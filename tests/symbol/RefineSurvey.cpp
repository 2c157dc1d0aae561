// Survey of the refined rate error and the xDSL verdict over many radiated-DMT recordings
// (RadiatedDmt) and many recordings without xDSL: how far the refined rate lies from the
// truth at each level, how often within two of its stated standard errors, how often the
// DMT is found, and how high recordings without it score.
//
//   quorvane-refine-survey [--oracle-band[=MARGIN]] [--noise-draws=N] [FIRST-SEED] [GROUP...]
//
// Every recording's row ("ROW group truth sweep refined uncertainty significance verdict")
// and then one summary line per group go to stdout, with a line "BIAS group ..." of the
// mean error, the median stated uncertainty and how often the truth lies within two stated
// uncertainties for true rate errors above 0 and below 0 apart. Groups are named as listed by
// `quorvane-refine-survey --list`; without names every group runs. The rates of the DMT
// recordings are drawn from -20 to +20 ppm with FIRST-SEED (default 1000), and each
// recording's own seed counts on from it, so two first seeds far apart give independent
// sets.
//
// --oracle-band cuts every recording down to the DMT's tones in use before the analysis
// (DmtBandFilter): the best a fold of a band-filtered copy could do, with the band known
// instead of estimated; MARGIN (tones, default 0) widens each edge of the band, or narrows
// it when negative, as a band estimate that misses would. Each row then ends with
// "kept <power fraction> clipped <values>", or "unfiltered" when the recording was left as
// it was.
//
// --noise-draws=N records each DMT of a group once almost without noise (+60 dB) and then
// under N draws of noise of its own (the DMT the same): a row each, then a line "DRAWS ..."
// with how far the noise moved the refined rate (mean and spread over the draws) against the
// part of the median stated uncertainty the noise adds.
#include "DmtBandFilter.h"
#include "RadiatedDmt.h"

#include "platform/Trace.h"
#include "symbol/SymbolAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

enum class Carriers { None, Two, OnTheSymbolGrid };

struct Group {
    const char* name;
    RecordingKind kind;
    double xdslToOtherDb;
    double sampleRate;
    double seconds;
    Carriers carriers;
    int count;
    bool offGrid = false; // the recorder's LO anywhere within a tone spacing of the grid
};

constexpr Group GROUPS[] = {
    {"dmt+10db-2ms-1s", RecordingKind::Dmt, 10.0, 2000000.0, 1.0, Carriers::None, 20},
    {"dmt+10db-2ms-1.5s", RecordingKind::Dmt, 10.0, 2000000.0, 1.5, Carriers::None, 20},
    {"dmt0db-2ms-1s", RecordingKind::Dmt, 0.0, 2000000.0, 1.0, Carriers::None, 20},
    {"dmt0db-2ms-1.5s", RecordingKind::Dmt, 0.0, 2000000.0, 1.5, Carriers::None, 20},
    {"dmt-5db-2ms-1.2s-carriers", RecordingKind::Dmt, -5.0, 2000000.0, 1.2, Carriers::Two, 12},
    {"dmt-10db-2ms-1s", RecordingKind::Dmt, -10.0, 2000000.0, 1.0, Carriers::None, 16},
    {"dmt-10db-1.92ms-1.5s-carriers", RecordingKind::Dmt, -10.0, 1920000.0, 1.5, Carriers::Two, 12},
    {"dmt-10db-2ms-1.5s", RecordingKind::Dmt, -10.0, 2000000.0, 1.5, Carriers::None, 20},
    {"dmt-15db-2ms-1s", RecordingKind::Dmt, -15.0, 2000000.0, 1.0, Carriers::None, 20},
    {"dmt-15db-2ms-1.5s", RecordingKind::Dmt, -15.0, 2000000.0, 1.5, Carriers::None, 12},
    {"dmt-20db-2ms-1.5s", RecordingKind::Dmt, -20.0, 2000000.0, 1.5, Carriers::None, 20},
    {"dmt-20db-1.92ms-1.5s-carriers", RecordingKind::Dmt, -20.0, 1920000.0, 1.5, Carriers::Two, 16},
    {"dmt-20db-2ms-1s", RecordingKind::Dmt, -20.0, 2000000.0, 1.0, Carriers::None, 12},
    {"dmt-10db-2ms-1s-off-grid", RecordingKind::Dmt, -10.0, 2000000.0, 1.0, Carriers::None, 16, true},
    {"dmt-20db-2ms-1.5s-off-grid", RecordingKind::Dmt, -20.0, 2000000.0, 1.5, Carriers::None, 20, true},
    {"noise-2ms-1s", RecordingKind::NoiseOnly, 0.0, 2000000.0, 1.0, Carriers::None, 200},
    {"noise-1.92ms-1s", RecordingKind::NoiseOnly, 0.0, 1920000.0, 1.0, Carriers::None, 60},
    {"noise-carriers-1.92ms-1.5s", RecordingKind::NoiseOnly, 0.0, 1920000.0, 1.5, Carriers::Two, 60},
    {"noise-grid-carriers-2ms-1s", RecordingKind::NoiseOnly, 0.0, 2000000.0, 1.0, Carriers::OnTheSymbolGrid, 30},
    {"audio-44.1k-1.5s", RecordingKind::AudioLike, 0.0, 44100.0, 1.5, Carriers::None, 30},
};

constexpr double EXTENDED_SYMBOL_RATE = DMT_TONE_SPACING * 64 / 69; // 4000 Hz with the 5/64 extension

std::vector<double> CarriersOf(Carriers carriers, int i)
{
    switch (carriers) {
    case Carriers::Two:
        return {150000.0 + i * 1000.0, -310000.0};
    case Carriers::OnTheSymbolGrid:
        // A whole number of extended-symbol rates apart: their product stands still in the fold.
        return {150000.0 + i * EXTENDED_SYMBOL_RATE, -310000.0};
    case Carriers::None:
        break;
    }
    return {};
}

struct Row {
    double truth = 0.0;
    double swept = 0.0;
    std::optional<double> refined;
    std::optional<double> uncertainty;
    double significance = -1.0;
    bool detected = false;
    std::optional<BandFilterOutcome> band; // with --oracle-band only
};

// The band filter's margin in tones when --oracle-band was given.
using OracleBand = std::optional<int>;

Row Analyse(const RadiatedSpec& spec, OracleBand oracleBand)
{
    RadiatedChannels recording = MakeRadiatedRecording(spec);
    Row row;
    if (oracleBand)
        row.band = KeepTonesInUse(recording, *oracleBand);
    SymbolAnalysis analysis(2, spec.sampleRate / DMT_TONE_SPACING, ChannelSpan(recording.data(), 2), 0.0);
    SymbolOutcome outcome;
    {
        const TraceCapture quiet; // the console account is not the survey's business
        SymbolRunParams params;
        params.m_cyclicExtension = 5;
        params.m_sweepRange = 25.0;
        outcome = analysis.Run(params);
    }
    const SymbolResults& r = outcome.m_figures;
    row.truth = spec.ppm;
    row.swept = outcome.m_rate.m_pickedPpm;
    row.refined = r.m_ppmRefined;
    row.uncertainty = r.m_ppmUncertainty;
    row.significance = r.m_detectionSignificance.value_or(-1.0);
    row.detected = r.m_xdslDetected;
    return row;
}

// How often the refined rate lies within two of its stated uncertainties, of those refined.
struct Coverage {
    int within = 0;
    int of = 0;

    void Add(double error, double uncertainty)
    {
        within += std::fabs(error) <= 2 * uncertainty;
        ++of;
    }
};

void Summarise(const Group& g, const std::vector<Row>& rows)
{
    int detected = 0;
    double largest = -1.0;
    int atThreshold = 0;
    std::vector<double> errors;
    std::vector<double> uncertainties;
    double squares = 0.0;
    double sum = 0.0;
    double stated = 0.0;
    Coverage all;
    Coverage above; // true rate error above 0
    Coverage below;
    double sweepSquares = 0.0;
    for (const Row& r : rows) {
        detected += r.detected;
        largest = std::max(largest, r.significance);
        atThreshold += r.significance >= SymbolAnalysis::DETECTION_THRESHOLD;
        sweepSquares += (r.swept - r.truth) * (r.swept - r.truth);
        if (!r.refined || !r.uncertainty)
            continue;
        const double e = *r.refined - r.truth;
        errors.push_back(std::fabs(e));
        uncertainties.push_back(*r.uncertainty);
        squares += e * e;
        sum += e;
        stated += *r.uncertainty;
        all.Add(e, *r.uncertainty);
        (r.truth > 0 ? above : below).Add(e, *r.uncertainty);
    }
    const auto n = static_cast<double>(rows.size());
    if (g.kind != RecordingKind::Dmt) {
        std::printf("SUMMARY %s controls %zu, found %d, largest significance %.2f, at or above %.1f: %d\n", g.name,
                    rows.size(), detected, largest, SymbolAnalysis::DETECTION_THRESHOLD, atThreshold);
        return;
    }
    std::sort(errors.begin(), errors.end());
    std::sort(uncertainties.begin(), uncertainties.end());
    const auto m = static_cast<double>(errors.size());
    const auto median = [](const std::vector<double>& v) { return v.empty() ? 0.0 : v[v.size() / 2]; };
    std::printf("SUMMARY %s recordings %zu, found %d, refined %zu, rms error %.3f ppm (median |error| %.3f), "
                "mean uncertainty %.3f ppm, within 2 uncertainties %d of %d, sweep rms error %.2f ppm\n",
                g.name, rows.size(), detected, errors.size(), errors.empty() ? 0.0 : std::sqrt(squares / m),
                median(errors), errors.empty() ? 0.0 : stated / m, all.within, all.of, std::sqrt(sweepSquares / n));
    // The pull toward the middle of the search shows as a mean error that the stated
    // uncertainties do not account for.
    std::printf("BIAS %s mean error %+.3f ppm, median uncertainty %.3f ppm, within 2 uncertainties: rate > 0 %d of "
                "%d, rate < 0 %d of %d\n",
                g.name, errors.empty() ? 0.0 : sum / m, median(uncertainties), above.within, above.of, below.within,
                below.of);
}

void PrintRow(const Group& g, const Row& r)
{
    std::printf("ROW %s %+.3f %+.3f %+.4f %.4f %.3f %s", g.name, r.truth, r.swept, r.refined.value_or(NAN),
                r.uncertainty.value_or(NAN), r.significance, r.detected ? "found" : "none");
    if (r.band && r.band->filtered)
        std::printf(" kept %.4f clipped %lld", r.band->keptPower, static_cast<long long>(r.band->clipped));
    else if (r.band)
        std::printf(" unfiltered");
    std::printf("\n");
    std::fflush(stdout);
}

// One DMT under `draws` draws of noise, and once almost without noise: how far the noise
// alone moves the refined rate against what the stated uncertainties say it adds.
void RunDraws(const Group& g, RadiatedSpec spec, int draws)
{
    RadiatedSpec clean = spec;
    clean.xdslToOtherDb = 60.0;
    const Row quiet = Analyse(clean, std::nullopt);
    PrintRow(g, quiet);
    double sum = 0.0;
    double squares = 0.0;
    std::vector<double> stated;
    int within = 0;
    for (int d = 0; d < draws; ++d) {
        spec.noiseSeed = spec.seed * 1000 + static_cast<unsigned>(d) + 1;
        const Row r = Analyse(spec, std::nullopt);
        PrintRow(g, r);
        if (!r.refined || !r.uncertainty || !quiet.refined)
            continue;
        const double moved = *r.refined - *quiet.refined;
        sum += moved;
        squares += moved * moved;
        stated.push_back(*r.uncertainty);
        within += std::fabs(*r.refined - r.truth) <= 2 * *r.uncertainty;
    }
    const auto n = static_cast<double>(stated.size());
    std::sort(stated.begin(), stated.end());
    const double sd = n > 1 ? std::sqrt((squares - sum * sum / n) / (n - 1)) : 0.0;
    const double median = stated.empty() ? 0.0 : stated[stated.size() / 2];
    std::printf("DRAWS %s truth %+.3f clean %+.4f +- %.4f, draws %d: mean moved %+.4f, spread %.4f, median stated "
                "%.4f (noise part %.4f), within 2 stated %d\n",
                g.name, spec.ppm, quiet.refined.value_or(NAN), quiet.uncertainty.value_or(NAN), static_cast<int>(n),
                n > 0 ? sum / n : 0.0, sd, median,
                std::sqrt(std::max(0.0, median * median - quiet.uncertainty.value_or(0.0) * quiet.uncertainty.value_or(0.0))),
                within);
    std::fflush(stdout);
}

void RunGroup(const Group& g, unsigned firstSeed, OracleBand oracleBand, int draws = 0)
{
    std::mt19937 draw(firstSeed);
    std::uniform_real_distribution<double> rate(-20.0, 20.0);
    std::vector<Row> rows;
    for (int i = 0; i < g.count; ++i) {
        RadiatedSpec spec;
        spec.kind = g.kind;
        spec.sampleRate = g.sampleRate;
        spec.seconds = g.seconds;
        spec.ppm = g.kind == RecordingKind::Dmt ? rate(draw) : 0.0;
        spec.xdslToOtherDb = g.xdslToOtherDb;
        spec.carriersHz = CarriersOf(g.carriers, i);
        spec.seed = firstSeed + static_cast<unsigned>(i);
        if (g.offGrid)
            spec.tuningOffsetHz = std::uniform_real_distribution<double>(0.0, DMT_TONE_SPACING)(draw);
        if (draws > 0) {
            RunDraws(g, spec, draws);
            continue;
        }
        const Row r = Analyse(spec, oracleBand);
        PrintRow(g, r);
        rows.push_back(r);
    }
    if (draws == 0)
        Summarise(g, rows);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--list") == 0) {
        for (const Group& g : GROUPS)
            std::printf("%s (%d recordings)\n", g.name, g.count);
        return 0;
    }
    std::vector<const char*> args(argv + 1, argv + argc);
    OracleBand oracleBand;
    const auto oracle = std::find_if(args.begin(), args.end(), [](const char* a) {
        return std::strncmp(a, "--oracle-band", 13) == 0 && (a[13] == '\0' || a[13] == '=');
    });
    if (oracle != args.end()) {
        char* end = nullptr;
        const char* margin = (*oracle)[13] == '=' ? *oracle + 14 : "0";
        oracleBand = static_cast<int>(std::strtol(margin, &end, 10));
        if (end == margin || *end != '\0' || std::abs(*oracleBand) > 100) {
            std::fprintf(stderr, "quorvane-refine-survey: --oracle-band=MARGIN takes whole tones from -100 to 100\n");
            return 1;
        }
        args.erase(oracle);
    }
    int draws = 0;
    const auto drawsArg = std::find_if(args.begin(), args.end(),
                                       [](const char* a) { return std::strncmp(a, "--noise-draws=", 14) == 0; });
    if (drawsArg != args.end()) {
        draws = std::clamp(std::atoi(*drawsArg + 14), 1, 1000);
        args.erase(drawsArg);
    }
    size_t next = 0;
    unsigned firstSeed = 1000;
    if (!args.empty() && args[0][0] >= '0' && args[0][0] <= '9')
        firstSeed = static_cast<unsigned>(std::strtoul(args[next++], nullptr, 10));
    int ran = 0;
    for (const Group& g : GROUPS) {
        bool wanted = next >= args.size();
        for (size_t a = next; a < args.size(); ++a)
            wanted = wanted || std::strcmp(args[a], g.name) == 0;
        if (wanted) {
            RunGroup(g, firstSeed, oracleBand, draws);
            ++ran;
        }
    }
    if (ran == 0) {
        std::fprintf(stderr, "quorvane-refine-survey: no such group (see --list)\n");
        return 1;
    }
    return 0;
}
