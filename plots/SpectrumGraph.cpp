/*
 * Turns a channel's power spectrum into the spectrum graph. Bins are summed over the averaging
 * bandwidth, scaled relative to the largest sum or to an absolute level, turned into dB, and cut
 * to the visible range and the display mask. They form the main trace, with flags marking gaps.
 * Band labels, xDSL spans and the overlays follow: per-line traces, the second recording or noise
 * floor, and the calibration curve. All overlays share one OverlayFrame of scale, range and floor.
 * The display unit is written into the spectra first, because CentredValues and AddOverlays read
 * it.
 */
#include "plots/SpectrumGraph.h"

#include "calibration/CalibrationTable.h"
#include "graphs/Graph.h"
#include "plots/SpectrumTrace.h"
#include "spectral/ChannelSpectra.h"
#include "samples/Allocation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr Rgb BAND_COLOUR{0, 0, 255};
constexpr Rgb CENTRE_MARKER_COLOUR{0, 0, 0};

// The DMT found by the symbol analysis, beneath the traces.
constexpr Rgb XDSL_SPAN_COLOUR{0, 160, 0};

// Sums of n adjacent bins, the window moved down where it would run past the last bin.
// Accumulated in single precision in index order.
std::vector<float> SmoothedSums(const float* spectrum, int binCount, int n)
{
    // With n = 5 and 100 bins: e = 0 sums bins 0..4, e = 10 sums 8..12, and e = 99 is moved down
    // to 95..99. The caller keeps n within 1..binCount, so start never goes below 0.
    std::vector<float> sums(static_cast<size_t>(binCount));
    for (int e = 0; e < binCount; ++e) {
        int start = std::max(e - n / 2, 0);
        if (start + n > binCount)
            start = binCount - n;
        float sum = 0.0f;
        for (int k = start; k < start + n; ++k)
            sum += spectrum[k];
        sums[static_cast<size_t>(e)] = sum;
    }
    return sums;
}

// A compared recording's legend: its part in the comparison, then its file when known.
std::string ComparedLegend(const char* part, const std::string& name)
{
    // An empty name gives just the part, for example "Here(first)".
    return name.empty() ? std::string(part) : std::string(part) + ": " + name;
}

double CalibrationAt(CalibrationTable* table, double frequency)
{
    // No table adds 0 dB.
    return table ? table->Interpolate(frequency) : 0.0;
}

bool AddsCalibration(LevelUnit unit)
{
    // Only relative and calibrated levels get the curve; dBFS and dBFS/Hz are drawn without it.
    return unit == LevelUnit::Relative || unit == LevelUnit::Calibrated;
}

// What every overlay shares: the scaling, the visible range, the floor and whether the
// calibration curves are added.
struct OverlayFrame {
    double scale;
    double low;
    double high;
    // Set 10 dB below the lowest point of the main trace.
    double floor;
    LevelUnit unit = LevelUnit::Relative;
    // The curve to add in this unit: none in the uncalibrated absolute units.
    CalibrationTable* Curve(CalibrationTable* table) const { return AddsCalibration(unit) ? table : nullptr; }
};

bool HasCurve(const CalibrationTable* table)
{
    // An empty table counts as none, so DrawnLevelUnit turns Calibrated into dBFS/Hz.
    return table && !table->Points().empty();
}

// The level's name on the y axis.
AxisTitle LevelAxis(LevelUnit unit)
{
    switch (unit) {
    case LevelUnit::Relative:
        return {"Relative level", "dB"};
    case LevelUnit::Dbfs:
        return {"Level", "dBFS"};
    case LevelUnit::DbfsPerHz:
        return {"Density", "dBFS/Hz"};
    case LevelUnit::Calibrated:
        return {"Calibrated density", "dB/Hz"};
    }
    // A unit outside the switch gets an empty title.
    return {};
}

