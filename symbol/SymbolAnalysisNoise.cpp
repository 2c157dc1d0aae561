// The xDSL noise measurement: the fold's plateau against everything recorded.
#include "symbol/SymbolAnalysis.h"

#include "platform/Trace.h"
#include "platform/WorkerPool.h"
#include "samples/Allocation.h"
#include "symbol/ChannelRms.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace {

// What stops the plateau from being measured, or null.
const char* Unmeasurable(int width, int symbols)
{
    if (symbols < 1)
        return "no complete extended symbol in the correlation range";
    if (width < 1)
        return "the plateau is narrower than one sample";
    return nullptr;
}

void ClearNoiseFigures(SymbolResults& results)
{
    results.m_rmsAtPeak.reset();
    results.m_rmsAll.reset();
    results.m_rmsRatio.reset();
    results.m_sharePercent.reset();
    results.m_relativePercent.reset();
    results.m_ratioDb.reset();
    results.m_ratioLimit = NoiseRatioLimit::None;
    results.m_noiseNotMeasurable = nullptr;
    results.m_shareNotMeasurable = nullptr;
    results.m_shareUncertaintyPercent.reset();
    results.m_overTime.clear();
}

// The fold is also made as this many stretches of the recording, one after another, so that
// the share's scatter from stretch to stretch gives its uncertainty (at no cost: the
// stretches add up to the fold); with fewer than MIN_STRETCHES there is too little scatter
// to go by. The stretches' folds take at most MAX_STRETCH_DOUBLES doubles.
constexpr int STRETCHES = 32;
constexpr int MIN_STRETCHES = 8;
constexpr size_t MAX_STRETCH_DOUBLES = size_t{1} << 22;

// The share's uncertainty (%), to first order in each channel's window sum: each stretch's
// window, scaled to the whole fold's symbols, stands for what the fold would read if every
// stretch were like it, and the spread of those readings over the root of their number is
// the standard error. The fold's window reads high by what noise adds where it was placed
// (the halves' crossed windows tell how much: little once the plateau's edges place it
// rather than that noise), and by the fold's level (carriers left in the recording): both
// are added to it in quadrature.
std::optional<double> ShareUncertainty(double share, std::span<const PlateauWindowSums> windows)
{
    double peaks = 0.0;
    size_t stretches = SIZE_MAX;
    for (const PlateauWindowSums& w : windows) {
        peaks += w.peak;
        stretches = std::min(stretches, w.stretches.size());
        if (w.stretchSymbols.size() != w.stretches.size())
            return std::nullopt;
    }
    if (windows.empty() || stretches < static_cast<size_t>(MIN_STRETCHES) || !(peaks > 0))
        return std::nullopt;
    std::vector<double> readings(stretches, share);
    // What placing the window adds, and what the level under it adds: biases the
    // scatter does not show, so they count beside it.
    double optimism = 0.0;
    double level = 0.0;
    for (const PlateauWindowSums& w : windows) {
        if (w.whole == 0.0 || w.symbols < 1)
            continue;
        const double weight = share * (w.peak / peaks) / std::fabs(w.whole);
        for (size_t k = 0; k < stretches; ++k) {
            const double scaled = w.stretches[k] * w.symbols / std::max(w.stretchSymbols[k], 1);
            readings[k] += weight * (scaled - w.whole) * (w.whole > 0 ? 1 : -1);
        }
        optimism += weight * std::max(0.0, std::fabs(w.whole) - (w.whole > 0 ? w.crossChecked : -w.crossChecked));
        level += weight * std::fabs(w.level * w.width);
    }
    double mean = 0.0;
    for (double r : readings)
        mean += r;
    mean /= static_cast<double>(stretches);
    double squares = 0.0;
    for (double r : readings)
        squares += (r - mean) * (r - mean);
    const double scatter = squares / static_cast<double>(stretches - 1) / static_cast<double>(stretches);
    const double error = std::sqrt(scatter + optimism * optimism + level * level);
    return std::isfinite(error) ? std::optional<double>(error) : std::nullopt;
}

