// The two operations with which the spectrum graphs turn value arrays of a ChannelSpectra
// into traces.
#include "calibration/CalibrationTable.h"
#include "graphs/Graph.h"
#include "spectral/ChannelSpectra.h"
#include "samples/Allocation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

// Parity of the calibration points at or below each frequency of an ascending sweep, so
// that the pen changes at every point of the curve.
class CalibrationParity {
public:
    explicit CalibrationParity(const std::map<double, double>& points) : m_points(points), m_next(points.begin()) {}

    uint8_t At(double frequency)
    {
        if (frequency < m_last) { // not ascending: count again from the start
            m_next = m_points.begin();
            m_passed = 0;
        }
        m_last = frequency;
        for (; m_next != m_points.end() && m_next->first <= frequency; ++m_next)
            ++m_passed;
        return static_cast<uint8_t>(m_passed % 2);
    }

private:
    const std::map<double, double>& m_points;
    std::map<double, double>::const_iterator m_next;
    size_t m_passed = 0;
    double m_last = -HUGE_VAL;
};

} // namespace

int ChannelSpectra::AddSpectrumTrace(Graph& graph, int count, const double* values, const std::string& name,
                                     CalibrationTable* calibration, bool showCalibrationPoints, double scale,
                                     double low, double high, double floor)
{
    if (count <= 0 || !values)
        return 0;
    const size_t size = static_cast<size_t>(count);
    std::unique_ptr<double[]> x = TryAllocateUncleared<double>(size, "spectrum trace points");
    std::unique_ptr<double[]> y = TryAllocateUncleared<double>(size, "spectrum trace points");
    std::unique_ptr<uint8_t[]> flags;
    if (showCalibrationPoints)
        flags = TryAllocate<uint8_t>(size, "spectrum trace flags");
    if (!x || !y || (showCalibrationPoints && !flags))
        return 0;

    const double step = m_sampleRate / count;
    static const std::map<double, double> NO_POINTS;
    CalibrationParity parity(calibration ? calibration->m_points : NO_POINTS);
    int added = 0;
    for (int j = 0; j < count; ++j) {
        const double frequency = (j - count / 2) * step + m_centreFrequency;
        const double px = frequency / m_displayUnit;
        if (px < low || px > high || !std::isfinite(px))
            continue;
        double py = 20.0 * std::log10(values[j] * scale);
        uint8_t flag = 0;
        if (calibration) {
            py += calibration->Interpolate(frequency);
            if (showCalibrationPoints)
                flag = parity.At(frequency);
        }
        // A value of 0 (or a NaN) lands on the floor; what is still not finite is left out,
        // since a graph's bounds must stay finite.
        if (!(py >= floor))
            py = floor;
        if (!std::isfinite(py))
            continue;
        x[static_cast<size_t>(added)] = px;
        y[static_cast<size_t>(added)] = py;
        if (flags)
            flags[static_cast<size_t>(added)] = flag;
        ++added;
    }
    if (added > 0)
        graph.AddTrace(added, std::move(x), std::move(y), name, std::move(flags));
    return added;
}

std::unique_ptr<float[]> ChannelSpectra::NotchCompensation(int count) const
{
    const size_t size = static_cast<size_t>(std::max(count, 0));
    std::unique_ptr<float[]> gains = TryAllocateUncleared<float>(size, "notch compensation gains");
    if (!gains)
        return nullptr;
    std::fill_n(gains.get(), size, 1.0f);
    if (!m_displayMask || count <= 0 || count >= m_fftLength)
        return gains;

    const int64_t n = m_fftLength;
    const int64_t ratio = n / count;
    const int64_t half = static_cast<int64_t>(static_cast<double>(ratio) * 2.2);
    std::unique_ptr<double[]> taper = TryAllocateUncleared<double>(static_cast<size_t>(2 * half + 1), "the notch taper");
    if (!taper)
        return gains;
    double fullEnergy = 0.0;
    for (int64_t k = -half; k <= half; ++k) {
        const double t = 1.0 + std::cos(std::numbers::pi * static_cast<double>(k) / static_cast<double>(half));
        taper[static_cast<size_t>(k + half)] = t;
        fullEnergy += t * t;
    }
    for (int64_t j = 0; j < count; ++j) {
        const int64_t centre = j * ratio;
        double maskedEnergy = 0.0;
        for (int64_t k = -half; k <= half; ++k) {
            const int64_t bin = ((centre + k) % n + n) % n;
            const double kept = taper[static_cast<size_t>(k + half)] * m_displayMask[static_cast<size_t>(bin)];
            maskedEnergy += kept * kept;
        }
        // At or below 0.5 the neighbourhood is (almost) all notched: there is no measured
        // power left to raise, so the point keeps gain 1 rather than an unbounded one.
        if (maskedEnergy > 0.5)
            gains[static_cast<size_t>(j)] = static_cast<float>(std::sqrt(fullEnergy / maskedEnergy));
    }
    return gains;
}