// The values of a one-channel spectrum start at the centre frequency; overlays lay
// m_fftLength values centred on it. The upper half is filled from the bins that exist and
// the lower half is kept out of the visible range.
std::vector<double> CentredValues(const ChannelSpectra& spectra, const float* values, OverlayFrame& frame)
{
    const int count = spectra.m_fftLength;
    std::vector<double> centred(static_cast<size_t>(count), 0.0);
    if (spectra.m_channelCount == 1) {
        // With fftLength 1024, bin 0 lands at index 512, and at most 512 bins are placed.
        for (int i = 0; i < spectra.m_binCount && count / 2 + i < count; ++i)
            centred[static_cast<size_t>(count / 2 + i)] = values[i];
        // The zero-filled lower half is hidden by raising the low edge to the centre frequency, in
        // display units.
        frame.low = std::max(frame.low, spectra.m_centreFrequency / spectra.m_displayUnit);
    } else {
        // Two channels already hold fftLength values laid from the lower edge, so they are copied
        // as they are.
        std::copy(values, values + count, centred.begin());
    }
    return centred;
}

void AddLineSpectra(ChannelSpectra& spectra, Graph& graph, LineSpectra history, int n, const OverlayFrame& frame)
{
    const int lines = static_cast<int>(history.size());
    const int points = lines > 0 ? static_cast<int>(history[0].size()) : 0;
    // All lines are taken to have the first line's length; with no lines, or empty ones, nothing
    // is drawn.
    if (lines < 1 || points < 1)
        return;
    const std::unique_ptr<float[]> gains = spectra.NotchCompensation(points);
    // Without compensation gains, every point keeps a gain of 1.
    auto gain = [&gains](int u) { return gains ? static_cast<double>(gains[u]) : 1.0; };
    std::vector<double> values(static_cast<size_t>(points));
    if (lines >= 2) {
        for (int u = 0; u < points; ++u) {
            double power = 0.0;
            for (int k = 0; k < lines; ++k)
                power += history[k][u] * history[k][u];
            // The root of the summed squares: lines of 3 and 4 give 5. Like each line, it is
            // multiplied by n, because the frame's scale is for sums of n bins.
            values[u] = std::sqrt(power) * gain(u) * n;
        }
        AddSpectrumTrace(spectra, graph, points, values.data(), "Line sum", frame.Curve(spectra.m_hereCalibration), false,
                                 frame.scale, frame.low, frame.high, frame.floor);
    }
    for (int k = 0; k < lines; ++k) {
        for (int u = 0; u < points; ++u)
            values[u] = history[k][u] * gain(u) * n;
        char name[32];
        std::snprintf(name, sizeof name, "Line %d", k);
        AddSpectrumTrace(spectra, graph, points, values.data(), name, frame.Curve(spectra.m_hereCalibration), false, frame.scale,
                                 frame.low, frame.high, frame.floor);
    }
}

// The second recording's spectrum on its own full scale and window; the relative scale is
// shared, as is this recording's where the second's basis gives no level.
double ThereScale(const ChannelSpectra& spectra, const OverlayFrame& frame)
{
    // The relative scale is shared. Absolute units take the second recording's own factor, or fall
    // back to this scale when its basis gives none.
    if (frame.unit == LevelUnit::Relative)
        return frame.scale;
    return AbsoluteLevelFactor(spectra.m_thereLevel, frame.unit).value_or(frame.scale);
}

