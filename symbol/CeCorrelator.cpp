#include "symbol/CeCorrelator.h"

#include "samples/SampleChannel.h"
#include "platform/Trace.h"
#include "samples/Allocation.h"

#include <algorithm>
#include <cmath>

namespace {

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

// Adds the products a[k] * b[k] of one symbol into the bins their positions fall in. Every
// position is below `bins` by SymbolSamples, so the index stays inside the target.
// The step is within a few hundred ppm of 1, so the bin advances with the sample over long
// runs, broken only where the position gains or loses a whole bin; each run is one
// contiguous, vectorisable addition. The run ends are found from the step and then checked
// against BinOf, so every product lands in the bin its own position gives.
void AddSymbol(double* target, const int16_t* a, const int16_t* b, int64_t count, double position, double step)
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
        double* run = target + (first + k);
        const int16_t* runA = a + k;
        const int16_t* runB = b + k;
        const int64_t length = end - k;
        for (int64_t j = 0; j < length; ++j)
            run[j] += static_cast<float>(runA[j]) * static_cast<float>(runB[j]);
        k = end;
    }
}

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

// Adds 1 for every sample of one symbol to the bin its position gives: what AddSymbol
// would add for products that are all 1.
void CountSymbol(double* target, int64_t count, double position, double step)
{
    for (int64_t k = 0; k < count; ++k)
        target[BinOf(position, k, step)] += 1.0;
}

// Folds one symbol after another, from sample n and `position` on, into `target`. After
// each symbol afterSymbol(wraps) gives the target of the next one, or null to stop; the walk
// also stops once a symbol ends at or beyond `end`. Returns the position after the last.
// With `countOnly` each sample adds 1 instead of its product.
template <typename AfterSymbol>
double FoldSymbols(const SampleChannel& a, const SampleChannel& b, int64_t n, int64_t end, int offset,
                   double position, double step, unsigned int bins, double* target, AfterSymbol afterSymbol,
                   bool countOnly = false)
{
    const int16_t* as = a.m_samples.get();
    const int16_t* bs = b.m_samples.get();
    for (;;) {
        const int64_t samples = SymbolSamples(position, step, bins);
        if (countOnly)
            CountSymbol(target, samples, position, step);
        else
            AddSymbol(target, as + n, bs + n + offset, samples, position, step);
        n += samples;
        int wraps = 0;
        position = NextSymbolStart(position, samples, step, bins, wraps);
        target = afterSymbol(wraps);
        if (!target || n >= end)
            return position;
    }
}

// First sample at which no further symbol may start: a symbol started before it ends with
// both a and b still inside their channels. The symbol spans bins / step samples; the
// margin covers that also for steps below 1, where bins * step alone would fall short.
int64_t RangeEnd(const SampleChannel& a, const SampleChannel& b, int start, int length, int offset, double bins,
                 double step)
{
    const auto symbolSpan = static_cast<int64_t>(std::ceil(bins / step));
    const int64_t margin = std::max(static_cast<int64_t>(bins * step), symbolSpan);
    int64_t end = static_cast<int64_t>(b.m_count) - margin - offset - 2;
    end = std::min(end, static_cast<int64_t>(a.m_count) - symbolSpan - 2);
    return std::min(end, static_cast<int64_t>(start) + std::max(length, 0));
}

void AddInto(double* sum, const double* values, size_t count)
{
    for (size_t j = 0; j < count; ++j)
        sum[j] += values[j];
}

bool UsableStep(double step, unsigned int bins)
{
    // A step this small would make one symbol longer than any recording.
    return std::isfinite(step) && step > 1e-9 && step < 2.0 * bins + 1.0;
}

// RangeEnd for a fold that can be made; otherwise `start`, so that nothing is folded.
int64_t FoldEnd(const SampleChannel& a, const SampleChannel& b, int start, int length, int offset, unsigned int bins,
                double step)
{
    if (bins == 0 || !UsableStep(step, bins) || start < 0 || static_cast<int64_t>(start) + offset < 0)
        return start;
    return RangeEnd(a, b, start, length, offset, bins, step);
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

bool CeCorrelator::Accumulate(const SampleChannel& a, const SampleChannel& b, int start, int length, int offset,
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

    int inRow = 0;
    double* row = m_rowData.get();
    FoldSymbols(a, b, start, end, offset, 0.0, step, m_bins, row, [&](int wraps) -> double* {
        inRow += wraps;
        if (inRow < m_rowSymbols)
            return row;
        ++m_rows;
        row += m_bins;
        inRow = 0;
        // Stop when a further row would not fit in the store.
        return static_cast<int64_t>(m_rows + 1) * m_bins > m_rowCapacity ? nullptr : row;
    });
    return true;
}

void CeCorrelator::FoldRows(double trialStep)
{
    double* fold = m_fold.get();
    std::fill(fold, fold + m_bins, 0.0);
    m_symbols = 0;
    if (m_bins == 0 || !m_rowData)
        return;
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
    m_symbols = m_rowSymbols * m_rows;
}

double CeCorrelator::FoldOnce(const SampleChannel& a, const SampleChannel& b, int start, int length, int offset,
                              double position, double step, bool countOnly)
{
    double* fold = m_fold.get();
    std::fill(fold, fold + m_bins, 0.0);
    m_symbols = 0;
    if (m_bins == 0)
        return 0.0;
    const double bins = m_bins;
    // A start between the last bin and the unrounded symbol length belongs to bin 0 of the
    // next turn; reducing it keeps every product inside the fold.
    position = std::isfinite(position) ? std::fmod(position, bins) : 0.0;
    if (position < 0.0)
        position += bins;
    if (position >= bins)
        position = 0.0;
    const int64_t end = FoldEnd(a, b, start, length, offset, m_bins, step);
    if (end <= start)
        return position;

    int symbols = 0;
    position = FoldSymbols(
        a, b, start, end, offset, position, step, m_bins, fold,
        [&](int wraps) {
            symbols += wraps;
            return fold;
        },
        countOnly);
    m_symbols = symbols;
    return position;
}

double CeCorrelator::FindPeak(int width, double& centre) const
{
    centre = 0.0;
    if (width < 1 || m_symbols < 1 || m_bins == 0)
        return 0.0;
    const double* fold = m_fold.get();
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
    return std::sqrt(max / width / m_symbols);
}
