#include "symbol/FirFilter.h"

#include "samples/SampleChannel.h"
#include "symbol/Sinc.h"
#include "platform/CpuClones.h"
#include "platform/Progress.h"
#include "platform/Trace.h"
#include "platform/WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>
#include <type_traits>
#include <vector>

namespace {

constexpr double PI = std::numbers::pi;
constexpr int PRODUCT_SHIFT = 6;               // each product is shifted before it is summed
constexpr int KAISER_CENTRE = 31;
constexpr double FULL_SCALE = 32767.0;
constexpr double CENTRE_LIMIT = 8388352.0;     // 32767 * 256: the largest centre tap
constexpr int32_t CENTRE_SPLIT_LIMIT = 32766;  // a larger centre tap is kept in two parts
constexpr int CENTRE_LOW_BITS = 14;
constexpr double TINY_ARGUMENT = 1e-20;        // below it sin(x)/x is taken as 1
// Outputs computed together: their 32-bit sums and the input they read stay in the
// first-level cache while every tap is added in.
constexpr int BLOCK = 1024;
// Runs of blocks per worker thread: enough to even out the threads' pace.
constexpr size_t RUNS_PER_THREAD = 4;
// A quotient clamped to this still gives the same clamped filtered and residual samples,
// and fits 32 bits.
constexpr double QUOTIENT_LIMIT = 131072.0;
// Larger divisors (a gain near 0) make every quotient 0, as sums stay below 2^34; capping
// them keeps the double-precision division exact.
constexpr double DIVISOR_LIMIT = 9007199254740992.0; // 2^53

// Truncation toward zero that turns NaN into 0 and saturates instead of overflowing, so
// a design fed with absurd arguments gives odd taps rather than undefined behaviour.
int32_t TruncateClamped(double value, double limit)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int32_t>(std::clamp(value, -limit, limit));
}

int16_t Clamp16(int32_t value)
{
    return static_cast<int16_t>(std::clamp(value, -32767, 32767));
}

// Kaiser window at x in [-1, 1].
double KaiserWindow(double x, double beta)
{
    return BesselI0(beta * std::sqrt(std::max(0.0, 1.0 - x * x))) / BesselI0(beta);
}

// The integer divisor of the fixed-point arithmetic, held as a double: every sum is an
// integer below 2^34, so a correctly rounded double quotient truncates to exactly the
// quotient of a 64-bit integer division, and the division vectorises. 0 when unusable:
// a gain of 0 (no design) or above 512 leaves nothing to divide by.
double Divisor(double gain)
{
    const double divisor = std::trunc(32768.0 / gain / 64.0);
    if (!std::isfinite(divisor) || divisor == 0.0)
        return 0.0;
    return std::clamp(divisor, -DIVISOR_LIMIT, DIVISOR_LIMIT);
}

// The hot loop, three taps per pass over the block so the sums are loaded and stored a third
// as often: g++ -O3 vectorises it for SSE2 as pmullw/pmulhw, unpacks, packed arithmetic
// shifts and adds, eight outputs at a time (sixteen in the AVX2 clone, thirty-two in the
// AVX-512 one; integer arithmetic, so the same results). The shift stays per product as
// the fixed-point arithmetic prescribes. Kept out of line so that the vectoriser sees
// 16-bit taps.
CLONE_BODY
void AccumulateTapsLoop(int32_t* __restrict sums, const int16_t* __restrict first, const int16_t* __restrict second,
                        const int16_t* __restrict third, int count, int16_t firstTap, int16_t secondTap,
                        int16_t thirdTap)
{
    for (int k = 0; k < count; ++k) {
        sums[k] += ((first[k] * firstTap) >> PRODUCT_SHIFT) + ((second[k] * secondTap) >> PRODUCT_SHIFT) +
                   ((third[k] * thirdTap) >> PRODUCT_SHIFT);
    }
}
constexpr auto AccumulateTaps = CLONED_FOR_AVX512(AccumulateTapsLoop);

// Adds the centre tap's upper part, divides and keeps the quotient; vectorises as well
// (correctly rounded division and exact conversions: every clone gives the same quotients).
CLONE_BODY
void QuotientsLoop(int32_t* __restrict quotients, const int32_t* __restrict sums, const int16_t* __restrict centre,
                   int count, double highScale, double divisor)
{
    for (int k = 0; k < count; ++k) {
        const double total = static_cast<double>(sums[k]) + static_cast<double>(centre[k]) * highScale;
        const double quotient = std::clamp(total / divisor, -QUOTIENT_LIMIT, QUOTIENT_LIMIT);
        quotients[k] = static_cast<int32_t>(quotient);
    }
}
constexpr auto Quotients = CLONED_FOR_AVX512(QuotientsLoop);