void AddOverlays(ChannelSpectra& spectra, Graph& graph, const OverlayFrame& frame)
{
    const int count = spectra.m_fftLength;
    if (spectra.m_thereSpectrum) {
        // The early return also skips the noise floor, which is drawn only when there is no second
        // recording.
        if (spectra.m_thereBins < 1)
            return; // the second recording's band lies outside the first's
        // Only the bins that lie in the second recording's band are drawn.
        OverlayFrame there = frame;
        there.scale = ThereScale(spectra, frame);
        const double first = spectra.m_thereFirstBin;
        // The range is narrowed to the second recording's band, from half a bin below its first
        // bin to half a bin above its last.
        there.low = std::max(there.low, spectra.FrequencyOfBin(first - 0.5) / spectra.m_displayUnit);
        there.high = std::min(there.high, spectra.FrequencyOfBin(first + spectra.m_thereBins - 0.5) / spectra.m_displayUnit);
        // For a one-channel spectrum this may raise there.low further, to the centre frequency.
        const std::vector<double> values = CentredValues(spectra, spectra.m_thereSpectrum.get(), there);
        AddSpectrumTrace(spectra, graph, count, values.data(), ComparedLegend("There(second)", spectra.m_thereName),
                                 frame.Curve(spectra.m_thereCalibration), false,
                                 there.scale, there.low, there.high, there.floor);
    } else if (spectra.m_noiseFloor) {
        std::vector<double> values(spectra.m_noiseFloor.get(), spectra.m_noiseFloor.get() + count);
        AddSpectrumTrace(spectra, graph, count, values.data(), "Noise floor", frame.Curve(spectra.m_hereCalibration), false,
                                 frame.scale, frame.low, frame.high, frame.floor);
        // The notched trace is the noise floor times the notch threshold.
        for (double& v : values)
            v *= spectra.m_notchThreshold;
        char name[48];
        // With %2.2g, 3.14159 prints as "3.1% Notched".
        std::snprintf(name, sizeof name, "%2.2g%% Notched", spectra.m_notchedPercent);
        AddSpectrumTrace(spectra, graph, count, values.data(), name, frame.Curve(spectra.m_hereCalibration), false,
                                 frame.scale, frame.low, frame.high, frame.floor);
    }
}

void AddCalibrationCurve(ChannelSpectra& spectra, Graph& graph, const SpectrumView& view, double peak,
                         const OverlayFrame& frame)
{
    CalibrationTable* table = spectra.m_hereCalibration;
    // The name says "Here" only when a second calibration exists to tell it from.
    const char* name = spectra.m_thereCalibration ? "Here Calibration" : "View Calibration";
    if (view.m_useThere) {
        table = spectra.m_thereCalibration;
        name = "There Calibration";
    }
    // Every value equals the peak, so with the scale each is 0 dB and the trace shows the
    // calibration alone.
    const std::vector<double> values(static_cast<size_t>(spectra.m_fftLength), peak);
    // The true flag marks the trace as the calibration curve itself.
    AddSpectrumTrace(spectra, graph, spectra.m_fftLength, values.data(), name, table, true, frame.scale, frame.low,
                             frame.high, frame.floor);
}

} // namespace

LevelUnit DrawnLevelUnit(const ChannelSpectra& spectra, LevelUnit wanted)
{
    // No absolute factor for the wanted unit means the graph is drawn relative.
    if (!AbsoluteLevelFactor(spectra.m_level, wanted))
        return LevelUnit::Relative;
    // Calibrated without a curve falls back to dBFS/Hz.
    if (wanted == LevelUnit::Calibrated && !HasCurve(spectra.m_hereCalibration))
        return LevelUnit::DbfsPerHz;
    return wanted;
}