// Scales the combined fold so that its largest magnitude is 100 (%); an all-zero fold stays 0.
void ScaleToPercent(double* y, int count)
{
    double max = 0.0;
    for (int j = 0; j < count; ++j)
        max = std::max(max, std::fabs(y[j]));
    if (max <= 0.0)
        return;
    const double scale = 100 / max;
    for (int j = 0; j < count; ++j)
        y[j] = std::clamp(y[j] * scale, -100.0, 100.0);
}

// Sum of the window of `width` bins from `first` on (wrapping) of a fold of `bins`.
double WindowSum(const double* fold, unsigned int bins, unsigned int first, int width)
{
    double sum = 0.0;
    for (int j = 0; j < width; ++j)
        sum += fold[(first + static_cast<unsigned int>(j)) % bins];
    return sum;
}

// First bin of the window of `width` bins whose middle is `centre`, as PeakOf places it.
unsigned int WindowStart(double centre, int width, unsigned int bins)
{
    return static_cast<unsigned int>(std::fmod(centre - (width - 1) * 0.5 + bins, bins)) % bins;
}

// Bins of the window that places the plateau: the whole cyclic extension (never narrower
// than the window read). The window of five sevenths of it that is read lies flat inside
// the plateau for a dozen places, and the one of those whose sum is the largest is the one
// the fold's noise lifted most: even a pure DMT's cyclic extension varies in power from
// symbol to symbol, and the largest of those windows reads a few tenths of a percent above
// the plateau however strong the signal. A window as wide as the extension has one place
// where all of the plateau lies in it, set by the plateau's edges rather than by that
// noise, and the narrower window is read at its middle.
int PlaceWidth(double plateauWidth, int width)
{
    return std::max(width, static_cast<int>(std::min(plateauWidth + 0.5, static_cast<double>(INT_MAX))));
}

// For each of `count` stretch folds of `bins`, the standard deviation of the window's sum
// (`width` bins) over the places whose window keeps a plateau's width clear of the one at
// `first`: the fold's own fluctuation in that stretch. Empty when too few places are left.
std::vector<double> StretchSpreads(const std::vector<double>& folds, unsigned int bins, size_t count,
                                   unsigned int first, int width, double plateauWidth)
{
    const auto clear = static_cast<unsigned int>(width) + static_cast<unsigned int>(std::ceil(plateauWidth));
    if (2 * clear + 8 > bins)
        return {};
    std::vector<double> spreads;
    for (size_t k = 0; k < count; ++k) {
        const double* fold = folds.data() + k * bins;
        double sum = 0.0, squares = 0.0;
        unsigned int places = 0;
        // Window starts from `clear` after the plateau's start to `clear` before it.
        for (unsigned int d = clear; d + clear <= bins; ++d) {
            const double x = WindowSum(fold, bins, (first + d) % bins, width);
            sum += x;
            squares += x * x;
            ++places;
        }
        const double mean = sum / places;
        spreads.push_back(std::sqrt(std::max(0.0, squares / places - mean * mean)));
    }
    return spreads;
}