// The filtered samples: the quotients held within +-32767.
CLONE_BODY
void StoreClampedLoop(int16_t* __restrict out, const int32_t* __restrict quotients, int count)
{
    for (int k = 0; k < count; ++k)
        out[k] = Clamp16(quotients[k]);
}
constexpr auto StoreClamped = CLONED_FOR_AVX512(StoreClampedLoop);

// The residual samples: the centre samples less the quotients, held within +-32767.
CLONE_BODY
void StoreResidualLoop(int16_t* __restrict out, const int16_t* __restrict centre, const int32_t* __restrict quotients,
                       int count)
{
    for (int k = 0; k < count; ++k)
        out[k] = Clamp16(centre[k] - quotients[k]);
}
constexpr auto StoreResidual = CLONED_FOR_AVX512(StoreResidualLoop);

// to[j] = from[j * step]; with a constant step g++ vectorises the gather.
template <typename Step>
void TakeEvery(int16_t* __restrict to, const int16_t* __restrict from, size_t count, Step step)
{
    for (size_t j = 0; j < count; ++j)
        to[j] = from[j * step];
}

// The samples one block of outputs reads, split by input phase so that every tap walks a
// contiguous array: phase f holds input[first + j * decimation + f]. Only the phases some
// tap uses are copied; with decimation 1 the input itself is used.
class PhaseBuffer {
public:
    bool Allocate(int taps, int decimation)
    {
        m_decimation = decimation;
        if (decimation == 1)
            return true;
        m_phases = std::min(decimation, taps);
        m_stride = static_cast<size_t>(BLOCK) + static_cast<size_t>((taps - 1) / decimation) + 1;
        m_store.reset(new (std::nothrow) int16_t[static_cast<size_t>(m_phases) * m_stride]);
        return m_store != nullptr;
    }

    // Fills the phases for `count` outputs whose first one reads input[first].
    void Load(const int16_t* input, size_t first, int count, int taps)
    {
        if (m_decimation == 1) {
            m_direct = input + first;
            return;
        }
        for (int phase = 0; phase < m_phases; ++phase) {
            const size_t length = static_cast<size_t>(count) + static_cast<size_t>((taps - 1 - phase) / m_decimation);
            const int16_t* from = input + first + static_cast<size_t>(phase);
            int16_t* to = m_store.get() + static_cast<size_t>(phase) * m_stride;
            if (m_decimation == 2)
                TakeEvery(to, from, length, std::integral_constant<size_t, 2>()); // the halving stages
            else
                TakeEvery(to, from, length, static_cast<size_t>(m_decimation));
        }
    }

    // The samples tap t multiplies, output k of the block reading element k.
    const int16_t* ForTap(int tap) const
    {
        if (m_decimation == 1)
            return m_direct + tap;
        return m_store.get() + static_cast<size_t>(tap % m_decimation) * m_stride + static_cast<size_t>(tap / m_decimation);
    }

private:
    int m_decimation = 1;
    int m_phases = 0;
    size_t m_stride = 0;
    std::unique_ptr<int16_t[]> m_store;
    const int16_t* m_direct = nullptr;
};

