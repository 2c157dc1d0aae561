#include "symbol/CeCrossSpectrum.h"

#include "platform/CpuClones.h"
#include "platform/Progress.h"
#include "platform/Trace.h"
#include "platform/WorkerPool.h"
#include "spectral/Fft.h"
#include "samples/Allocation.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Working memory for the sets transformed side by side in one round.
constexpr size_t ROUND_BYTES = size_t{4} << 20;

// One window of N points from sample p on, as (I, Q) pairs, tapered as they are converted.
void Load(float* buffer, ChannelSpan channels, int64_t p, int points, const float* taper)
{
    LoadWindowed(channels[0]->m_samples.get() + p, channels.size() < 2 ? nullptr : channels[1]->m_samples.get() + p,
                 static_cast<size_t>(points), taper, buffer);
}

// product = second * conj(first), point by point, for `points` interleaved complex points.
// Not built for AVX-512: GCC 12 turns these complex products into fused multiply-adds
// (vfmsubadd) wherever the target has them, contraction off or not.
CLONE_BODY
void CrossProductsLoop(const float* __restrict first, const float* __restrict second, size_t points,
                       float* __restrict product)
{
    for (size_t k = 0; k < points; ++k) {
        const float a0 = first[2 * k], b0 = first[2 * k + 1];
        const float a1 = second[2 * k], b1 = second[2 * k + 1];
        product[2 * k] = a1 * a0 + b1 * b0;
        product[2 * k + 1] = b1 * a0 - a1 * b0;
    }
}
constexpr auto CrossProducts = CLONED_FOR_AVX2(CrossProductsLoop);

CLONE_BODY
void AddToSumsLoop(double* __restrict sum, const float* __restrict product, size_t count)
{
    for (size_t k = 0; k < count; ++k)
        sum[k] += product[k];
}
constexpr auto AddToSums = CLONED_FOR_AVX512(AddToSumsLoop);

// power[k] += |product k|^2, for `points` interleaved complex points. AVX2 at most, as the
// products above: a sum of two squares is what an AVX-512 build would fuse.
CLONE_BODY
void AddPowersLoop(double* __restrict power, const float* __restrict product, size_t points)
{
    for (size_t k = 0; k < points; ++k) {
        const double a = product[2 * k];
        const double b = product[2 * k + 1];
        power[k] += a * a + b * b;
    }
}
constexpr auto AddPowers = CLONED_FOR_AVX2(AddPowersLoop);

} // namespace

bool CeCrossSpectrum(ChannelSpan channels, int length, double position, int window, double symRepeat,
                     double symWidth, double rotate, CrossSpectrum& out)
{
    out = {};
    int64_t end = std::min<int64_t>(channels[0]->m_count, length);
    if (channels.size() > 1)
        end = std::min<int64_t>(end, channels[1]->m_count);

    // A window under 2 points (an extension of less than 1/3 sample) still gets 2, so that
    // the tapers and the flat top stay non-negative.
    const int w = std::max((window + 1) & ~1, 2);
    const int t = std::max(1, w / 5);
    const int l = 2 * t;
    const int m = w + l;
    int n = 2;
    while (n < m)
        n *= 2;
    const std::unique_ptr<float[]> taper = MakeFftWindow(n, w - l, n - m);

    const auto points = static_cast<size_t>(n);
    auto sum = TryAllocate<double>(2 * points, "the cross-spectrum");
    auto real = TryAllocateUncleared<double>(points, "the cross-spectrum");
    auto imaginary = TryAllocateUncleared<double>(points, "the cross-spectrum");
    auto power = TryAllocate<double>(points, "the cross-spectrum");
    if (!sum || !real || !imaginary || !power)
        return false;

    position = position + symRepeat - n / 2;
    const auto intOffset = static_cast<int>(std::floor(symWidth + 0.5));
    const double fract = symWidth - intOffset;
    Trace("intOffset = %d fractOffset = %f\n", intOffset, fract);

    // Where every set's first window starts.
    std::vector<int64_t> starts;
    const auto limit = static_cast<int64_t>(static_cast<double>(end) - n - symRepeat - 1);
    // A step of at least one sample keeps the loop within the recording's length (a step
    // too small to move the position would never end it); a window that would start before
    // the recording (a shift far to the left) is left out.
    for (; symRepeat >= 1 && position < limit; position += symRepeat) {
        const auto p = static_cast<int64_t>(std::floor(position + 0.5));
        if (p >= 0 && p + intOffset >= 0)
            starts.push_back(p);
    }

    // Rounds of sets: the workers transform them side by side into single-precision
    // products, which are then added into the double sums in set order, as one thread would.
    const size_t threads = static_cast<size_t>(WorkerThreads());
    const size_t slots = std::min(starts.size(), std::clamp<size_t>(ROUND_BYTES / (6 * points * sizeof(float)), 1, 64 * threads));
    const size_t values = 2 * points;
    auto products = TryAllocateUncleared<float>(std::max<size_t>(slots, 1) * 2 * points, "the cross-spectrum");
    auto windows = TryAllocateUncleared<float>(std::max<size_t>(slots, 1) * 4 * points, "the cross-spectrum");
    if (!products || !windows)
        return false;
    for (size_t round = 0; round < starts.size(); round += slots) {
        CheckCancelled();
        const size_t count = std::min(slots, starts.size() - round);
        ParallelFor(std::min(count, threads), [&](size_t run) {
            for (size_t slot = RunStart(count, threads, run); slot < RunStart(count, threads, run + 1); ++slot) {
                float* first = windows.get() + slot * 4 * points;
                float* second = first + 2 * points;
                float* product = products.get() + slot * 2 * points;
                const int64_t p = starts[round + slot];
                Load(first, channels, p, n, taper.get());
                Load(second, channels, p + intOffset, n, taper.get());
                Fft(first, points, nullptr);
                Fft(second, points, nullptr);
                CrossProducts(first, second, points, product);
            }
        });
        for (size_t slot = 0; slot < count; ++slot) {
            AddToSums(sum.get(), products.get() + slot * values, values);
            AddPowers(power.get(), products.get() + slot * values, points);
        }
    }
    const int sets = static_cast<int>(starts.size());

    // Zero frequency to the middle, then remove the delay's phase slope and the rotation.
    std::swap_ranges(sum.get(), sum.get() + points, sum.get() + points);
    std::swap_ranges(power.get(), power.get() + points / 2, power.get() + points / 2);
    for (size_t i = 0; i < points; ++i) {
        const double a = sum[2 * i];
        const double b = sum[2 * i + 1];
        const double theta =
            (n / 2 - static_cast<double>(i)) * 2 * std::numbers::pi * fract / n + rotate;
        const double c = std::cos(theta);
        const double s = std::sin(theta);
        real[i] = static_cast<float>(a * c + b * s);
        imaginary[i] = static_cast<float>(b * c - a * s);
    }
    out.m_points = n;
    out.m_real = std::move(real);
    out.m_imaginary = std::move(imaginary);
    out.m_power = std::move(power);
    out.m_sets = sets;
    return true;
}