void BuildSpectrumGraph(ChannelSpectra& spectra, Graph& graph, const SpectrumView& view, LineSpectra lines,
                        int trimmed, std::span<const DmtSpan> xdslSpans)
{
    const int binCount = spectra.m_binCount;
    const double binWidth = spectra.m_sampleRate / spectra.m_fftLength;
    // With a 2 MHz sample rate and fftLength 1024, a bin is 1953.125 Hz wide. A 10 kHz bandwidth
    // then gives 5.12 + 0.5, so n = 5.
    const double wanted = view.m_averagingBandwidth / binWidth + 0.5;
    // NaN or infinity gives 1, and the 2e9 cap keeps the int conversion in range.
    const int n = std::clamp(std::isfinite(wanted) ? static_cast<int>(std::min(wanted, 2e9)) : 1, 1,
                             std::max(binCount, 1));
    // A two-channel spectrum spans both sides, with bin fftLength/2 at the centre; a one-channel
    // spectrum starts at the centre.
    const int offset = spectra.m_channelCount != 1 ? spectra.m_fftLength / 2 : 0;

    std::vector<float> sums;
    // Stays -1e30 without a spectrum, which makes the scale 1.
    float peak = -1e30f;
    if (binCount > 0 && spectra.m_spectrum) {
        sums = SmoothedSums(spectra.m_spectrum.get(), binCount, n);
        for (float sum : sums)
            peak = std::max(peak, sum);
    }
    // An all-zero recording has no peak to be relative to; its bins go to the floor.
    const float scale = peak > 0.0f && std::isfinite(1.0f / peak) ? 1.0f / peak : 1.0f;
    // The absolute units take the mean of the n bins of a point rather than their sum, so
    // that a level does not grow with the averaging bandwidth.
    const LevelUnit levelUnit = DrawnLevelUnit(spectra, view.m_levelUnit);
    const std::optional<double> factor = AbsoluteLevelFactor(spectra.m_level, levelUnit);
    // Dividing by n averages the n summed bins: a factor of 2 with n = 4 gives 0.5 per sum.
    const double absolute = factor ? *factor / n : 0.0;
    CalibrationTable* curve = AddsCalibration(levelUnit) ? spectra.m_hereCalibration : nullptr;

    const char* frequencyUnit = "kHz";
    // A centre below 1 MHz is shown in kHz, otherwise in MHz.
    if (spectra.m_centreFrequency < 1000000.0) {
        spectra.m_displayUnit = 1000.0;
        graph.SetXFormat("%g K");
    } else {
        spectra.m_displayUnit = 1000000.0;
        graph.SetXFormat("%g M");
        frequencyUnit = "MHz";
    }
    const double unit = spectra.m_displayUnit;
    // The recorded band is intersected with the view. The view's centre is taken as millions and
    // its width as thousands of Hz: centre 10 with width 2000 gives a low edge of 9e6 Hz.
    const double low = std::max(spectra.m_centreFrequency - spectra.m_sampleRate / 2,
                                (view.m_spectrumCentre * 1000 - view.m_spectrumWidth / 2) * 1000) /
                       unit;
    const double high = std::min(spectra.m_centreFrequency + spectra.m_sampleRate / 2,
                                 (view.m_spectrumCentre * 1000 + view.m_spectrumWidth / 2) * 1000) /
                        unit;

    // At least 1, so an empty spectrum still allocates.
    const size_t room = static_cast<size_t>(std::max(binCount, 1));
    std::unique_ptr<double[]> x = TryAllocateUncleared<double>(room, "spectrum graph points");
    std::unique_ptr<double[]> y = TryAllocateUncleared<double>(room, "spectrum graph points");
    std::unique_ptr<uint8_t[]> flags = TryAllocateUncleared<uint8_t>(room, "spectrum graph points");
    int points = 0;
    double smallest = 1000000.0;
    // If an allocation fails, there are no points and no traces, but the title is still set.
    if (x && y && flags) {
        const float* mask = spectra.m_displayMask.get();
        bool gap = false;
        for (int i = 0; i < binCount; ++i) {
            // A masked bin (mask at or below 0.5, or NaN) is skipped unless revealed. The flag
            // breaks the line before the next drawn point.
            if (!view.m_revealMasked && mask && !(mask[i] > 0.5f)) {
                gap = true;
                continue;
            }
            const double f = (i - offset) * binWidth + spectra.m_centreFrequency;
            const double px = f / unit;
            // Bins outside the range are dropped without a gap flag.
            if (px < low || px > high)
                continue;
            // Relative levels are scaled in float, absolute levels in double.
            const double level = factor ? static_cast<double>(sums[i]) * absolute : static_cast<double>(sums[i] * scale);
            double py = 20.0 * std::log10(level);
            // A zero sum gives -inf and goes to the floor.
            if (!std::isfinite(py))
                py = SPECTRUM_FLOOR_DB;
            py += CalibrationAt(curve, f);
            // A relative point just above 0 dB (below 0.01) is set to 0.
            if (!factor && py > 0.0 && py < 0.01)
                py = 0.0;
            x[points] = px;
            y[points] = py;
            flags[points] = gap ? 1 : 0;
            gap = false;
            // Starts at 1e6, so the first point always sets it; it places the overlays' floor.
            smallest = std::min(smallest, py);
            ++points;
        }
    }

    if (points > 0) {
        const char* part = spectra.m_thereSpectrum ? "Here(first)" : (spectra.m_displayMask ? "Notched" : "Full");
        const std::string name = ComparedLegend(part, spectra.m_hereName);
        graph.AddTrace(points, std::move(x), std::move(y), name, std::move(flags));
        graph.SetYFormat(factor ? "%g" : "%g dB");
        const bool absoluteFrequencies = FrequenciesAbsolute(spectra.m_centreFrequency, spectra.m_channelCount);
        graph.SetAxisTitles({absoluteFrequencies ? "Frequency" : "Frequency from centre", frequencyUnit},
                            LevelAxis(levelUnit));
        // A centre marker is added only while fewer than 10 markers exist.
        if (graph.m_markerCount < 10)
            graph.AddMarker(spectra.m_centreFrequency / unit, CENTRE_MARKER_COLOUR, false);
        // The band plan is labelled only on absolute frequencies; otherwise a note explains its
        // absence.
        if (absoluteFrequencies) {
            for (const VdslBandEdge& edge : VDSL2_BAND_PLAN)
                graph.SetBandLabel(edge.frequency / unit, edge.longName, edge.shortName, BAND_COLOUR);
        } else {
            graph.SetNote(NO_BAND_PLAN_NOTE, NO_BAND_PLAN_SHORT_NOTE);
        }
        for (const DmtSpan& span : xdslSpans) {
            // A span that is not absolute is an offset from the centre frequency.
            const double offset = span.m_absolute ? 0.0 : spectra.m_centreFrequency;
            graph.AddShadedSpan((span.m_lowHz + offset) / unit, (span.m_highHz + offset) / unit, XDSL_SPAN_COLOUR,
                                "xDSL");
        }

        const OverlayFrame frame{factor ? absolute : scale, low, high, smallest - 10.0, levelUnit};
        AddLineSpectra(spectra, graph, lines, n, frame);
        // The overlays hold single-bin values, so they are drawn only when n is 1.
        if (n == 1)
            AddOverlays(spectra, graph, frame);
        // The passed peak times the frame's scale gives 1, so each point is 0 dB before
        // calibration: 1/absolute in absolute units, the peak (or 1) otherwise.
        if (view.m_showCalibration)
            AddCalibrationCurve(spectra, graph, view, factor ? 1.0 / absolute : (peak > 0.0f ? peak : 1.0f), frame);
    }

    char title[256];
    // The width is in kHz, sets counts whole FFT frames (sampleCount / fftLength in integers), and
    // n × binWidth is the averaging bandwidth in Hz.
    std::snprintf(title, sizeof title,
                  trimmed ? "Spectrum Width = %6.0fKHz trimmedLength = %d, fftLength = %d, sets = %d, power per %8.2fHz"
                          : "Spectrum Width = %6.0fKHz fileLength = %d, fftLength = %d, sets = %d, power per %8.2fHz",
                  (high - low) * unit / 1000, spectra.m_sampleCount, spectra.m_fftLength,
                  spectra.m_sampleCount / spectra.m_fftLength, n * binWidth);
    graph.SetTitle(title);
}