// The window sums of one channel's fold (the correlator's, its plateau's window centred at
// `centre`) and of its stretches' folds; and what tells how far that window reads above the
// plateau: the two halves of the stretches (alternate ones) each placing, as the fold does,
// the window the other is read at, and the fold's level away from the plateau.
void MeasureWindow(const CeCorrelator& correlator, const std::vector<double>& stretchFolds, int width, double centre,
                   double plateauWidth, PlateauWindowSums& w)
{
    const unsigned int n = correlator.m_bins;
    w.symbols = correlator.m_symbols;
    w.width = width;
    if (width < 1 || n == 0)
        return;
    const unsigned int first = WindowStart(centre, width, n);
    w.whole = WindowSum(correlator.m_fold.get(), n, first, width);
    const size_t count = w.stretchSymbols.size();
    if (count < 2 || stretchFolds.size() < count * n)
        return;
    for (size_t k = 0; k < count; ++k)
        w.stretches.push_back(WindowSum(stretchFolds.data() + k * n, n, first, width));
    std::array<std::vector<double>, 2> halves{std::vector<double>(n, 0.0), std::vector<double>(n, 0.0)};
    std::array<int, 2> symbols{};
    for (size_t k = 0; k < count; ++k) {
        for (unsigned int j = 0; j < n; ++j)
            halves[k % 2][j] += stretchFolds[k * n + j];
        symbols[k % 2] += w.stretchSymbols[k];
    }
    double crossed = 0.0;
    for (size_t h = 0; h < 2; ++h) {
        double chosen = 0.0;
        correlator.PeakOf(halves[h].data(), symbols[h], PlaceWidth(plateauWidth, width), chosen);
        crossed += WindowSum(halves[1 - h].data(), n, WindowStart(chosen, width, n), width);
    }
    w.crossChecked = crossed;
    w.stretchSpread = StretchSpreads(stretchFolds, n, count, first, width, plateauWidth);
    // The level: the fold's mean away from the plateau (a window's width and the plateau's
    // either side of the window left out).
    const auto margin = static_cast<unsigned int>(std::ceil(plateauWidth));
    const unsigned int skipped = static_cast<unsigned int>(width) + 2 * margin;
    if (skipped + static_cast<unsigned int>(width) > n)
        return;
    const double away = WindowSum(correlator.m_fold.get(), n, (first + static_cast<unsigned int>(width) + margin) % n,
                                  static_cast<int>(n - skipped));
    w.level = away / (n - skipped);
}

} // namespace

void ReportNoiseFigures(double peak, double all, SymbolResults& results, std::span<const PlateauWindowSums> windows)
{
    ClearNoiseFigures(results);
    if (!(all > 0.0) || !std::isfinite(all) || !std::isfinite(peak)) {
        results.m_noiseNotMeasurable = "the recording is silent";
        Trace("xDSL noise is not measurable: %s\n", results.m_noiseNotMeasurable);
        return;
    }
    Trace("rms at ce peak=%f, rms all=%f, rms ratio = %f\n", peak, all, peak / all);
    const double p = peak * peak;
    const double t = all * all;
    Trace("xDSL noise is %4.1f%% of the total signal power\n", p / t * 100);
    results.m_rmsAtPeak = peak;
    results.m_rmsAll = all;
    results.m_rmsRatio = peak / all;
    results.m_sharePercent = p / t * 100;

    // With no other power at all the ratio is infinite: no percentage to print, and the dB
    // figure is the "over 25 dB" one.
    const double rel = p / (t - p);
    if (std::isfinite(rel))
        Trace("xDSL noise is %4.1f%% relative to the non xDSL signals\n", rel * 100);
    double db;
    if (rel <= 0) {
        Trace("nonDSL power is negative! (Small positive + measurement error?)\n");
        db = 26;
        results.m_ratioLimit = NoiseRatioLimit::NegativeOther;
    } else if (rel > 316) {
        Trace("nonDSL power is over 25dB / unmeasurable\n");
        db = 25;
        results.m_ratioLimit = NoiseRatioLimit::OverRange;
    } else {
        db = 10 * std::log10(rel);
    }
    db = std::clamp(db, -99.9, 99.9);
    Trace("xDSL noise is %4.1f dB relative to all non xDSL signals\n", db);
    if (rel > 0 && std::isfinite(rel))
        results.m_relativePercent = rel * 100;
    results.m_ratioDb = db;

    int symbols = INT_MAX;
    for (const PlateauWindowSums& w : windows)
        symbols = std::min(symbols, w.symbols);
    const double share = *results.m_sharePercent;
    const bool enough = windows.empty() || symbols >= SymbolAnalysis::MIN_FOLD_SYMBOLS;
    const std::optional<double> uncertainty = enough ? ShareUncertainty(share, windows) : std::nullopt;
    // A nearly pure DMT signal reads a little over 100 % now and then, by its own scatter:
    // within two of its uncertainties of 100 % it stands as measured.
    if (!(share <= 100 + 2 * uncertainty.value_or(0.0)))
        results.m_shareNotMeasurable = "the xDSL plateau exceeds the total power";
    else if (!enough)
        results.m_shareNotMeasurable = "the recording is too short for the fold (fewer than 32 extended symbols)";
    else
        results.m_shareUncertaintyPercent = uncertainty;
    if (results.m_shareNotMeasurable)
        Trace("xDSL share is not measurable: %s\n", results.m_shareNotMeasurable);
    else if (results.m_shareUncertaintyPercent)
        Trace("xDSL share uncertainty: +-%.2f%% (from its scatter over %zu stretches of the recording)\n",
              *results.m_shareUncertaintyPercent, windows.front().stretches.size());
    Trace("\n");
}

