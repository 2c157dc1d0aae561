// What a click, a drag or a wheel turn on one of the document's graphs changes, and the
// keyboard's zoom, pan and full view of the spectrum.
#include "document/QuorvaneDoc.h"

#include "calibration/CalibrationTable.h"
#include "graphs/Graph.h"
#include "spectral/ChannelSpectra.h"
#include "symbol/SymbolAnalysis.h"
#include "symbol/SymbolOutcome.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Turns pointer and key input on the graphs into view and analysis changes. PressGraph records the
// slot and position of a press. OnGraphClick acts only when the release lands on that same slot:
// on the symbol graphs it picks a new rate and redraws them, and on a spectrum it recentres by the
// drag distance and edits calibration points. FinishGraphClick then redraws the spectra and
// forgets the press. The wheel snaps the width to a 1-1.5-2-3-5-7 sequence per decade.
// ClampedCentre keeps the shown band inside the recording's band for drags, pans, zooms and the
// reset.
void CQuorvaneDoc::PressGraph(int slot, double x, double y)
{
    m_slots.m_pressedSlot = slot;
    m_slots.m_pressX = x;
    m_slots.m_pressY = y;
}

void CQuorvaneDoc::OnGraphClick(double x, double y, int slot, bool ctrl, bool shift)
{
    // A release on another graph than the press is ignored and the press stays recorded.
    if (slot != m_slots.m_pressedSlot)
        return;
    const SlotRole role = m_slots.RoleOf(slot);
    if (!m_recording.m_isComparison && m_analysis.m_symbolAnalysis && m_analysis.m_symbolOutcome &&
        m_slots.m_symbolSlot >= 0) {
        SymbolOutcome& outcome = *m_analysis.m_symbolOutcome;
        const SlotRole spectrumInUse = m_analysis.m_narrowSuppression ? SlotRole::SuppressedSpectrum : SlotRole::Spectrum;
        // With several line spectra allowed, any click outside the cyclic-extension graph starts a
        // fresh history; otherwise only a click on the spectrum the analysis uses does.
        if (role != SlotRole::CyclicExtension && (m_viewParams.m_allowMultiLine || role == spectrumInUse))
            outcome.m_history.Clear();
        if (role == SlotRole::PpmSweep || role == SlotRole::CyclicExtension || role == SlotRole::IqRotate) {
            RateClick click;
            // Only the field matching the clicked graph is set; a rotation of x = 90 degrees
            // becomes pi/2 radians.
            if (role == SlotRole::PpmSweep)
                click.m_ppm = x;
            else if (role == SlotRole::IqRotate)
                click.m_rotation = x / 180 * std::numbers::pi;
            else
                click.m_windowShift = x;
            m_analysis.m_rate =
                ChooseRate(m_analysis.m_rate, outcome.m_figures, m_analysisParams.m_useRefinedPpm, click);
            // The rate and the rotation change what the noise measurement shows; the window
            // shift only the FFT correlation. Several line spectra at once wait for a click
            // on the fold graph.
            const bool changed = role != SlotRole::CyclicExtension;
            // In multi-line mode a sweep or rotation click only redraws from the existing results
            // and does not redo the correlation.
            if (role == SlotRole::CyclicExtension || !m_viewParams.m_allowMultiLine)
                RebuildSymbolGraphs(changed);
            else
                BuildSymbolGraphs(false, false);
            FinishGraphClick();
            return;
        }
    }
    // Clicks on other graphs, or with no spectra, drop the press without redrawing.
    if (!m_slots.IsSpectrum(slot) || !m_analysis.m_spectra) {
        m_slots.m_pressedSlot = -1;
        return;
    }

    CviewParams& view = m_viewParams;
    const double unit = m_analysis.m_spectra->m_displayUnit;
    // Positions are in display units and m_displayUnit converts them to Hz, while the centre is
    // kept in MHz. With a unit of 100 Hz, a drag of 50 units to the right lowers the centre by
    // 5000 Hz, or 0.005 MHz.
    view.m_spectrumCentre = ClampedCentre(view.m_spectrumCentre * 1e6 - (x - m_slots.m_pressX) * unit) / 1e6;

    if (view.m_showCalibration) {
        CalibrationTable& table =
            view.m_useThere && m_recording.m_thereCalibration ? *m_recording.m_thereCalibration : *m_recording.m_hereCalibration;
        // The tolerance is 1/32 of the shown width in Hz: a width of 2000 kHz gives 2e6 / 32 =
        // 62500 Hz.
        const double tol = view.m_spectrumWidth * 1000 * 0.03125;
        const double f = x * unit;
        // A width that is zero or negative wipes every calibration point.
        if (tol <= 0)
            table.RemoveAllPoints();
        table.m_tolerance = tol;
        if (ctrl) {
            if (shift) {
                table.RemoveAllPoints();
                table.m_tolerance = 0;
            } else if (tol <= 0 || table.Points().size() < 2) {
                table.RemoveAllPoints();
            } else {
                table.RemoveNearestPoint(f, tol);
            }
        } else if (shift) {
            // A shift-drag sets the point at f to the curve's current value plus the vertical
            // drag, so a drag of +3 raises the curve there by 3.
            table.SetPoint(f, table.Interpolate(f) + (y - m_slots.m_pressY));
        }
    }
    FinishGraphClick();
}

void CQuorvaneDoc::FinishGraphClick()
{
    RebuildSpectrumGraphs(false);
    UpdateAllViews();
    m_slots.m_pressedSlot = -1;
}

