// Narrowband carriers (broadcast and amateur stations) are far stronger per hertz than the
// broadband xDSL signal and would dominate the time-domain correlation: the bins that
// stand above the local noise floor are notched, and the recording is rebuilt from its
// stored segment transforms without them.
#include "platform/CpuClones.h"
#include "platform/Progress.h"
#include "platform/Trace.h"
#include "platform/WorkerPool.h"
#include "samples/Allocation.h"
#include "spectral/ChannelSpectra.h"
#include "spectral/Fft.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <new>
#include <vector>

namespace {

// Samples converted between two checks for a cancel.
constexpr size_t CANCEL_BLOCK = size_t{1} << 20;

// Runs of blocks per worker thread in the rebuild: enough to even out the threads' pace,
// few enough that remaking each run's first frame costs little.
constexpr size_t RUNS_PER_THREAD = 8;

// Mean of the bins within 1 kHz either side, in single precision.
std::vector<float> SmoothOverOneKilohertz(const float* spectrum, int n, double sampleRate)
{
    const float binWidth = static_cast<float>(sampleRate) / static_cast<float>(n);
    const float bins = 1000.0f / binWidth;
    const int hw = bins >= 0.0f && bins < static_cast<float>(n) ? static_cast<int>(bins) : (bins >= n ? n : 0);
    std::vector<float> smoothed(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int from = std::max(i - hw, 0);
        const int to = std::min(i + hw, n - 1);
        float sum = 0.0f;
        for (int j = from; j <= to; ++j)
            sum += spectrum[j];
        smoothed[static_cast<size_t>(i)] = sum / static_cast<float>(to - from + 1);
    }
    return smoothed;
}

// For every bin, the straight line through the lowest smoothed value up to w bins to its
// left and the lowest up to w bins to its right, read at the bin. A side without a value
// below the bin's own keeps the bin's value one bin away. Ties go to the leftmost value on
// the left and the nearest on the right. Sliding-window minima keep this linear in the
// number of bins however wide the span.
void LineBetweenMinima(const std::vector<float>& smoothed, int w, double* noiseFloor)
{
    const int n = static_cast<int>(smoothed.size());
    std::vector<float> minLeft(static_cast<size_t>(n));
    std::vector<int> posLeft(static_cast<size_t>(n));
    std::deque<int> window;
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            while (!window.empty() && smoothed[window.back()] > smoothed[i - 1])
                window.pop_back();
            window.push_back(i - 1);
        }
        while (!window.empty() && window.front() < i - w)
            window.pop_front();
        const bool lower = !window.empty() && smoothed[window.front()] < smoothed[i];
        minLeft[i] = lower ? smoothed[window.front()] : smoothed[i];
        posLeft[i] = lower ? window.front() - i : -1;
    }
    window.clear();
    for (int i = n - 1; i >= 0; --i) {
        if (i + 1 < n) {
            while (!window.empty() && smoothed[window.back()] >= smoothed[i + 1])
                window.pop_back();
            window.push_back(i + 1);
        }
        while (!window.empty() && window.front() > i + w)
            window.pop_front();
        const bool lower = !window.empty() && smoothed[window.front()] < smoothed[i];
        const float minRight = lower ? smoothed[window.front()] : smoothed[i];
        const float posRight = static_cast<float>(lower ? window.front() - i : 1);
        const float pl = static_cast<float>(posLeft[i]);
        noiseFloor[i] = (posRight * minLeft[i] - pl * minRight) / (posRight - pl);
    }
}

} // namespace

int ChannelSpectra::EstimateClipping(double notchLevelDb)
{
    const int n = m_fftLength;
    if (m_channelCount != 2 || m_binCount != n || !m_spectrum || n < 2) {
        Trace("Clipping estimate needs an I/Q spectrum; nothing notched\n");
        return 0;
    }
    std::vector<float> smoothed = SmoothOverOneKilohertz(m_spectrum.get(), n, m_sampleRate);
    m_notchMask = TryAllocateUncleared<float>(static_cast<size_t>(n), "the notch mask");
    m_noiseFloor = TryAllocateUncleared<double>(static_cast<size_t>(n), "the noise floor");
    if (!m_notchMask || !m_noiseFloor) {
        m_notchMask.reset();
        m_noiseFloor.reset();
        return 0;
    }

    const double span = m_sampleRate < 2000000 ? 60000 * m_sampleRate / 2000000 : 60000;
    const double wide = std::max(20000.0, span) / (m_sampleRate / n);
    const int w = wide >= 0 && wide < n ? static_cast<int>(wide) : n;
    LineBetweenMinima(smoothed, w, m_noiseFloor.get());

    m_notchThreshold = std::pow(10.0, std::max(0.1, notchLevelDb) / 20);
    int clippings = 0;
    for (int k = 0; k < n; ++k) {
        const bool carrier = m_spectrum[k] > m_noiseFloor[k] * m_notchThreshold;
        m_notchMask[k] = carrier ? 0.0f : 1.0f;
        clippings += carrier ? 1 : 0;
    }
    m_notchedPercent = static_cast<double>(clippings) / n * 100;
    SwapHalves(m_notchMask.get(), static_cast<size_t>(n));
    Trace("Clippings = %d of %d = %8.4f%% took %d trys\n", clippings, n, m_notchedPercent, 0);
    return clippings;
}

