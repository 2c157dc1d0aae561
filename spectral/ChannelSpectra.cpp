#include "spectral/ChannelSpectra.h"

#include "calibration/CalibrationTable.h"
#include "platform/CpuClones.h"
#include "platform/Progress.h"
#include "platform/WorkerPool.h"
#include "samples/Allocation.h"
#include "spectral/Fft.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

// The power sums of 16-bit samples stay below 1e26 for any transform length and recording
// length the reader allows; a gain of 100 dB (1e10 in power) keeps them below the float
// maximum of 3.4e38.
constexpr double RESPONSE_LIMIT_DB = 100.0;
// Working memory for the powers of the segments transformed side by side in one round, and
// the segments of a round per worker thread.
constexpr size_t ROUND_BYTES = size_t{8} << 20;
constexpr size_t SEGMENTS_PER_THREAD = 8;

// power[i] = |transform[i]|^2 for interleaved complex points.
CLONE_BODY
void PowersLoop(const float* __restrict transform, size_t bins, float* __restrict power)
{
    for (size_t i = 0; i < bins; ++i)
        power[i] = transform[2 * i] * transform[2 * i] + transform[2 * i + 1] * transform[2 * i + 1];
}
constexpr auto Powers = CLONED_FOR_AVX512(PowersLoop);

CLONE_BODY
void AddPowersLoop(float* __restrict sum, const float* __restrict power, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        sum[i] += power[i];
}
constexpr auto AddPowers = CLONED_FOR_AVX512(AddPowersLoop);

const int16_t* SamplesOf(const SampleChannel* channel)
{
    return channel ? channel->m_samples.get() : nullptr;
}

int UsableCount(const SampleChannel* channel)
{
    return SamplesOf(channel) ? std::max(channel->m_count, 0) : 0;
}

template <typename T>
std::unique_ptr<T[]> CopyOf(const T* values, size_t count, const char* what)
{
    if (!values)
        return nullptr;
    std::unique_ptr<T[]> copy = TryAllocateUncleared<T>(count, what);
    if (copy)
        std::copy_n(values, count, copy.get());
    return copy;
}

} // namespace

ChannelSpectra::ChannelSpectra(ChannelSpan channels, int channelCount, int fftLength, double centreFrequency,
                               bool storeFrames, CalibrationTable* hereCalibration, const float* notchMask,
                               CalibrationTable* responseCalibration)
    : m_centreFrequency(centreFrequency), m_hereCalibration(hereCalibration)
{
    const SampleChannel* first = channels.empty() ? nullptr : channels[0].get();
    // Without a second channel there is no imaginary part to pair with the first.
    const SampleChannel* second = channelCount >= 2 && channels.size() >= 2 ? channels[1].get() : nullptr;
    m_channelCount = second ? 2 : 1;
    if (first)
        m_sampleRate = first->m_sampleRate;
    m_sampleCount = UsableCount(first);
    // Segments read both channels at the same positions: never past the shorter one.
    if (second)
        m_sampleCount = std::min(m_sampleCount, UsableCount(second));
    Build(first, second, fftLength, notchMask, storeFrames, responseCalibration);
}

ChannelSpectra::ChannelSpectra(const ChannelSpectra& source, CalibrationTable* hereCalibration,
                               const ChannelSpectra* there, CalibrationTable* thereCalibration)
    : m_sampleRate(source.m_sampleRate),
      m_centreFrequency(source.m_centreFrequency),
      m_displayUnit(source.m_displayUnit),
      m_channelCount(source.m_channelCount),
      m_sampleCount(source.m_sampleCount),
      m_fftLength(source.m_fftLength),
      m_binCount(source.m_binCount),
      m_hop(source.m_hop),
      m_notchThreshold(source.m_notchThreshold),
      m_notchedPercent(source.m_notchedPercent),
      m_storedCount(source.m_storedCount),
      m_hereCalibration(hereCalibration),
      m_thereCalibration(thereCalibration),
      m_level(source.m_level)
{
    const size_t length = static_cast<size_t>(m_fftLength);
    const size_t bins = static_cast<size_t>(m_binCount);
    m_notchMask = CopyOf(source.m_notchMask.get(), length, "the copied notch mask");
    m_noiseFloor = CopyOf(source.m_noiseFloor.get(), length, "the copied noise floor");
    m_spectrum = CopyOf(source.m_spectrum.get(), bins, "the copied spectrum");
    if (!m_spectrum)
        m_binCount = 0;
    if (there) {
        m_thereLevel = there->m_level;
        PlaceThereSpectrum(*there);
    }
}