// Filters the outputs [from, to) block by block into whichever output channels are given;
// false when the working memory cannot be had.
bool FilterBlocks(const FirFilter& filter, double divisor, const SampleChannel& input, int decimation, int start,
                  int32_t from, int32_t to, SampleChannel* filtered, SampleChannel* residual)
{
    const int taps = filter.m_taps;
    const int16_t* coefficients = filter.m_coefficients.get();
    PhaseBuffer phases;
    std::unique_ptr<int32_t[]> sums(new (std::nothrow) int32_t[2 * BLOCK]);
    std::unique_ptr<int[]> nonZero(new (std::nothrow) int[static_cast<size_t>(taps)]);
    if (!sums || !nonZero || !phases.Allocate(taps, decimation))
        return false;

    int nonZeroCount = 0;
    for (int t = 0; t < taps; ++t) {
        if (coefficients[t] != 0)
            nonZero[nonZeroCount++] = t;
    }
    int32_t* blockSums = sums.get();
    int32_t* quotients = sums.get() + BLOCK;
    const int centre = (taps - 1) / 2;
    const double highScale = filter.m_centreHigh * 256.0;
    for (int32_t first = from; first < to; first += BLOCK) {
        CheckCancelled();
        const int count = static_cast<int>(std::min<int32_t>(BLOCK, to - first));
        phases.Load(input.m_samples.get(), static_cast<size_t>(start) + static_cast<size_t>(first) * static_cast<size_t>(decimation),
                    count, taps);
        std::memset(blockSums, 0, sizeof(int32_t) * static_cast<size_t>(count));
        // Zero taps add nothing; a group short of three is filled with zero taps on the
        // samples of its first.
        for (int i = 0; i < nonZeroCount; i += 3) {
            const int t0 = nonZero[i];
            const int t1 = i + 1 < nonZeroCount ? nonZero[i + 1] : t0;
            const int t2 = i + 2 < nonZeroCount ? nonZero[i + 2] : t0;
            const int16_t tap1 = i + 1 < nonZeroCount ? coefficients[t1] : int16_t{0};
            const int16_t tap2 = i + 2 < nonZeroCount ? coefficients[t2] : int16_t{0};
            AccumulateTaps(blockSums, phases.ForTap(t0), phases.ForTap(t1), phases.ForTap(t2), count, coefficients[t0],
                           tap1, tap2);
        }
        const int16_t* centreSamples = phases.ForTap(centre);
        Quotients(quotients, blockSums, centreSamples, count, highScale, divisor);
        if (filtered)
            StoreClamped(filtered->m_samples.get() + first, quotients, count);
        if (residual)
            StoreResidual(residual->m_samples.get() + first, centreSamples, quotients, count);
    }
    return true;
}

// FilterBlocks over all outputs, in runs of whole blocks on the worker threads: every
// output depends on the input alone, so the runs may go in any order.
bool FilterAllBlocks(const FirFilter& filter, double divisor, const SampleChannel& input, int decimation, int start,
                     int32_t outCount, SampleChannel* filtered, SampleChannel* residual)
{
    const size_t blocks = (static_cast<size_t>(outCount) + BLOCK - 1) / BLOCK;
    const size_t runs = std::min(blocks, static_cast<size_t>(WorkerThreads()) * RUNS_PER_THREAD);
    std::vector<char> done(runs, 0);
    ParallelFor(runs, [&](size_t run) {
        const auto from = static_cast<int32_t>(RunStart(blocks, runs, run) * BLOCK);
        const auto to = static_cast<int32_t>(std::min<size_t>(RunStart(blocks, runs, run + 1) * BLOCK, static_cast<size_t>(outCount)));
        done[run] = FilterBlocks(filter, divisor, input, decimation, start, from, to, filtered, residual) ? 1 : 0;
    });
    return std::all_of(done.begin(), done.end(), [](char ok) { return ok != 0; });
}

} // namespace

double BesselI0(double x)
{
    const double quarterSquare = x * x / 4.0;
    double term = 1.0;
    double sum = 1.0;
    for (int k = 1; k <= 20; ++k) {
        term *= quarterSquare / (static_cast<double>(k) * k);
        sum += term;
    }
    return sum;
}

void FirFilter::Reset(int taps)
{
    m_coefficients.reset(new (std::nothrow) int16_t[static_cast<size_t>(taps)]());
    m_taps = m_coefficients ? static_cast<int16_t>(taps) : 0;
    m_centreHigh = 0;
    m_gain = 0.0;
}