void ChannelSpectra::InverseSegment(size_t frame, float* buffer) const
{
    // The inverse transform by conjugation: the conjugate goes in with the mask, and the
    // result's conjugate and 1/m_fftLength are taken where the rebuild reads it.
    const size_t n = static_cast<size_t>(m_fftLength);
    SegmentTransform(frame, buffer);
    if (const float* mask = m_notchMask.get()) {
        for (size_t k = 0; k < n; ++k) {
            buffer[2 * k] *= mask[k];
            buffer[2 * k + 1] = -(buffer[2 * k + 1] * mask[k]);
        }
    } else {
        for (size_t k = 0; k < n; ++k)
            buffer[2 * k + 1] = -buffer[2 * k + 1];
    }
    Fft(buffer, n, nullptr);
}

namespace {

// One block of the overlap-add: hop samples, each the scaled conjugate of the previous
// frame's second half (tail, or null for the first block) plus that of the current frame's
// first half (head, or null after the last frame), into separate I and Q planes. Returns
// the largest magnitude among the tail's values and the sums. Eight lanes of maxima keep
// the loop free of a serial dependency so that it vectorises; the largest of finite values
// does not depend on the order it is taken in.
CLONE_BODY
float OverlapAddBlockLoop(const float* tail, const float* head, size_t hop, float inverse, float* re, float* im)
{
    constexpr size_t LANES = 8;
    float lanes[LANES] = {};
    const float negative = -inverse;
    for (size_t j0 = 0; j0 < hop; j0 += LANES) {
        const size_t count = std::min(LANES, hop - j0);
        for (size_t l = 0; l < count; ++l) {
            const size_t j = j0 + l;
            float r = 0.0f;
            float i = 0.0f;
            float largest = lanes[l];
            if (tail) {
                r = tail[2 * j] * inverse;
                i = tail[2 * j + 1] * negative;
                largest = std::max(largest, std::max(std::fabs(r), std::fabs(i)));
            }
            if (head) {
                const float hr = head[2 * j] * inverse;
                const float hi = head[2 * j + 1] * negative;
                r = tail ? r + hr : hr;
                i = tail ? i + hi : hi;
                largest = std::max(largest, std::max(std::fabs(r), std::fabs(i)));
            }
            lanes[l] = largest;
            re[j] = r;
            im[j] = i;
        }
    }
    return *std::max_element(lanes, lanes + LANES);
}
constexpr auto OverlapAddBlock = CLONED_FOR_AVX2(OverlapAddBlockLoop);

// The rebuilt values as 16-bit samples: floor(v * scale + 0.5), held inside what a 32-bit
// conversion keeps, then truncated to 16 bits.
CLONE_BODY
void ToSamplesLoop(const float* values, size_t count, float scale, int16_t* samples)
{
    for (size_t i = 0; i < count; ++i) {
        const float v = std::floor(values[i] * scale + 0.5f);
        samples[i] = static_cast<int16_t>(static_cast<int32_t>(std::clamp(v, -2147483648.0f, 2147483520.0f)));
    }
}
constexpr auto ToSamples = CLONED_FOR_AVX2(ToSamplesLoop);

} // namespace