void ChannelSpectra::PlaceThereSpectrum(const ChannelSpectra& there)
{
    // Each bin of the first recording takes the second's nearest bin at the same absolute
    // frequency, so that recordings tuned or sampled differently line up. The bins the
    // second covers are one run, as the mapping is linear.
    const size_t bins = static_cast<size_t>(m_binCount);
    m_thereSpectrum = TryAllocate<float>(std::max(bins, static_cast<size_t>(m_fftLength)), "the second recording's spectrum");
    m_thereFirstBin = 0;
    m_thereBins = 0;
    if (!m_thereSpectrum || !there.m_spectrum || there.m_binCount <= 0 || there.m_fftLength <= 0 ||
        !(there.m_sampleRate > 0) || !(m_sampleRate > 0) || m_fftLength <= 0)
        return;
    for (size_t i = 0; i < bins; ++i) {
        const double j = std::round(there.BinOfFrequency(FrequencyOfBin(static_cast<double>(i))));
        if (!(j >= 0 && j < there.m_binCount))
            continue;
        m_thereSpectrum[i] = there.m_spectrum[static_cast<size_t>(j)];
        if (m_thereBins++ == 0)
            m_thereFirstBin = static_cast<int>(i);
    }
}

ChannelSpectra::~ChannelSpectra() = default;

double ChannelSpectra::FrequencyOfBin(double bin) const
{
    const double offset = m_channelCount != 1 ? m_fftLength / 2 : 0;
    return m_centreFrequency + (bin - offset) * (m_sampleRate / m_fftLength);
}

double ChannelSpectra::BinOfFrequency(double frequency) const
{
    const double offset = m_channelCount != 1 ? m_fftLength / 2 : 0;
    return (frequency - m_centreFrequency) / (m_sampleRate / m_fftLength) + offset;
}

void ChannelSpectra::FitLength(int fftLength, const float*& notchMask)
{
    // The transform stops shrinking at 2 points: a shorter one would have no hop to step by.
    int n = fftLength < 2 ? 2 : static_cast<int>(std::bit_floor(static_cast<unsigned>(fftLength)));
    bool halved = false;
    while (n > m_sampleCount / 2 && n > 2) {
        n /= 2;
        halved = true;
    }
    // The mask was made for the requested length; it means nothing for another.
    if (halved)
        notchMask = nullptr;
    m_fftLength = n;
    m_hop = n / 2;
    m_binCount = m_channelCount == 2 ? n : n / 2;
}

std::unique_ptr<float[]> ChannelSpectra::ResponseGains(CalibrationTable& responseCalibration) const
{
    const int n = m_fftLength;
    std::unique_ptr<float[]> gains = TryAllocateUncleared<float>(static_cast<size_t>(n), "the response gains");
    if (!gains)
        return nullptr;
    for (int i = 0; i < n; ++i) {
        const int k = i < n / 2 ? i : i - n;
        const double frequency = m_centreFrequency + k * m_sampleRate / n;
        // A curve far beyond any real receiver would overflow the single-precision
        // transforms and power sums of a long recording (and turn into NaN in the rebuilt
        // samples of narrowband suppression): its gains stop at +-RESPONSE_LIMIT_DB.
        const double dB = std::clamp(responseCalibration.Interpolate(frequency), -RESPONSE_LIMIT_DB, RESPONSE_LIMIT_DB);
        gains[static_cast<size_t>(i)] = static_cast<float>(std::pow(10.0, dB / 20.0));
    }
    return gains;
}

void ChannelSpectra::FillSegment(size_t start, float* buffer) const
{
    const SampleChannel* second = m_frameChannels[1];
    LoadWindowed(m_frameChannels[0]->m_samples.get() + start, second ? second->m_samples.get() + start : nullptr,
                 static_cast<size_t>(m_fftLength), m_window.get(), buffer);
}

void ChannelSpectra::SegmentTransform(size_t segment, float* buffer) const
{
    const size_t n = static_cast<size_t>(m_fftLength);
    FillSegment(segment * static_cast<size_t>(m_hop), buffer);
    Fft(buffer, n, nullptr);
    if (const float* gains = m_gains.get()) {
        for (size_t i = 0; i < n; ++i) {
            buffer[2 * i] *= gains[i];
            buffer[2 * i + 1] *= gains[i];
        }
    }
}

