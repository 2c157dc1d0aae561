#include "plots/FftOfFftGraph.h"

#include "graphs/Graph.h"
#include "spectral/ChannelSpectra.h"
#include "spectral/Fft.h"
#include "samples/Allocation.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr Rgb MARKER_BLUE{0, 0, 255};

// |FFT| of the spectrum taken as a complex sequence with zero imaginary parts.
std::unique_ptr<float[]> RippleMagnitudes(const ChannelSpectra& spectra, size_t count)
{
    std::unique_ptr<float[]> buffer = TryAllocate<float>(2 * count, "the FFT of FFT buffer");
    std::unique_ptr<float[]> magnitudes = TryAllocateUncleared<float>(count, "the FFT of FFT magnitudes");
    if (!buffer || !magnitudes)
        return nullptr;
    for (size_t i = 0; i < count; ++i)
        buffer[2 * i] = spectra.m_spectrum[i];
    Fft(buffer.get(), count, nullptr);
    for (size_t i = 0; i < count; ++i) {
        const float re = buffer[2 * i];
        const float im = buffer[2 * i + 1];
        magnitudes[i] = static_cast<float>(std::sqrt(static_cast<double>(re * re + im * im)));
    }
    return magnitudes;
}

// dB relative to the peak, within [FFT_OF_FFT_FLOOR_DB, 0]. With a peak of 0 nothing has a
// level, and everything lies on the floor.
class RelativeDb {
public:
    explicit RelativeDb(float peak) : m_scale(peak > 0.0f ? 1.0f / peak : 0.0f) {}

    double operator()(float magnitude) const
    {
        if (m_scale == 0.0f)
            return FFT_OF_FFT_FLOOR_DB;
        const double db = 20.0 * std::log10(static_cast<double>(magnitude * m_scale));
        if (!(db > FFT_OF_FFT_FLOOR_DB)) // log10(0) = -inf, and any NaN
            return FFT_OF_FFT_FLOOR_DB;
        return std::min(0.0, db);
    }

private:
    float m_scale;
};

struct Points {
    std::unique_ptr<double[]> x;
    std::unique_ptr<double[]> y;
    bool Valid() const { return x && y; }
};

Points AllocatePoints(size_t count)
{
    return {TryAllocateUncleared<double>(count, "FFT of FFT points"),
            TryAllocateUncleared<double>(count, "FFT of FFT points")};
}

void AddTonesPerMHzTrace(Graph& graph, double maxTonesPerMHz, double sampleRate, double binShare,
                         const float* magnitudes, int count, const RelativeDb& db)
{
    // Index b lies at b * binShare / sampleRate * 1e6 tones per MHz. A limit that is not
    // positive (or no sample rate) leaves no point.
    const double quotient = maxTonesPerMHz / (binShare / sampleRate * 1000000.0);
    const int points = quotient >= count ? count : quotient > 0.0 ? static_cast<int>(quotient) : 0;
    Points trace = AllocatePoints(static_cast<size_t>(points));
    if (!trace.Valid())
        return;
    for (int b = 0; b < points; ++b) {
        trace.x[static_cast<size_t>(b)] = b * binShare / sampleRate * 1000000.0;
        trace.y[static_cast<size_t>(b)] = db(magnitudes[b]);
    }
    graph.AddTrace(points, std::move(trace.x), std::move(trace.y), "");
    graph.SetYFormat("%g dB");
    graph.SetAxisTitles({"Ripple rate", "tones per MHz"}, {"Relative level", "dB"});
    graph.SetTitle("FFT of FFT. X Tones per MHz. VDSL2 is 231.88 tones per MHz (231.88uS iFFT frame)");
    graph.AddMarker(231.88, MARKER_BLUE, false);
}

void AddHzPerToneTrace(Graph& graph, double maxHzPerTone, double sampleRate, double binShare,
                       const float* magnitudes, int count, const RelativeDb& db)
{
    // Index j lies at sampleRate / j * binShare Hz per tone: the limit gives the first index.
    // A limit of 0 or below (or one giving less than 1) starts at index 1; one that puts the
    // first index past the last leaves the graph empty.
    const double quotient = sampleRate / maxHzPerTone * binShare;
    const int first = !(maxHzPerTone > 0.0) || !(quotient >= 1.0) ? 1
                      : quotient >= count                          ? count
                                                                   : static_cast<int>(quotient);
    if (first >= count)
        return;
    const int points = count - first;
    Points trace = AllocatePoints(static_cast<size_t>(points));
    if (!trace.Valid())
        return;
    for (int j = first; j < count; ++j) {
        trace.x[static_cast<size_t>(j - first)] = sampleRate / j * binShare;
        trace.y[static_cast<size_t>(j - first)] = db(magnitudes[j]);
    }
    graph.AddTrace(points, std::move(trace.x), std::move(trace.y), "");
    graph.SetYFormat("%g dB");
    graph.SetAxisTitles({"Tone spacing", "Hz"}, {"Relative level", "dB"});
    graph.SetTitle("FFT of FFT. X axis reciprocal to show tone spacing in Hz. VDSL2 is 4312.5Hz tone spacing");
    graph.AddMarker(4312.5, MARKER_BLUE, false);
}

} // namespace

void BuildFftOfFftGraph(Graph& graph, bool reciprocal, double maxTonesPerMHz, const ChannelSpectra& spectra,
                        double maxHzPerTone)
{
    const int count = spectra.m_spectrum && spectra.m_fftLength > 0 ? std::max(spectra.m_binCount, 0) : 0;
    std::unique_ptr<float[]> magnitudes;
    float peak = 0.0f;
    if (count > 0) {
        magnitudes = RippleMagnitudes(spectra, static_cast<size_t>(count));
        if (!magnitudes)
            return;
        // The spectrum is never negative, so this is bin 0, the sum of all its values.
        for (int i = 0; i < count; ++i)
            peak = std::max(peak, magnitudes[i]);
    }
    const RelativeDb db(peak);
    // Bins of the spectrum per transform point: 1 for I/Q, 1/2 for one real channel.
    const double binShare = count > 0 ? static_cast<double>(count) / spectra.m_fftLength : 0.0;
    if (reciprocal)
        AddHzPerToneTrace(graph, maxHzPerTone, spectra.m_sampleRate, binShare, magnitudes.get(), count, db);
    else
        AddTonesPerMHzTrace(graph, maxTonesPerMHz, spectra.m_sampleRate, binShare, magnitudes.get(), count, db);
}
