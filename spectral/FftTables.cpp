// The FFT's twiddle tables and bit reversal. The twiddles of a half-span h do not depend on
// the transform length, so one table per h serves every length; it is filled by the same
// double-precision recurrence the butterflies would run, so cached and freshly computed
// twiddles are the same numbers. Tables are built on first use, once per process.
#include "spectral/FftKernels.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <numbers>
#include <utility>

namespace fft_detail {
namespace {

// Half-spans up to 2^16 are cached (2 MiB for all of them); larger transforms, which the
// analysis hardly uses, compute their top stages' twiddles on the fly.
constexpr int MAX_CACHED_TWIDDLE_LEVEL = 16;

// In a block that is its own partner, the (high, low) positions that precede the position
// they trade with: each of its 28 exchanges once.
constexpr std::array<std::pair<size_t, size_t>, 28> MakeSelfBlockPairs()
{
    std::array<std::pair<size_t, size_t>, 28> pairs{};
    size_t count = 0;
    for (size_t high = 0; high < BLOCK_POINTS; ++high)
        for (size_t low = 0; low < BLOCK_POINTS; ++low)
            if (high * BLOCK_POINTS + low < BLOCK_REVERSAL[low] * BLOCK_POINTS + BLOCK_REVERSAL[high])
                pairs[count++] = {high, low};
    return pairs;
}

constexpr auto SELF_BLOCK_PAIRS = MakeSelfBlockPairs();

struct TwiddleCache {
    std::array<std::once_flag, MAX_CACHED_TWIDDLE_LEVEL + 1> once;
    std::array<std::unique_ptr<double[]>, MAX_CACHED_TWIDDLE_LEVEL + 1> tables;
    // The built tables, so that every later transform finds them with one load.
    std::array<std::atomic<const double*>, MAX_CACHED_TWIDDLE_LEVEL + 1> ready{};
};

TwiddleCache& Twiddles()
{
    static TwiddleCache cache;
    return cache;
}

constexpr std::array<uint8_t, 256> MakeByteReversal()
{
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        int r = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (i & (1 << bit))
                r |= 0x80 >> bit;
        table[static_cast<size_t>(i)] = static_cast<uint8_t>(r);
    }
    return table;
}

constexpr std::array<uint8_t, 256> BYTE_REVERSAL = MakeByteReversal();

uint64_t Reverse(uint64_t index, int bits)
{
    uint64_t reversed = 0;
    for (int shift = 0; shift < 64; shift += 8)
        reversed = (reversed << 8) | BYTE_REVERSAL[(index >> shift) & 0xff];
    return bits == 0 ? 0 : reversed >> (64 - bits);
}

void SwapPoints(float* data, size_t i, size_t j)
{
    uint64_t a;
    uint64_t b;
    std::memcpy(&a, data + 2 * i, sizeof a);
    std::memcpy(&b, data + 2 * j, sizeof b);
    std::memcpy(data + 2 * i, &b, sizeof b);
    std::memcpy(data + 2 * j, &a, sizeof a);
}

} // namespace

void AdvanceTwiddles(size_t h, double& wr, double& wi, size_t count, double* twr, double* twi)
{
    const double theta = -2.0 * std::numbers::pi / static_cast<double>(2 * h);
    const double halfSine = std::sin(0.5 * theta);
    const double wpr = -2.0 * halfSine * halfSine;
    const double wpi = std::sin(theta);
    for (size_t m = 0; m < count; ++m) {
        twr[m] = wr;
        twi[m] = wi;
        const double oldWr = wr;
        wr = wr + (wr * wpr - wi * wpi);
        wi = wi + (wi * wpr + oldWr * wpi);
    }
}

const double* CachedTwiddles(size_t h)
{
    const int level = std::countr_zero(h);
    if (level > MAX_CACHED_TWIDDLE_LEVEL)
        return nullptr;
    const size_t slot = static_cast<size_t>(level);
    TwiddleCache& cache = Twiddles();
    if (const double* table = cache.ready[slot].load(std::memory_order_acquire))
        return table;
    std::call_once(cache.once[slot], [&] {
        std::unique_ptr<double[]> table(new (std::nothrow) double[2 * h]);
        if (!table)
            return; // the caller falls back to computing them per transform
        double wr = 1.0;
        double wi = 0.0;
        AdvanceTwiddles(h, wr, wi, h, table.get(), table.get() + h);
        cache.tables[slot] = std::move(table);
        cache.ready[slot].store(cache.tables[slot].get(), std::memory_order_release);
    });
    return cache.tables[slot].get();
}

const FirstTwiddles& TwiddlesOfFirstStages()
{
    static const FirstTwiddles twiddles = [] {
        FirstTwiddles made{};
        size_t entry = 0;
        for (size_t h = 1; h <= 4; h *= 2) {
            double wr = 1.0;
            double wi = 0.0;
            double twr[4];
            double twi[4];
            AdvanceTwiddles(h, wr, wi, h, twr, twi);
            for (size_t m = 0; m < h; ++m, ++entry) {
                std::fill(std::begin(made.wr[entry]), std::end(made.wr[entry]), twr[m]);
                std::fill(std::begin(made.wi[entry]), std::end(made.wi[entry]), twi[m]);
            }
        }
        return made;
    }();
    return twiddles;
}

void BitReverse(float* data, size_t n)
{
    const int bits = std::countr_zero(n);
    if (bits < 2 * BLOCK_BITS) {
        for (uint64_t i = 0; i < n; ++i) {
            const uint64_t j = Reverse(i, bits);
            if (i < j)
                SwapPoints(data, i, j);
        }
        return;
    }
    // Index = [high | middle | low] with BLOCK_BITS high and low bits; its reversal is
    // [rev(low) | rev(middle) | rev(high)]. For one middle value the 8 x 8 points form 8 runs
    // of 8 neighbours (a cache line each), and they trade places with the 8 runs of the
    // reversed middle: every line is fetched once instead of once per point.
    const int middleBits = bits - 2 * BLOCK_BITS;
    const size_t rowStride = size_t{1} << (bits - BLOCK_BITS);
    for (uint64_t middle = 0; middle < (uint64_t{1} << middleBits); ++middle) {
        const uint64_t reversedMiddle = Reverse(middle, middleBits);
        if (reversedMiddle < middle)
            continue; // done with its partner
        const size_t base = static_cast<size_t>(middle) << BLOCK_BITS;
        const size_t partnerBase = static_cast<size_t>(reversedMiddle) << BLOCK_BITS;
        if (middle == reversedMiddle) {
            for (const auto& [high, low] : SELF_BLOCK_PAIRS)
                SwapPoints(data, high * rowStride + base + low,
                           BLOCK_REVERSAL[low] * rowStride + base + BLOCK_REVERSAL[high]);
            continue;
        }
        for (size_t high = 0; high < BLOCK_POINTS; ++high)
            for (size_t low = 0; low < BLOCK_POINTS; ++low)
                SwapPoints(data, high * rowStride + base + low,
                           BLOCK_REVERSAL[low] * rowStride + partnerBase + BLOCK_REVERSAL[high]);
    }
}

} // namespace fft_detail