void ChannelSpectra::Accumulate(size_t segments)
{
    // Rounds of a few segments: the workers transform runs of consecutive segments side by
    // side (each reads the half it shares with the one before from its own cache) and turn
    // them into powers, then the powers are added into the spectrum one segment after
    // another, the workers sharing out the bins. Every bin so sums its segments in segment
    // order.
    const size_t n = static_cast<size_t>(m_fftLength);
    const size_t bins = static_cast<size_t>(m_binCount);
    const size_t threads = static_cast<size_t>(WorkerThreads());
    const size_t batch =
        std::clamp<size_t>(ROUND_BYTES / (bins * sizeof(float)), 1, std::max<size_t>(SEGMENTS_PER_THREAD * threads, 1));
    const size_t slots = std::min(batch, segments);
    const size_t workers = std::min(threads, slots);
    std::unique_ptr<float[]> transforms = TryAllocateUncleared<float>(2 * n * workers, "the FFT segments");
    std::unique_ptr<float[]> powers = TryAllocateUncleared<float>(bins * slots, "the FFT segments");
    if (!transforms || !powers) {
        // One segment at a time in the FFT buffer: slower, the same sums.
        for (size_t segment = 0; segment < segments; ++segment) {
            float* buffer = m_fftBuffer.get();
            SegmentTransform(segment, buffer);
            for (size_t i = 0; i < bins; ++i)
                m_spectrum[i] += buffer[2 * i] * buffer[2 * i] + buffer[2 * i + 1] * buffer[2 * i + 1];
        }
        return;
    }
    float* spectrum = m_spectrum.get();
    const size_t binRuns = std::min(bins, threads);
    ProgressTotal(segments);
    for (size_t first = 0; first < segments; first += slots) {
        const size_t count = std::min(slots, segments - first);
        const size_t runs = std::min(count, workers);
        ParallelFor(runs, [&](size_t run) {
            float* buffer = transforms.get() + run * 2 * n;
            for (size_t slot = RunStart(count, runs, run); slot < RunStart(count, runs, run + 1); ++slot) {
                SegmentTransform(first + slot, buffer);
                Powers(buffer, bins, powers.get() + slot * bins);
                if (first + slot + 1 == segments)
                    std::memcpy(m_fftBuffer.get(), buffer, 2 * n * sizeof(float));
            }
        });
        ParallelFor(binRuns, [&](size_t run) {
            const size_t from = RunStart(bins, binRuns, run);
            const size_t to = RunStart(bins, binRuns, run + 1);
            for (size_t slot = 0; slot < count; ++slot)
                AddPowers(spectrum + from, powers.get() + slot * bins + from, to - from);
        });
        ProgressAdd(count);
    }
}

void ChannelSpectra::Build(const SampleChannel* first, const SampleChannel* second, int fftLength,
                           const float* notchMask, bool storeFrames, CalibrationTable* responseCalibration)
{
    FitLength(fftLength, notchMask);
    const int n = m_fftLength;
    const size_t length = static_cast<size_t>(n);
    m_gains = responseCalibration ? ResponseGains(*responseCalibration) : nullptr;
    if (notchMask) {
        m_displayMask = CopyOf(notchMask, length, "the display mask");
        if (m_displayMask)
            SwapHalves(m_displayMask.get(), length);
    }

    // Segments start every hop while start < m_sampleCount - n: the last one never ends on
    // the last sample. None at all for a recording of n samples or fewer.
    const size_t segments =
        m_sampleCount > n ? static_cast<size_t>(m_sampleCount - n - 1) / static_cast<size_t>(m_hop) + 1 : 0;

    m_window = MakeFftWindow(n, 0, 0);
    m_fftBuffer = TryAllocate<float>(2 * length, "the FFT buffer");
    m_spectrum = TryAllocate<float>(static_cast<size_t>(m_binCount), "the spectrum");
    if (!m_window || !m_fftBuffer || !m_spectrum) {
        // No spectrum to show: nothing downstream reads bins that are not there.
        m_spectrum.reset();
        m_binCount = 0;
        m_window.reset();
        m_gains.reset();
        return;
    }
    m_level.sampleRate = m_sampleRate;
    m_level.fftLength = n;
    m_level.real = m_channelCount == 1;
    for (size_t i = 0; i < length; ++i) {
        m_level.windowSum += m_window[i];
        m_level.windowPowerSum += static_cast<double>(m_window[i]) * m_window[i];
    }
    m_frameChannels = {first, second};
    Accumulate(segments);
    if (storeFrames && segments > 0) {
        m_storedCount = segments * length;
    } else {
        m_frameChannels = {};
        m_window.reset();
        m_gains.reset();
    }

    float* spectrum = m_spectrum.get();
    if (m_channelCount == 2)
        SwapHalves(spectrum, length);
    // Without a segment the sums are all 0 and stay so, rather than 0/0.
    if (segments == 0)
        return;
    const float divisor = static_cast<float>(static_cast<double>(segments) * n * 0.5);
    for (size_t i = 0; i < static_cast<size_t>(m_binCount); ++i)
        spectrum[i] = static_cast<float>(std::sqrt(static_cast<double>(spectrum[i] / divisor)));
}