std::vector<StretchFigures> SymbolAnalysis::OverTime(int start, double step,
                                                     std::span<const PlateauWindowSums> windows) const
{
    const double rate = SampleRate();
    if (windows.empty() || !(rate > 0) || !(step > 0))
        return {};
    // The walk moves `step` bins a sample: a symbol (a wrap of the fold) is this many samples.
    const double symbolSamples = m_irepeat / step;
    const size_t count = windows.front().stretchSymbols.size();
    for (const PlateauWindowSums& w : windows)
        if (count < 2 || w.stretchSymbols.size() != count || w.stretches.size() != count || w.stretchSpread.size() != count ||
            w.width < 1)
            return {};
    std::vector<StretchFigures> stretches;
    int64_t folded = 0; // symbols before the stretch
    for (size_t k = 0; k < count; ++k) {
        const int symbols = windows.front().stretchSymbols[k];
        const int64_t first = start + static_cast<int64_t>(std::llround(static_cast<double>(folded) * symbolSamples));
        const int64_t end = start + static_cast<int64_t>(std::llround(static_cast<double>(folded + symbols) * symbolSamples));
        folded += symbols;
        StretchFigures f;
        f.startSeconds = static_cast<double>(first) / rate;
        f.lengthSeconds = static_cast<double>(end - first) / rate;
        // The plateau's mean product and the fluctuation, summed over the channels, each
        // window's sum taken with the sign the whole fold's plateau has; and the stretch's
        // own power over the same samples.
        double plateau = 0.0, variance = 0.0, power = 0.0, sum = 0.0;
        for (size_t m = 0; m < windows.size(); ++m) {
            const PlateauWindowSums& w = windows[m];
            const double perProduct = 1.0 / (static_cast<double>(w.width) * std::max(w.stretchSymbols[k], 1));
            const double sign = w.whole < 0 ? -1.0 : 1.0;
            sum += sign * w.stretches[k];
            plateau += sign * w.stretches[k] * perProduct;
            variance += w.stretchSpread[k] * w.stretchSpread[k];
            const std::span<const int16_t> samples = m_source[m]->Samples();
            const auto from = static_cast<size_t>(std::clamp<int64_t>(first, 0, static_cast<int64_t>(samples.size())));
            const auto to = static_cast<size_t>(std::clamp<int64_t>(end, 0, static_cast<int64_t>(samples.size())));
            double squares = 0.0;
            for (size_t i = from; i < to; ++i)
                squares += static_cast<double>(samples[i]) * samples[i];
            power += to > from ? squares / static_cast<double>(to - from) : 0.0;
        }
        const double spread = std::sqrt(variance);
        const double perProduct = 1.0 / (static_cast<double>(windows.front().width) * std::max(symbols, 1));
        if (power > 0 && std::isfinite(plateau)) {
            f.sharePercent = 100 * plateau / power;
            f.shareUncertaintyPercent = 100 * spread * perProduct / power;
        }
        if (spread > 0 && std::isfinite(sum / spread)) {
            f.significance = sum / spread;
            f.detected = *f.significance >= DETECTION_THRESHOLD;
        }
        stretches.push_back(f);
    }
    return stretches;
}