bool ChannelSpectra::RebuildBlocks(size_t first, size_t end, size_t frames, float* re, float* im,
                                   float& largest) const
{
    // Block b (hop samples from b x hop on) is the second half of frame b - 1 plus the first
    // half of frame b; block 0 has only the first, block `frames` only the second. The
    // largest magnitude counts a second half also before its sum, as an in-place
    // overlap-add that writes it first would.
    const size_t n = static_cast<size_t>(m_fftLength);
    const size_t hop = static_cast<size_t>(m_hop);
    const float inverse = 1.0f / static_cast<float>(n);
    largest = 0.0f;
    std::unique_ptr<float[]> previous(new (std::nothrow) float[2 * n]);
    std::unique_ptr<float[]> current(new (std::nothrow) float[2 * n]);
    if (!previous || !current)
        return false;
    if (first > 0)
        InverseSegment(first - 1, previous.get());
    for (size_t b = first; b < end; ++b) {
        if (b < frames)
            InverseSegment(b, current.get());
        const float* tail = b > 0 ? previous.get() + 2 * hop : nullptr;
        const float* head = b < frames ? current.get() : nullptr;
        largest = std::max(largest, OverlapAddBlock(tail, head, hop, inverse, re + b * hop, im + b * hop));
        previous.swap(current);
        ProgressAdd(1);
    }
    return true;
}

double ChannelSpectra::SuppressNarrowband(std::span<std::unique_ptr<SampleChannel>> out, int count, int16_t peak,
                                        const float** mask)
{
    if (mask)
        *mask = nullptr;
    const size_t n = static_cast<size_t>(m_fftLength);
    const size_t frames = m_frameChannels[0] && m_window && n ? m_storedCount / n : 0;
    if (frames == 0)
        return 1.0;
    const size_t hop = static_cast<size_t>(m_hop);
    const size_t blocks = frames + 1; // the last frame's second half is a block of its own
    const size_t outLength = blocks * hop;
    if (mask && m_notchMask)
        *mask = m_notchMask.get();

    // The rebuilt I/Q samples, before scaling, as an I and a Q plane: runs of blocks on the
    // worker threads, each remaking the frame before its first block, their largest
    // magnitudes combined after.
    // Each plane is sized to hold two 16-bit copies of the rebuilt length in whole blocks,
    // so that the symbol analysis' delayed and rotated copies later take this memory
    // rather than pages the kernel must clear first.
    const size_t plane = std::max(outLength, 2 * LargeBlockBytes(outLength * sizeof(int16_t)) / sizeof(float));
    LargeArray<float> rebuilt = TryAllocateLarge<float>(2 * plane, "the rebuilt recording");
    if (!rebuilt) {
        if (mask)
            *mask = nullptr;
        return 1.0;
    }
    const size_t runs = std::min(blocks, static_cast<size_t>(WorkerThreads()) * RUNS_PER_THREAD);
    std::vector<float> largestOfRun(runs);
    std::vector<char> rebuiltRun(runs);
    ProgressTotal(blocks);
    ParallelFor(runs, [&](size_t run) {
        rebuiltRun[run] = RebuildBlocks(RunStart(blocks, runs, run), RunStart(blocks, runs, run + 1), frames,
                                        rebuilt.get(), rebuilt.get() + plane, largestOfRun[run]);
    });
    if (std::find(rebuiltRun.begin(), rebuiltRun.end(), 0) != rebuiltRun.end()) {
        Trace("Error: no memory for the inverse transforms of the rebuild\n");
        if (mask)
            *mask = nullptr;
        return 1.0;
    }
    const float largest = *std::max_element(largestOfRun.begin(), largestOfRun.end());

    // A silent rebuild has no largest sample to scale to.
    const float scale = peak != 0 && largest > 0.0f ? static_cast<float>(peak) / largest : 1.0f;
    const int channels = std::min({count, 2, static_cast<int>(out.size())});
    for (int c = 0; c < channels; ++c) {
        out[c] = SampleChannel::Create(static_cast<int32_t>(outLength), m_sampleRate, SampleFill::Uninitialised);
        if (!out[c]) {
            Trace("Error: no memory for the rebuilt channel %d (%zu samples)\n", c, outLength);
            for (auto& channel : out)
                channel.reset();
            break;
        }
    }
    if (channels > 0 && out[0]) {
        ParallelFor(runs, [&](size_t run) {
            const size_t to = RunStart(outLength, runs, run + 1);
            // In blocks, each a place where a cancelled job may stop.
            for (size_t from = RunStart(outLength, runs, run); from < to; from += CANCEL_BLOCK) {
                CheckCancelled();
                const size_t end = std::min(to, from + CANCEL_BLOCK);
                for (int c = 0; c < channels; ++c)
                    ToSamples(rebuilt.get() + static_cast<size_t>(c) * plane + from, end - from, scale,
                              out[c]->m_samples.get() + from);
            }
        });
    }
    m_storedCount = 0;
    m_frameChannels = {};
    m_window.reset();
    m_gains.reset();
    return scale;
}
