#include "symbol/CeCorrelator.h"

#include "samples/SampleChannel.h"
#include "platform/CpuClones.h"
#include "platform/Progress.h"
#include "platform/Trace.h"
#include "platform/WorkerPool.h"
#include "samples/Allocation.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <span>
#include <vector>

namespace {

// Symbols below which a fold is not worth sharing out to another thread.
constexpr double MIN_SYMBOLS_PER_RUN = 64;
// Symbols between the marks of the walk that shares a fold out.
constexpr size_t CHECKPOINT = 16;

// Samples in the symbol that starts at `position`: the smallest k >= 1 with
// position + k * step >= bins. Positions inside a symbol are position + k * step, formed
// afresh for each k rather than by repeated addition, so a long recording gathers no
// rounding drift and the loop over the samples carries no dependency.
int64_t SymbolSamples(double position, double step, double bins)
{
    auto k = static_cast<int64_t>(std::ceil((bins - position) / step));
    k = std::max<int64_t>(k, 1);
    while (k > 1 && position + static_cast<double>(k - 1) * step >= bins)
        --k;
    while (position + static_cast<double>(k) * step < bins)
        ++k;
    return k;
}

inline int64_t BinOf(double position, int64_t k, double step)
{
    return static_cast<int64_t>(position + static_cast<double>(k) * step);
}

// Calls run(bin, k, length) for the runs of one symbol's samples whose bins advance with
// the sample: samples k .. k + length - 1 fall in bins bin .. bin + length - 1. Every
// position is below `bins` by SymbolSamples, so the bins stay inside the fold.
// The step is within a few hundred ppm of 1, so the bin advances with the sample over long
// runs, broken only where the position gains or loses a whole bin; each run is one
// contiguous, vectorisable loop. The run ends are found from the step and then checked
// against BinOf, so every sample lands in the bin its own position gives.
template <typename Run>
void ForEachRun(int64_t count, double position, double step, Run run)
{
    const double slip = step - 1.0; // bins gained per sample beyond the one the run assumes
    for (int64_t k = 0; k < count;) {
        const int64_t first = BinOf(position, k, step) - k; // bin = first + j within the run
        int64_t end = count;
        if (slip != 0.0) {
            // Where position + j * step leaves [first + j, first + j + 1).
            const double edge = slip > 0 ? first + 1 - position : first - position;
            const double j = std::ceil(edge / slip);
            if (j < static_cast<double>(count))
                end = std::max(k + 1, static_cast<int64_t>(j));
            while (end > k + 1 && BinOf(position, end - 1, step) != first + end - 1)
                --end;
            while (end < count && BinOf(position, end, step) == first + end)
                ++end;
        }
        run(first + k, k, end - k);
        k = end;
    }
}

// run[j] += a[j] * b[j], each product rounded to single precision: the loop every fold
// spends its time in.
CLONE_BODY
void AddProductsLoop(double* __restrict run, const int16_t* __restrict a, const int16_t* __restrict b, int64_t length)
{
    for (int64_t j = 0; j < length; ++j)
        run[j] += static_cast<float>(a[j]) * static_cast<float>(b[j]);
}
constexpr auto AddProducts = CLONED_FOR_AVX512(AddProductsLoop);

// The position after a symbol of `samples` samples, back inside [0, bins). More than one
// wrap happens only for a step above the bin count (a fold of one bin); each counts.
double NextSymbolStart(double position, int64_t samples, double step, double bins, int& wraps)
{
    double next = position + static_cast<double>(samples) * step - bins;
    wraps = 1;
    while (next >= bins) {
        next -= bins;
        ++wraps;
    }
    return std::max(next, 0.0);
}

// What the products add to their bins when they are all 1: the count fold.
CLONE_BODY
void AddOnesLoop(double* run, int64_t length)
{
    for (int64_t j = 0; j < length; ++j)
        run[j] += 1.0;
}
constexpr auto AddOnes = CLONED_FOR_AVX512(AddOnesLoop);

// Where a symbol of a fold starts: its first sample of a, its position (bins) and how many
// symbols came before it in the walk.
struct WalkPoint {
    int64_t first;
    double position;
    size_t symbol;
};

// Walks the symbols of a fold one after another from `at` on. After each symbol
// afterSymbol(start, samples, wraps, next) may fold it and says whether another may
// follow; the walk also stops once a symbol ends at or beyond `end`. Returns where the
// next symbol would start. The walk alone is quick: it is taken once to find where runs of
// symbols start, and the costly products are then folded run by run from there.
template <typename AfterSymbol>
WalkPoint WalkSymbols(WalkPoint at, int64_t end, double step, unsigned int bins, AfterSymbol afterSymbol)
{
    for (;;) {
        const WalkPoint symbolStart = at;
        const int64_t samples = SymbolSamples(at.position, step, bins);
        int wraps = 0;
        at = {at.first + samples, NextSymbolStart(at.position, samples, step, bins, wraps), at.symbol + 1};
        if (!afterSymbol(symbolStart, samples, wraps, at) || at.first >= end)
            return at;
    }
}

// What a walk folds of each symbol: products a * b (b read `offset` samples on) into their
// folds, and 1 for every sample into `counts` (when not null).
struct Folding {
    std::span<const CeCorrelator::ProductFold> products;
    double* counts;
    int offset;
};

// Samples of a turned partner formed at a time: a piece the first-level cache holds.
constexpr int64_t PARTNER_PIECE = 2048;

// AddProducts with the partner's samples from `from` on, a turned partner's formed a piece
// at a time (each product stands alone, so the pieces change nothing).
void AddPartnerProducts(double* run, const int16_t* a, const PartnerChannel& b, int64_t from, int64_t length)
{
    if (!b.IsRotated()) {
        AddProducts(run, a, b.Read(from, length, nullptr), length);
        return;
    }
    alignas(64) int16_t piece[PARTNER_PIECE];
    for (int64_t done = 0; done < length; done += PARTNER_PIECE) {
        const int64_t count = std::min(PARTNER_PIECE, length - done);
        AddProducts(run + done, a + done, b.Read(from + done, count, piece), count);
    }
}

// Folds the symbol of `samples` samples starting at `at`: the bins' runs found once, every
// fold taking its products run by run.
void FoldSymbol(const Folding& f, const WalkPoint& at, int64_t samples, double step)
{
    ForEachRun(samples, at.position, step, [&](int64_t bin, int64_t k, int64_t length) {
        for (const CeCorrelator::ProductFold& p : f.products)
            AddPartnerProducts(p.fold + bin, p.a->m_samples.get() + at.first + k, *p.b, at.first + f.offset + k, length);
        if (f.counts)
            AddOnes(f.counts + bin, length);
    });
}

// Folds the `count` symbols from `at` on, as the walk that found `at` saw them.
void FoldRun(const Folding& f, WalkPoint at, size_t count, double step, unsigned int bins)
{
    if (count == 0)
        return;
    const size_t last = at.symbol + count;
    WalkSymbols(at, INT64_MAX, step, bins, [&](const WalkPoint& symbol, int64_t samples, int, const WalkPoint& next) {
        FoldSymbol(f, symbol, samples, step);
        return next.symbol < last;
    });
}

// First sample at which no further symbol may start: a symbol started before it ends with
// both a and b still inside their channels. The symbol spans bins / step samples; the
// margin covers that also for steps below 1, where bins * step alone would fall short.
int64_t RangeEnd(const SampleChannel& a, const PartnerChannel& b, int start, int length, int offset, double bins,
                 double step)
{
    const auto symbolSpan = static_cast<int64_t>(std::ceil(bins / step));
    const int64_t margin = std::max(static_cast<int64_t>(bins * step), symbolSpan);
    int64_t end = static_cast<int64_t>(b.Count()) - margin - offset - 2;
    end = std::min(end, static_cast<int64_t>(a.m_count) - symbolSpan - 2);
    return std::min(end, static_cast<int64_t>(start) + std::max(length, 0));
}

CLONE_BODY
void AddIntoLoop(double* __restrict sum, const double* __restrict values, size_t count)
{
    for (size_t j = 0; j < count; ++j)
        sum[j] += values[j];
}
constexpr auto AddInto = CLONED_FOR_AVX512(AddIntoLoop);

// Whether sums of `symbols` symbols' products are integers a double holds exactly, so that
// adding them up in another grouping gives the same bits: a product of two 16-bit samples
// rounded to single precision is an integer of at most 2^30, and a bin takes at most
// 1/step + 1 of them from each symbol.
bool ExactInAnyOrder(size_t symbols, double step)
{
    const double perBin = static_cast<double>(symbols) * (std::ceil(1.0 / step) + 1.0);
    return perBin * 1073741824.0 < 9007199254740992.0; // 2^30 per product, 2^53 in all
}

bool UsableStep(double step, unsigned int bins)
{
    // A step this small would make one symbol longer than any recording.
    return std::isfinite(step) && step > 1e-9 && step < 2.0 * bins + 1.0;
}

// RangeEnd for a fold that can be made; otherwise `start`, so that nothing is folded.
int64_t FoldEnd(const SampleChannel& a, const PartnerChannel& b, int start, int length, int offset, unsigned int bins,
                double step)
{
    if (bins == 0 || !UsableStep(step, bins) || start < 0 || static_cast<int64_t>(start) + offset < 0)
        return start;
    return RangeEnd(a, b, start, length, offset, bins, step);
}

// A start between the last bin and the unrounded symbol length belongs to bin 0 of the
// next turn; reducing it keeps every product inside the fold.
double ReducedPosition(double position, double bins)
{
    position = std::isfinite(position) ? std::fmod(position, bins) : 0.0;
    if (position < 0.0)
        position += bins;
    return position >= bins ? 0.0 : position;
}

} // namespace

