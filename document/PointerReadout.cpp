/*
 * Builds the status-bar readout and the tooltip of a graph pane. PointerReadout asks the document
 * which slot's plot lies under the pixel and which graph coordinates it maps to, then formats them
 * by the slot's role. Decimals follow the painted scales, so each figure resolves about one pixel.
 * PaneHint returns fixed text for each role.
 */
#include "document/PointerReadout.h"

#include "document/QuorvaneDoc.h"
#include "graphs/Graph.h"
#include "graphs/GraphHitTest.h"
#include "spectral/ChannelSpectra.h"
#include "symbol/SymbolText.h"

#include <algorithm>
#include <cmath>

namespace {

// Decimals that tell apart two values `step` apart (one pixel), at most `most`.
int Decimals(double step, int most)
{
    // `!(step > 0.0)` also catches zero, negative steps and NaN, which log10 could not use.
    if (!(step > 0.0) || !std::isfinite(step))
        return most;
    // For a step of 0.004, -log10 is 2.398, which rounds up to 3 decimals. A step of 20 gives
    // -1.3, which rounds up to -1 and is clamped to 0.
    return std::clamp(static_cast<int>(std::ceil(-std::log10(step))), 0, most);
}

// The pointer on a spectrum graph: x is absolute frequency in `unit` Hz, y a level in the
// unit its y axis names (dB relative where it names none).
std::string SpectrumReadout(const char* name, const PaintedLayout& painted, double x, double y, double unit,
                            double centre, const Graph& graph)
{
    // A y axis whose title names no unit is read as dB.
    const std::string level = graph.m_yTitle.m_unit.empty() ? std::string("dB") : graph.m_yTitle.m_unit;
    // Dividing by xScale gives Hz per pixel. For example, with unit 1000 and xScale 2, that is 500
    // Hz per pixel: 4 decimals of MHz (0.0005) and 1 decimal of kHz (0.5).
    const double hzPerPixel = unit / painted.xScale;
    // x is absolute, so the offset printed below subtracts the recording's centre frequency.
    const double frequency = x * unit;
    return Formatted("%s: %.*f MHz, %+.*f kHz from the centre, %.*f %s", name, Decimals(hzPerPixel / 1e6, 6),
                  frequency / 1e6, Decimals(hzPerPixel / 1e3, 3), (frequency - centre) / 1e3,
                  Decimals(1 / painted.yScale, 2), y, level.c_str());
}

} // namespace

std::string PointerReadout(const CQuorvaneDoc& doc, int graphIndex, const PaintedLayout& painted, int px, int py)
{
    double x = 0.0, y = 0.0;
    const int slot = doc.SlotAt(graphIndex, painted, px, py, &x, &y);
    // A pixel off every plot, a blank slot, or coordinates that are not finite all give an empty
    // readout.
    if (slot < 0 || !doc.GraphIn(slot) || !std::isfinite(x) || !std::isfinite(y))
        return std::string();
    const int xDecimals = Decimals(1 / painted.xScale, 4);
    const int yDecimals = Decimals(1 / painted.yScale, 4);
    const AnalysisState& analysis = doc.Analysis();
    const double centre = doc.GetRecording().m_centreFrequency;
    switch (doc.RoleOf(slot)) {
    case SlotRole::Spectrum:
        // A spectrum role without spectra computed falls through to the empty string at the end.
        if (!analysis.m_spectra)
            break;
        return SpectrumReadout("Spectrum", painted, x, y, analysis.m_spectra->m_displayUnit, centre,
                               *doc.GraphIn(slot));
    case SlotRole::SuppressedSpectrum:
        if (!analysis.m_suppressedSpectra)
            break;
        return SpectrumReadout("Suppressed spectrum", painted, x, y, analysis.m_suppressedSpectra->m_displayUnit,
                               centre, *doc.GraphIn(slot));
    case SlotRole::FftOfFft:
    case SlotRole::SuppressedFftOfFft:
        // The view setting only picks the label; x is printed as it comes.
        return Formatted(doc.ViewParams().m_fftOfFftReciprocal ? "FFT of FFT: %.*f Hz tone spacing, %.*f dB"
                                                            : "FFT of FFT: %.*f tones per MHz, %.*f dB",
                      xDecimals, x, Decimals(1 / painted.yScale, 2), y);
    case SlotRole::IqRotate:
        // The correlation always gets 4 significant digits, whatever the scale.
        return Formatted("I/Q rotate: %.*f degrees, correlation %.*g", xDecimals, x, 4, y);
    case SlotRole::PpmSweep:
        // `%%` prints a literal percent sign.
        return Formatted("PPM sweep: %+.*f ppm, %.*f %%", xDecimals, x, yDecimals, y);
    case SlotRole::CyclicExtension:
        return Formatted("Cyclic-extension fold: %.*f degrees, %.*f %%", xDecimals, x, yDecimals, y);
    case SlotRole::None:
        break;
    }
    return std::string();
}

std::string PaneHint(SlotRole role)
{
    switch (role) {
    case SlotRole::Spectrum:
    case SlotRole::SuppressedSpectrum:
        // Both spectrum roles share the mouse text; only the leading name differs.
        return std::string(role == SlotRole::Spectrum ? "Spectrum" : "Spectrum after narrowband suppression") +
               ": drag to pan, wheel or + and - to zoom, arrow keys to pan, Home for the whole band.\n"
               "With the calibration curve shown: Shift-drag moves it, Ctrl-click removes the nearest "
               "point, Ctrl+Shift-click empties it.";
    case SlotRole::FftOfFft:
    case SlotRole::SuppressedFftOfFft:
        return "FFT of FFT: the tone spacing of the spectrum's DMT signal.";
    case SlotRole::IqRotate:
        return "I/Q rotate: click to set the LO rotation (degrees).";
    case SlotRole::PpmSweep:
        return "PPM sweep: click to set the sample-rate error; the magenta line marks the one in use.";
    case SlotRole::CyclicExtension:
        return "Cyclic-extension fold: click to set the window shift (degrees).";
    case SlotRole::None:
        break;
    }
    return std::string();
}
