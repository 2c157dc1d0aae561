/*
 * Builds the overview rows from blocks of 16-bit samples as they arrive. ChooseOverviewLayout
 * picks a power-of-two transform length and row count; OverviewBuilder::Add cuts the frames into
 * back-to-back transforms, carrying a partial one over to the next block. Transform works out
 * batches of transforms on the worker pool, and AddPower then adds their powers in frame order
 * into the current row. EmitUpTo turns each finished row into dB and hands it to the sink, and
 * Finish must be called last so that the remaining rows are handed on.
 */
#include "spectral/OverviewSpectrogram.h"

#include "spectral/Fft.h"
#include "platform/WorkerPool.h"

#include <algorithm>
#include <cmath>

namespace {

// Transforms worked out together on the worker threads before their powers are added in
// order (so the rows do not depend on the thread count).
constexpr size_t BATCH = 64;
// Transforms a row averages at least, where the recording is long enough for that.
constexpr int64_t ROW_TRANSFORMS = 16;
// dB of a row with no power at all: the floor the colours start from.
constexpr double FLOOR_POWER = 1e-10;

} // namespace

int OverviewLayout::RowOfFrame(int64_t frame) const
{
    if (rows <= 0 || frames <= 0)
        return 0;
    // Example: frames 1000, rows 3 puts frame 333 in row 0 (999 / 1000) and frame 334 in row 1
    // (1002 / 1000).
    return static_cast<int>(std::clamp<int64_t>(frame * rows / frames, 0, rows - 1));
}

int64_t OverviewLayout::RowStart(int row) const
{
    // Rounds row * frames / rows up, so it agrees with RowOfFrame: for frames 1000 and rows 3, row
    // 1 starts at 334.
    return rows > 0 ? (static_cast<int64_t>(row) * frames + rows - 1) / rows : 0;
}

double OverviewLayout::OffsetOfBin(double bin, double sampleRate) const
{
    // For I/Q the halves are swapped so that bin fftLength / 2 is the centre. With 1024 points at
    // 2.048 MHz, bin 0 is -1.024 MHz and bin 512 is 0 Hz.
    const double offset = channels != 1 ? fftLength / 2 : 0;
    return fftLength > 0 ? (bin - offset) * (sampleRate / fftLength) : 0.0;
}

OverviewLayout ChooseOverviewLayout(int64_t frames, int channels, int fftLength, int maxRows)
{
    OverviewLayout layout;
    layout.channels = channels == 1 ? 1 : 2;
    layout.frames = std::max<int64_t>(frames, 0);
    int n = 2;
    // Rounds fftLength up to a power of two; because the test comes before the doubling, n can
    // reach 2^21.
    while (n < fftLength && n <= (1 << 20))
        n *= 2;
    // Halves the length until the recording holds two transforms; for 100 frames, 1024 drops to
    // 32.
    while (n > 2 && layout.frames < 2 * static_cast<int64_t>(n))
        n /= 2;
    layout.fftLength = n;
    if (layout.frames < 2 * static_cast<int64_t>(n) || maxRows < 1)
        return layout;
    // Rows of a short recording average more transforms each, so that its rows show levels
    // rather than the scatter of single transforms.
    layout.rows = static_cast<int>(std::clamp<int64_t>(layout.frames / (ROW_TRANSFORMS * n), 1, maxRows));
    return layout;
}

OverviewBuilder::OverviewBuilder(const OverviewLayout& layout, OverviewRowSink sink)
    : m_layout(layout), m_sink(std::move(sink))
{
    if (m_layout.rows <= 0)
        return;
    const int n = m_layout.fftLength;
    // Hann: the spectrum's window family, no flat top.
    m_window = MakeFftWindow(n, 0, 0);
    double sum = 0.0;
    for (int k = 0; k < n; ++k)
        sum += m_window ? m_window[k] : 1.0;
    // Dividing a transform's power by the window's sum squared, and by the transforms summed,
    // gives a tone its squared amplitude at its bin.
    m_norm = sum * sum;
    for (std::vector<int16_t>& carry : m_carry)
        carry.reserve(static_cast<size_t>(n));
    m_sum.assign(static_cast<size_t>(m_layout.Bins()), 0.0);
    m_values.assign(static_cast<size_t>(m_layout.Bins()), 0.0f);
    // Each transform of a batch gets 2n floats, its interleaved complex values.
    m_batch.assign(BATCH * 2 * static_cast<size_t>(n), 0.0f);
}

OverviewBuilder::~OverviewBuilder() = default;