std::unique_ptr<CeCorrelator> CeCorrelator::Create(unsigned int bins)
{
    if (bins < 1 || bins > MAX_BINS) {
        Trace("Error: %u correlator bins are outside 1 to %u\n", bins, MAX_BINS);
        return nullptr;
    }
    auto fold = TryAllocate<double>(bins, "the cyclic-extension fold");
    if (!fold)
        return nullptr;
    auto correlator = std::make_unique<CeCorrelator>();
    correlator->m_bins = bins;
    correlator->m_fold = std::move(fold);
    return correlator;
}

bool CeCorrelator::Accumulate(const SampleChannel& a, const PartnerChannel& b, int start, int length, int offset,
                              double step)
{
    m_step = step;
    m_rowSymbols = 0;
    m_rowCapacity = 0;
    m_rows = 0;
    m_rowData.reset();
    const double bins = m_bins;
    const int64_t end = FoldEnd(a, b, start, length, offset, m_bins, step);
    if (end <= start)
        return true;

    const double span = static_cast<double>(end - start);
    m_rowSymbols = static_cast<int>(std::sqrt(span / (bins * step)));
    if (m_rowSymbols < 1)
        return true; // less than one extended symbol: nothing to fold
    m_rowCapacity = static_cast<int64_t>(span / step / m_rowSymbols);
    m_rowCapacity = std::max<int64_t>(m_rowCapacity, m_bins);
    m_rowData = TryAllocate<double>(static_cast<size_t>(m_rowCapacity), "the correlator rows");
    if (!m_rowData) {
        m_rowSymbols = 0;
        m_rowCapacity = 0;
        return false;
    }

    // Where each row starts, then the rows side by side: each row is one thread's, its
    // symbols added in order, so the store does not depend on the threads.
    std::vector<WalkPoint> rowStarts{{start, 0.0, 0}};
    int inRow = 0;
    const WalkPoint after = WalkSymbols(rowStarts[0], end, step, m_bins, [&](const WalkPoint&, int64_t, int wraps, const WalkPoint& next) {
        inRow += wraps;
        if (inRow < m_rowSymbols)
            return true;
        ++m_rows;
        rowStarts.push_back(next);
        inRow = 0;
        // Stop when a further row would not fit in the store.
        return static_cast<int64_t>(m_rows + 1) * m_bins <= m_rowCapacity;
    });
    if (rowStarts.back().symbol < after.symbol)
        rowStarts.push_back(after); // the end of the incomplete last row
    ParallelFor(rowStarts.size() - 1, [&](size_t r) {
        CheckCancelled();
        const ProductFold row{&a, &b, m_rowData.get() + r * m_bins};
        FoldRun({{&row, 1}, nullptr, offset}, rowStarts[r], rowStarts[r + 1].symbol - rowStarts[r].symbol, step, m_bins);
    });
    return true;
}

