#include "DmtBandFilter.h"

#include "spectral/Fft.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Sums the squares of the first count complex points, 2 * count floats, so zero padding never
// counts.
double Power(const float* points, size_t count)
{
    double sum = 0.0;
    for (size_t j = 0; j < 2 * count; ++j)
        sum += static_cast<double>(points[j]) * points[j];
    return sum;
}

// Zeroes the bins away from every tone kept; false when none is kept.
bool MaskToTonesKept(float* spectrum, size_t n, double sampleRate, int marginTones)
{
    bool any = false;
    int lastTone = 0;
    // Primes the cache for tone 0, which bin 0 always maps to.
    bool kept = ToneKept(lastTone, marginTones);
    for (size_t b = 0; b < n; ++b) {
        // Upper bins are negative frequencies: with n = 8, bin 6 becomes -2.
        const double bin = b < n / 2 ? static_cast<double>(b) : static_cast<double>(b) - static_cast<double>(n);
        const auto tone = static_cast<int>(std::lround(bin * sampleRate / static_cast<double>(n) / DMT_TONE_SPACING));
        if (tone != lastTone) { // runs of bins share a tone
            lastTone = tone;
            kept = ToneKept(tone, marginTones);
        }
        if (kept) {
            any = true;
            continue;
        }
        spectrum[2 * b] = 0.0f;
        spectrum[2 * b + 1] = 0.0f;
    }
    return any;
}

} // namespace

bool ToneKept(int k, int marginTones)
{
    // A positive margin keeps k if any tone within reach is in use, which widens the set; a
    // negative margin keeps k only if all of them are, so with -1 an edge tone whose neighbour is
    // unused goes.
    const int reach = std::abs(marginTones);
    bool any = false;
    bool all = true;
    for (int j = k - reach; j <= k + reach; ++j) {
        any = any || ToneInUse(j);
        all = all && ToneInUse(j);
    }
    return marginTones >= 0 ? any : all;
}

BandFilterOutcome KeepTonesInUse(RadiatedChannels& channels, int marginTones)
{
    SampleChannel& real = *channels[0];
    SampleChannel& imaginary = *channels[1];
    const auto count = static_cast<size_t>(real.m_count);
    size_t n = 1;
    while (n < count)
        n *= 2;
    std::vector<float> points(2 * n, 0.0f);
    LoadWindowed(real.m_samples.get(), imaginary.m_samples.get(), count, nullptr, points.data());
    const double before = Power(points.data(), count);

    BandFilterOutcome outcome;
    Fft(points.data(), n, nullptr);
    // A silent recording, or one with no kept tone in its band, returns the default outcome
    // (filtered false, keptPower 1) and leaves the channels unwritten.
    if (before <= 0.0 || !MaskToTonesKept(points.data(), n, real.m_sampleRate, marginTones))
        return outcome;
    // The inverse as conj(FFT(conj(X))); the 1/n goes into the rescaling below.
    for (size_t b = 0; b < n; ++b)
        points[2 * b + 1] = -points[2 * b + 1];
    // The points now hold n times the conjugate of the inverse, which is why Q is negated when
    // written back.
    Fft(points.data(), n, nullptr);
    const double after = Power(points.data(), count);
    outcome.filtered = true;
    // Each amplitude is n times too large, so the power is divided by n squared.
    outcome.keptPower = after / (static_cast<double>(n) * static_cast<double>(n)) / before;
    // Nothing left in the band leaves silence, not a division by zero.
    const double scale = after > 0.0 ? std::sqrt(before / after) : 0.0;
    auto rounded = [&](float value) {
        const long v = std::lround(value * scale);
        outcome.clipped += v < -32767 || v > 32767;
        return static_cast<int16_t>(std::clamp(v, -32767L, 32767L));
    };
    // Only the recording's own count samples are written back; the padding is dropped.
    for (size_t j = 0; j < count; ++j) {
        real.m_samples[j] = rounded(points[2 * j]);
        imaginary.m_samples[j] = rounded(-points[2 * j + 1]);
    }
    return outcome;
}