void SymbolAnalysis::MeasureNoise(int start, int length, double realign, const RateChoice& rate,
                                  SymbolOutcome& outcome)
{
    if (!HasCopies())
        return;
    SymbolResults& figures = outcome.m_figures;
    const double factor = rate.m_ppm / 1e6 + 1;
    const double step = m_irepeat * factor / m_symRepeat;
    const unsigned int n = m_irepeat;
    // Two extended symbols from -180 to 540 degrees: 2n points for an even n, 2n - 1 for
    // an odd one (lo is always 0).
    const int lo = std::max(static_cast<int>(n / 2) - static_cast<int>(n * 180 / 360.0), 0);
    const int hi = static_cast<int>(n / 2) + static_cast<int>(n * 540 / 360.0);
    const int count = hi - lo;
    auto x = TryAllocateUncleared<double>(static_cast<size_t>(count), "the cyclic-extension graph");
    auto y = TryAllocate<double>(static_cast<size_t>(count), "the cyclic-extension graph");

    const int width = static_cast<int>(m_ceWidth * 5 / 7 + 0.5);
    double peak = 0.0;
    double all = 0.0;
    const char* why = nullptr;
    std::array<double, MAX_ANALYSED_CHANNELS> rms{};
    ParallelFor(static_cast<size_t>(m_channelCount), [&](size_t m) { rms[m] = ChannelRms(*m_source[m]); });
    std::vector<PlateauWindowSums> windows(static_cast<size_t>(m_channelCount));
    const int stretches = static_cast<int>(std::min<size_t>(STRETCHES, MAX_STRETCH_DOUBLES / std::max(n, 1u)));
    std::vector<double> stretchFolds;
    for (int m = 0; m < m_channelCount; ++m) {
        all += rms[static_cast<size_t>(m)];
        PlateauWindowSums& w = windows[static_cast<size_t>(m)];
        m_correlator->FoldOnceInParts(*m_source[m], Partner(m), start, length, m_ioffset, realign, step, stretches,
                                      stretchFolds, w.stretchSymbols);
        double centre = 0.0;
        m_correlator->FindPeak(PlaceWidth(m_ceWidth, width), centre);
        MeasureWindow(*m_correlator, stretchFolds, width, centre, m_ceWidth, w);
        w.peak = w.symbols > 0 && width > 0 ? std::sqrt(std::fabs(w.whole) / width / w.symbols) : 0.0;
        peak += w.peak;
        why = why ? why : Unmeasurable(width, m_correlator->m_symbols);
        Trace("channel=%d, correlationLength=%d, realign=%f\n", m, length, realign);
        if (!y)
            continue;
        const double* fold = m_correlator->m_fold.get();
        for (int j = lo; j < hi; ++j)
            y[j - lo] += fold[static_cast<unsigned int>(j) % n];
    }

    if (why) {
        ClearNoiseFigures(figures);
        figures.m_noiseNotMeasurable = why;
        Trace("xDSL noise is not measurable: %s\n", why);
    } else {
        ReportNoiseFigures(peak, all, figures, windows);
        figures.m_overTime = OverTime(start, step, windows);
    }
    figures.m_ppm = rate.m_pickedPpm;
    figures.m_realign = m_realign;
    // The refinement's detectable plateau as a share of what was recorded.
    double power = 0.0;
    for (int m = 0; m < m_channelCount; ++m)
        power += rms[static_cast<size_t>(m)] * rms[static_cast<size_t>(m)];
    figures.m_shareDetectionLimitPercent.reset();
    if (m_detectablePower > 0 && power > 0 && std::isfinite(m_detectablePower / power))
        figures.m_shareDetectionLimitPercent = 100 * m_detectablePower / power;

    if (x && y) {
        for (int j = lo; j < hi; ++j)
            x[j - lo] = std::max(-180.0, (static_cast<double>(j) / n - 0.5) * 360);
        ScaleToPercent(y.get(), count);
        outcome.m_fold = {count, std::move(x), std::move(y)};
    }
    ++outcome.m_zeroLines;
    outcome.m_foldMeasured = true;
    outcome.m_sampleRate = SampleRate();
    outcome.m_foldPpm = rate.m_ppm;
}

void SymbolAnalysis::RedoNoise(const RateChoice& rate, SymbolOutcome& outcome)
{
    outcome.m_foldMeasured = false;
    outcome.m_fold = {};
    if (!HasSource() || !m_correlator)
        return;
    if (!Derotate(rate.m_rotation))
        return;
    MeasureNoise(CorrelationStart(), UsableLength(), std::fmod(m_symRepeat * 0.5 + RealignOf(rate), m_symRepeat), rate,
                 outcome);
}