void CeCorrelator::FoldRows(double trialStep)
{
    m_symbols = FoldRowsInto(trialStep, m_fold.get());
}

int CeCorrelator::FoldRowsInto(double trialStep, double* fold) const
{
    std::fill(fold, fold + m_bins, 0.0);
    if (m_bins == 0 || !m_rowData)
        return 0;
    const double bins = m_bins;
    double drift = (m_step - trialStep) * bins * m_rowSymbols;
    if (!std::isfinite(drift))
        drift = 0.0;
    double d = 0.5;
    for (int r = 0; r < m_rows; ++r) {
        const double* row = m_rowData.get() + static_cast<size_t>(r) * m_bins;
        // fold[j] += row[(i0 + j) mod bins], as two straight runs that vectorise.
        const auto i0 = static_cast<size_t>(d);
        const size_t tail = m_bins - i0;
        AddInto(fold, row + i0, tail);
        AddInto(fold + tail, row, i0);
        d = std::fmod(d + drift, bins);
        if (d < 0.0)
            d += bins;
        if (d >= bins) // -tiny + bins rounds to bins
            d = 0.0;
    }
    return m_rowSymbols * m_rows;
}

double CeCorrelator::FoldOnce(const SampleChannel& a, const PartnerChannel& b, int start, int length, int offset,
                              double position, double step, bool countOnly)
{
    return FoldInto(a, b, start, length, offset, position, step, m_fold.get(), m_symbols, countOnly);
}