void CQuorvaneDoc::OnGraphWheel(int delta, int slot, double x)
{
    if (!m_slots.IsSpectrum(slot) || !m_analysis.m_spectra)
        return;
    CviewParams& view = m_viewParams;
    // The width is stored in kHz; the step sequence works in Hz.
    const double span = view.m_spectrumWidth * 1000;
    const double fx = m_analysis.m_spectra->m_displayUnit * x;
    const double fs = m_recording.m_header.SampleRate;
    // A width that is not a positive number has no place in the step sequence.
    if (!(span > 0) || !std::isfinite(span))
        return;

    static constexpr double STEPS[] = {1, 1.5, 2, 3, 5, 7, 10};
    double g = 1;
    double m = span;
    // Normalises the width into m in [1, 7] with a power of ten g: 25000 Hz gives m = 2.5 and g =
    // 10000.
    while (m > 7) {
        m /= 10;
        g *= 10;
    }
    while (m < 1) {
        m *= 10;
        g /= 10;
    }
    int i = 0;
    double best = HUGE_VAL;
    // Picks the nearest step by ratio. For m = 2.5, the ratio to 2 is 1.25 and to 3 is 1.2, so i =
    // 3.
    for (int k = 0; k < 7; ++k) {
        const double ratio = std::max(m / STEPS[k], STEPS[k] / m);
        if (ratio < best) {
            best = ratio;
            i = k;
        }
    }
    // Each 120 units of delta is one step, and a positive delta narrows the view. With delta 120,
    // i goes from 3 to 2, giving 2 × 10000 = 20000 Hz; integer division makes a delta of 60 move
    // nothing.
    i += delta / -120;
    // Step 6 (10) equals step 0 (1) a decade up, so the index wraps within 0 to 5 while g carries
    // the decade.
    while (i >= 6) {
        i -= 6;
        g *= 10;
    }
    while (i < 0) {
        i += 6;
        g /= 10;
    }
    // The width never drops below 2000 Hz; wider than the sample rate, it shows the whole band at
    // the recording's centre.
    double newSpan = std::max(2000.0, STEPS[i] * g);
    double centre;
    if (newSpan > fs) {
        newSpan = fs;
        centre = m_recording.m_centreFrequency;
    } else {
        // Keeps the frequency under the cursor at the same place: fx 1 MHz, centre 0 and a width
        // halved from 2 MHz put the centre at 0.5 MHz.
        centre = fx - (fx - view.m_spectrumCentre * 1e6) * newSpan / span;
    }
    view.m_spectrumCentre = centre / 1e6;
    view.m_spectrumWidth = newSpan / 1000;
    RebuildSpectrumGraphs(false);
    UpdateAllViews();
}

double CQuorvaneDoc::ClampedCentre(double centre) const
{
    const double fs = m_recording.m_header.SampleRate;
    const double c0 = m_recording.m_centreFrequency;
    // The half width is in Hz: kHz × 1000 / 2.
    const double half = m_viewParams.m_spectrumWidth * 500;
    // When the width exceeds the band, the upper limit wins.
    return std::min(c0 + fs / 2 - half, std::max(c0 - fs / 2 + half, centre));
}

bool CQuorvaneDoc::DragSpectrum(double centreAtPress, double shiftX)
{
    if (!m_analysis.m_spectra)
        return false;
    const double centre =
        ClampedCentre(centreAtPress * 1e6 - shiftX * m_analysis.m_spectra->m_displayUnit) / 1e6;
    // A non-finite or unchanged centre causes no redraw and returns false.
    if (!std::isfinite(centre) || centre == m_viewParams.m_spectrumCentre)
        return false;
    m_viewParams.m_spectrumCentre = centre;
    RebuildSpectrumGraphs(false);
    UpdateAllViews();
    return true;
}

bool CQuorvaneDoc::PanSpectrum(double widths)
{
    if (!m_analysis.m_spectra)
        return false;
    const double shiftHz = widths * m_viewParams.m_spectrumWidth * 1000;
    // The sign makes positive widths move the view up, since DragSpectrum subtracts the shift: 0.5
    // of a 2000 kHz width raises the centre by 1 MHz before clamping.
    return DragSpectrum(m_viewParams.m_spectrumCentre, -shiftHz / m_analysis.m_spectra->m_displayUnit);
}

void CQuorvaneDoc::ZoomSpectrum(int notches)
{
    // Prefers the plain spectrum's slot; either kind passes OnGraphWheel's spectrum check.
    const int slot = m_slots.m_spectrumSlot >= 0 ? m_slots.m_spectrumSlot : m_slots.m_suppressedSpectrumSlot;
    if (slot < 0 || !m_analysis.m_spectra)
        return;
    // Placing the cursor at the view's centre keeps the centre fixed while zooming.
    OnGraphWheel(120 * notches, slot, m_viewParams.m_spectrumCentre * 1e6 / m_analysis.m_spectra->m_displayUnit);
}

void CQuorvaneDoc::ResetSpectrumView()
{
    if (!m_analysis.m_spectra)
        return;
    m_viewParams.m_spectrumCentre = m_recording.m_centreFrequency / 1e6;
    m_viewParams.m_spectrumWidth = FullSpectrumWidthKHz(m_recording.m_header.SampleRate);
    RebuildSpectrumGraphs(false);
    UpdateAllViews();
}
