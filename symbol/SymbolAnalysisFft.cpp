// The FFT-based correlation: at which frequencies the repeating (xDSL) part lies.
#include "symbol/SymbolAnalysis.h"

#include "graphs/Graph.h"
#include "platform/Trace.h"
#include "samples/Allocation.h"
#include "symbol/CeCrossSpectrum.h"
#include "symbol/SymbolText.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr Rgb BLUE{0, 0, 255};

// Frequency as phase advance per sample, -180 to +180 degrees across the N points.
std::unique_ptr<double[]> PhaseAxis(int n)
{
    auto x = TryAllocateUncleared<double>(static_cast<size_t>(n), "the I/Q rotate graph");
    if (x)
        for (int i = 0; i < n; ++i)
            x[i] = (i - (n - 1) / 2.0) * 360 / (n - 1);
    return x;
}

} // namespace

void SymbolAnalysis::ClearHistory()
{
    for (auto& line : m_history)
        line.reset();
    m_historyCount = 0;
}

void SymbolAnalysis::FftCorrelate(int start, int length, Graph* graph, bool keep, double ppm, double windowAlign)
{
    const double f = ppm / 1e6 + 1;
    if (!HasSource() || !m_correlator || !(f > 0) || !std::isfinite(f))
        return;
    const int window = static_cast<int>(m_ceWidth * 1.5 + 0.5);
    const double symRepeat = m_symRepeat / f;
    const double symWidth = m_symWidth / f;
    const double degrees = m_rotate * 180 / std::numbers::pi;
    Trace("windowAlign = %f, centreRotate = %f deg = %f\n", windowAlign, m_rotate, degrees);

    CrossSpectrum spectrum;
    if (!CeCrossSpectrum(m_source.first(static_cast<size_t>(m_channelCount)), length, start + windowAlign, window,
                         symRepeat, symWidth, m_rotate, spectrum))
        return;
    const int n = spectrum.m_points;
    const int sets = spectrum.m_sets;
    m_results.m_fftSets = sets;

    // Magnitudes only from a cross-spectrum that summed something; without a set they would
    // be 0 / 0.
    std::unique_ptr<double[]> magnitude;
    if (sets > 0) {
        magnitude = TryAllocateUncleared<double>(static_cast<size_t>(n), "a line spectrum");
        const double norm = sets * m_ceWidth / 0.77;
        if (magnitude)
            for (int i = 0; i < n; ++i)
                magnitude[i] = std::sqrt(std::max(0.0, spectrum.m_real[i]) / norm);
    } else {
        Trace("FFT Based correlation has no complete set: no line spectrum\n");
    }

    if (graph) {
        graph->AddTrace(n, PhaseAxis(n), std::move(spectrum.m_real), "Real correlation");
        graph->AddTrace(n, PhaseAxis(n), std::move(spectrum.m_imaginary), "Imaginary correlation");
        graph->SetYFormat("%g");
        const double expected = LoRotation() * 180 / std::numbers::pi;
        graph->SetTitle(Formatted(
            "FFT Based correlation length = %d sets = %d, centre rotate degrees =%6.0f expected =%6.0f", n, sets,
            degrees, expected));
        graph->AddMarker(degrees, BLUE, false);
    }

    if (!keep)
        ClearHistory();
    if (!magnitude || m_historyCount >= MAX_HISTORY)
        return;
    m_fftPoints = n;
    m_history[static_cast<size_t>(m_historyCount++)] = std::move(magnitude);
}

void SymbolAnalysis::RedoFftCorrelation(Graph* graph, bool keep, double shiftDegrees, double rotate)
{
    // A click far outside a graph can give any finite value: the rotation must still print
    // in degrees, and a shift too large to scale loses only whole extended symbols.
    m_rotate = std::isfinite(rotate * 180 / std::numbers::pi) ? rotate : 0.0;
    m_results.m_loRotation = m_rotate;
    if (!HasSource() || !m_correlator)
        return;
    double turns = shiftDegrees / 360;
    if (!std::isfinite(turns * m_symRepeat))
        turns = std::isfinite(turns) ? std::fmod(turns, 1.0) : 0.0;
    const double windowAlign = std::fmod(2 * m_symRepeat - RealignInUse() + turns * m_symRepeat, m_symRepeat);
    FftCorrelate(CorrelationStart(), UsableLength(), graph, keep, RatePpm(), windowAlign);
}