size_t OverviewBuilder::WorkingBytes() const
{
    const size_t n = static_cast<size_t>(std::max(m_layout.fftLength, 0));
    return n * sizeof(float) + 2 * n * sizeof(int16_t) + m_sum.capacity() * sizeof(double) +
           m_batch.capacity() * sizeof(float) + m_values.capacity() * sizeof(float);
}

void OverviewBuilder::Add(const int16_t* first, const int16_t* second, int64_t count)
{
    if (m_layout.rows <= 0)
        return;
    // Frames beyond the layout are dropped, so the rows cover exactly layout.frames.
    count = std::clamp<int64_t>(count, 0, m_layout.frames - m_frame);
    const auto n = static_cast<size_t>(m_layout.fftLength);
    const int64_t start = m_frame;
    size_t at = 0;
    const size_t total = static_cast<size_t>(count);
    // A transform begun in the last block is completed first.
    if (!m_carry[0].empty()) {
        const size_t take = std::min(n - m_carry[0].size(), total);
        m_carry[0].insert(m_carry[0].end(), first, first + take);
        if (second)
            m_carry[1].insert(m_carry[1].end(), second, second + take);
        at = take;
        if (m_carry[0].size() == n) {
            // The completed transform began where the carried frames did: take frames into this
            // block, minus n.
            Transform(m_carry[0].data(), second ? m_carry[1].data() : nullptr, n, start + static_cast<int64_t>(take) -
                                                                                       static_cast<int64_t>(n));
            m_carry[0].clear();
            m_carry[1].clear();
        }
    }
    // Whole transforms read straight from the block; the rest, less than n frames, goes to the
    // carry.
    const size_t whole = (total - at) / n * n;
    if (whole > 0)
        Transform(first + at, second ? second + at : nullptr, whole, start + static_cast<int64_t>(at));
    at += whole;
    m_carry[0].insert(m_carry[0].end(), first + at, first + total);
    if (second)
        m_carry[1].insert(m_carry[1].end(), second + at, second + total);
    m_frame += count;
}

void OverviewBuilder::Transform(const int16_t* first, const int16_t* second, size_t count, int64_t firstFrame)
{
    const auto n = static_cast<size_t>(m_layout.fftLength);
    const auto bins = static_cast<size_t>(m_layout.Bins());
    const bool display = m_layout.channels != 1;
    for (size_t done = 0; done < count / n;) {
        const size_t batch = std::min(BATCH, count / n - done);
        ParallelFor(batch, [&](size_t j) {
            float* data = m_batch.data() + j * 2 * n;
            const size_t offset = (done + j) * n;
            LoadWindowed(first + offset, second ? second + offset : nullptr, n, m_window.get(), data);
            Fft(data, n, nullptr);
            // In place: each power is written at or before the point it is read from.
            for (size_t k = 0; k < bins; ++k)
                data[k] = data[2 * k] * data[2 * k] + data[2 * k + 1] * data[2 * k + 1];
            if (display)
                SwapHalves(data, bins);
        });
        // Added one after another in frame order, so the sums and rows do not depend on how the
        // threads split the batch.
        for (size_t j = 0; j < batch; ++j)
            AddPower(m_batch.data() + j * 2 * n, firstFrame + static_cast<int64_t>((done + j) * n));
        done += batch;
    }
}

void OverviewBuilder::AddPower(const float* power, int64_t frame)
{
    // A transform counts for the row of its first frame, even when it runs into the next row.
    EmitUpTo(m_layout.RowOfFrame(frame));
    for (size_t k = 0; k < m_sum.size(); ++k)
        m_sum[k] += power[k];
    ++m_sumTransforms;
}

void OverviewBuilder::EmitUpTo(int row)
{
    while (m_row < row && m_row < m_layout.rows) {
        // A row that no transform reached gets scale 0 and so the floor, 10 * log10(1e-10) = -100
        // dB.
        const double scale = m_sumTransforms > 0 ? 1.0 / (m_sumTransforms * m_norm) : 0.0;
        for (size_t k = 0; k < m_sum.size(); ++k) {
            const double power = m_sum[k] * scale;
            m_values[k] = static_cast<float>(10 * std::log10(power > FLOOR_POWER ? power : FLOOR_POWER));
        }
        if (m_sink)
            m_sink(m_row, m_values);
        std::fill(m_sum.begin(), m_sum.end(), 0.0);
        m_sumTransforms = 0;
        ++m_row;
        ++m_rowsDone;
    }
}

void OverviewBuilder::Finish()
{
    // Any frames still in the carry are too few for a transform and are left out.
    EmitUpTo(m_layout.rows);
}