void FirFilter::DesignKaiser(double lowPassEdge, double highPassEdge, double beta, double delay)
{
    Reset(KAISER_TAPS);
    if (m_taps == 0)
        return;
    const double centre = delay + KAISER_CENTRE;

    double scale = FULL_SCALE;
    double lowPassShare = 1.0;
    double highPassExcess = 0.0; // the high-pass's unit impulse, folded into the centre
    double gain = lowPassEdge / PI;
    if (highPassEdge != 0.0) {
        gain = highPassEdge / PI;
        lowPassShare = lowPassEdge / highPassEdge;
        highPassExcess = PI / highPassEdge - 1.0;
        if (highPassExcess > 1.0) {
            scale = FULL_SCALE / highPassExcess;
            gain = highPassEdge / PI * highPassExcess;
        }
        if (lowPassEdge != 0.0) {
            scale *= 0.5;
            gain *= 2.0;
        }
    }

    double response[KAISER_TAPS];
    for (int i = 0; i < KAISER_TAPS; ++i) {
        const double t = i - centre;
        double value = 0.0;
        if (lowPassEdge != 0.0)
            value += lowPassShare * scale * Sinc(lowPassEdge * t);
        if (highPassEdge != 0.0) {
            const double argument = highPassEdge * t;
            value += std::fabs(argument) <= TINY_ARGUMENT ? highPassExcess * scale : -scale * std::sin(argument) / argument;
        }
        response[i] = value * KaiserWindow(2.0 * i / (KAISER_TAPS - 1) - 1.0, beta);
    }

    // Full scale for the largest outer tap; only the centre tap may grow beyond 16 bits,
    // and then by at most a factor 256.
    double peak = 0.0;
    for (int i = 0; i < KAISER_TAPS; ++i) {
        if (i != KAISER_CENTRE && std::fabs(response[i]) > peak)
            peak = std::fabs(response[i]);
    }
    const double centreMagnitude = std::fabs(response[KAISER_CENTRE]);
    double factor = peak > 0.0 ? FULL_SCALE / peak : INFINITY;
    if (!(factor * centreMagnitude <= CENTRE_LIMIT))
        factor = centreMagnitude > 0.0 ? CENTRE_LIMIT / centreMagnitude : 1.0;
    m_gain = gain / factor;

    for (int i = 0; i < KAISER_TAPS; ++i) {
        if (i == KAISER_CENTRE) {
            const int32_t value = TruncateClamped(response[i] * factor, CENTRE_LIMIT);
            if (std::abs(value) > CENTRE_SPLIT_LIMIT) {
                m_centreHigh = static_cast<int16_t>(value >> CENTRE_LOW_BITS);
                m_coefficients[i] = static_cast<int16_t>(value - m_centreHigh * (1 << CENTRE_LOW_BITS));
                continue;
            }
            m_coefficients[i] = static_cast<int16_t>(value);
        } else {
            m_coefficients[i] = static_cast<int16_t>(TruncateClamped(response[i] * factor, FULL_SCALE));
        }
    }
}

void FirFilter::DesignShortLowPass(double beta, double edge)
{
    Reset(SHORT_TAPS);
    if (m_taps == 0)
        return;
    m_gain = edge / PI;
    const int half = (SHORT_TAPS - 1) / 2;
    for (int i = 0; i < SHORT_TAPS; ++i) {
        const double tap = FULL_SCALE * Sinc((i - half) * edge) * KaiserWindow(static_cast<double>(i) / half - 1.0, beta);
        m_coefficients[i] = static_cast<int16_t>(TruncateClamped(tap, FULL_SCALE));
    }
}

int32_t FirFilter::OutputCount(const SampleChannel& input, int decimation, int start, int maxLength) const
{
    if (m_taps <= 0 || decimation < 1 || start < 0)
        return 0;
    int64_t used = input.m_count;
    if (maxLength > 0 && maxLength < used)
        used = maxLength;
    const int64_t span = used - m_taps;
    if (span < 0)
        return 0;
    // The plain count, (used - taps) / decimation, assumes start 0; a later start must
    // not read beyond the samples used.
    const int64_t plain = span / decimation;
    const int64_t fits = span >= start ? (span - start) / decimation + 1 : 0;
    return static_cast<int32_t>(std::min(plain, fits));
}

bool FirFilter::Filter(std::unique_ptr<SampleChannel>* filtered, std::unique_ptr<SampleChannel>* residual,
                       const SampleChannel& input, int decimation, int start, int maxLength) const
{
    if (filtered)
        filtered->reset();
    if (residual)
        residual->reset();
    const double divisor = Divisor(m_gain);
    if (m_taps <= 0 || !m_coefficients || divisor == 0.0 || decimation < 1 || start < 0) {
        Trace("Filter refused: taps=%d, gain=%g, decimation=%d, start=%d\n", m_taps, m_gain, decimation, start);
        return false;
    }

    const int32_t outCount = OutputCount(input, decimation, start, maxLength);
    // Every output sample is written below, block by block.
    const double rate = input.m_sampleRate / decimation;
    std::unique_ptr<SampleChannel> filteredOut = filtered ? SampleChannel::Create(outCount, rate, SampleFill::Uninitialised) : nullptr;
    std::unique_ptr<SampleChannel> residualOut = residual ? SampleChannel::Create(outCount, rate, SampleFill::Uninitialised) : nullptr;
    if ((filtered && !filteredOut) || (residual && !residualOut) ||
        !FilterAllBlocks(*this, divisor, input, decimation, start, outCount, filteredOut.get(), residualOut.get())) {
        Trace("Filter: no memory for %d output samples\n", outCount);
        return false;
    }

    if (filtered)
        *filtered = std::move(filteredOut);
    if (residual)
        *residual = std::move(residualOut);
    return true;
}