double CeCorrelator::FoldInto(const SampleChannel& a, const PartnerChannel& b, int start, int length, int offset,
                              double position, double step, double* fold, int& folded, bool countOnly) const
{
    const ProductFold product{&a, &b, fold};
    return FoldEachInto(a, b, countOnly ? std::span<const ProductFold>() : std::span(&product, 1),
                        countOnly ? fold : nullptr, start, length, offset, position, step, folded);
}

int CeCorrelator::FoldOnceInParts(const SampleChannel& a, const PartnerChannel& b, int start, int length, int offset,
                                  double position, double step, int parts, std::vector<double>& partFolds,
                                  std::vector<int>& partSymbols)
{
    partFolds.clear();
    partSymbols.clear();
    const int64_t end = FoldEnd(a, b, start, length, offset, m_bins, step);
    const WalkPoint first{start, ReducedPosition(position, m_bins), 0};
    size_t walked = 0;
    if (m_bins > 0 && end > start)
        walked = WalkSymbols(first, end, step, m_bins, [](const WalkPoint&, int64_t, int, const WalkPoint&) {
                     return true;
                 }).symbol;
    const size_t count = std::min(static_cast<size_t>(std::max(parts, 0)), walked);
    if (count == 0 || !ExactInAnyOrder(walked, step)) {
        FoldOnce(a, b, start, length, offset, position, step);
        return 0;
    }
    // Where each part starts, and the symbols (wraps) it holds.
    std::vector<WalkPoint> marks{first};
    partSymbols.assign(count, 0);
    size_t part = 0;
    WalkSymbols(first, end, step, m_bins, [&](const WalkPoint&, int64_t, int wraps, const WalkPoint& next) {
        partSymbols[part] += wraps;
        if (part + 1 < count && next.symbol == RunStart(walked, count, part + 1)) {
            marks.push_back(next);
            ++part;
        }
        return true;
    });
    partFolds.assign(count * m_bins, 0.0);
    ParallelFor(count, [&](size_t p) {
        const ProductFold product{&a, &b, partFolds.data() + p * m_bins};
        FoldRun({{&product, 1}, nullptr, offset}, marks[p], RunStart(walked, count, p + 1) - RunStart(walked, count, p),
                step, m_bins);
    });
    // The products are integers and their sums exact: the parts add up to FoldOnce's fold.
    std::fill(m_fold.get(), m_fold.get() + m_bins, 0.0);
    m_symbols = 0;
    for (size_t p = 0; p < count; ++p) {
        AddInto(m_fold.get(), partFolds.data() + p * m_bins, m_bins);
        m_symbols += partSymbols[p];
    }
    return static_cast<int>(count);
}

