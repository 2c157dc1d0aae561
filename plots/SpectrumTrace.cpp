// How the spectrum graphs turn value arrays laid across a ChannelSpectra's band into traces.
#include "plots/SpectrumTrace.h"

#include "calibration/CalibrationTable.h"
#include "graphs/Graph.h"
#include "samples/Allocation.h"
#include "spectral/ChannelSpectra.h"

#include <cmath>
#include <cstdint>
#include <map>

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

int AddSpectrumTrace(const ChannelSpectra& spectra, Graph& graph, int count, const double* values,
                     const std::string& name, CalibrationTable* calibration, bool showCalibrationPoints, double scale,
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

    const double step = spectra.m_sampleRate / count;
    static const std::map<double, double> NO_POINTS;
    CalibrationParity parity(calibration ? calibration->Points() : NO_POINTS);
    int added = 0;
    for (int j = 0; j < count; ++j) {
        const double frequency = (j - count / 2) * step + spectra.m_centreFrequency;
        const double px = frequency / spectra.m_displayUnit;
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