double CeCorrelator::FoldEachInto(const SampleChannel& a, const PartnerChannel& b,
                                  std::span<const ProductFold> products, double* counts, int start, int length,
                                  int offset, double position, double step, int& folded) const
{
    for (const ProductFold& p : products)
        std::fill(p.fold, p.fold + m_bins, 0.0);
    if (counts)
        std::fill(counts, counts + m_bins, 0.0);
    folded = 0;
    if (m_bins == 0)
        return 0.0;
    position = ReducedPosition(position, m_bins);
    // Every product reads where a and b would: none of its channels may be shorter.
    for (const ProductFold& p : products)
        if (p.a->m_count < a.m_count || p.b->Count() < b.Count())
            return position;
    const int64_t end = FoldEnd(a, b, start, length, offset, m_bins, step);
    if (end <= start)
        return position;

    int symbols = 0;
    const WalkPoint first{start, position, 0};
    const Folding folding{products, counts, offset};
    // Runs of symbols side by side, each into folds of its own, added up after: the folds
    // hold integers, so the sums are exact in any grouping (folds too long for that are made
    // in one run).
    const double expected = static_cast<double>(end - start) * step / m_bins;
    const size_t runs = std::min(static_cast<double>(WorkerThreads()), expected / MIN_SYMBOLS_PER_RUN + 1);
    const size_t targets = products.size() + (counts ? 1 : 0);
    std::unique_ptr<double[]> partial =
        runs > 1 ? std::unique_ptr<double[]>(new (std::nothrow) double[(runs - 1) * targets * m_bins]) : nullptr;
    if (!partial) {
        const WalkPoint after = WalkSymbols(first, end, step, m_bins, [&](const WalkPoint& symbol, int64_t samples, int wraps, const WalkPoint&) {
            FoldSymbol(folding, symbol, samples, step);
            symbols += wraps;
            return true;
        });
        folded = symbols;
        return after.position;
    }
    // The walk alone first, marking where every CHECKPOINT-th symbol starts.
    std::vector<WalkPoint> marks{first};
    const WalkPoint after = WalkSymbols(first, end, step, m_bins, [&](const WalkPoint&, int64_t, int wraps, const WalkPoint& next) {
        symbols += wraps;
        if (next.symbol % CHECKPOINT == 0)
            marks.push_back(next);
        return true;
    });
    folded = symbols;
    if (!ExactInAnyOrder(after.symbol, step)) {
        FoldRun(folding, first, after.symbol, step, m_bins);
        return after.position;
    }
    // Run r > 0 folds into partial folds of its own, targets in the products' order and the
    // counts last.
    const auto partialOf = [&](size_t run, size_t target) { return partial.get() + ((run - 1) * targets + target) * m_bins; };
    ParallelFor(runs, [&](size_t run) {
        std::vector<ProductFold> own(products.begin(), products.end());
        Folding runFolding = folding;
        if (run > 0) {
            for (size_t i = 0; i < own.size(); ++i)
                own[i].fold = partialOf(run, i);
            runFolding = {own, counts ? partialOf(run, own.size()) : nullptr, offset};
            std::fill(partialOf(run, 0), partialOf(run, 0) + targets * m_bins, 0.0);
        }
        const size_t from = RunStart(marks.size(), runs, run);
        const size_t to = RunStart(marks.size(), runs, run + 1);
        if (from < to) {
            const size_t last = to < marks.size() ? marks[to].symbol : after.symbol;
            FoldRun(runFolding, marks[from], last - marks[from].symbol, step, m_bins);
        }
    });
    for (size_t run = 1; run < runs; ++run) {
        for (size_t i = 0; i < products.size(); ++i)
            AddInto(products[i].fold, partialOf(run, i), m_bins);
        if (counts)
            AddInto(counts, partialOf(run, products.size()), m_bins);
    }
    return after.position;
}

double CeCorrelator::FindPeak(int width, double& centre) const
{
    return PeakOf(m_fold.get(), m_symbols, width, centre);
}

double CeCorrelator::PeakOf(const double* fold, int symbols, int width, double& centre) const
{
    centre = 0.0;
    if (width < 1 || symbols < 1 || m_bins == 0)
        return 0.0;
    // Sliding sums: the fold holds integers (sums of 16-bit products), so moving the window
    // by one bin gives exactly the sum a fresh addition would.
    double sum = 0.0;
    for (int64_t k = 0; k < width; ++k)
        sum += fold[k % m_bins];
    unsigned int best = 0;
    double max = std::fabs(sum);
    const auto shift = static_cast<unsigned int>(width % m_bins);
    unsigned int enter = shift; // (s + width) mod bins
    for (unsigned int s = 1; s < m_bins; ++s) {
        sum += fold[enter] - fold[s - 1];
        enter = enter + 1 == m_bins ? 0 : enter + 1;
        if (std::fabs(sum) > max) {
            max = std::fabs(sum);
            best = s;
        }
    }
    centre = std::fmod(best + (width - 1) * 0.5, static_cast<double>(m_bins));
    return std::sqrt(max / width / symbols);
}
