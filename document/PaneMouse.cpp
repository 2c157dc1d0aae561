/*
 * Turns mouse events on a graph pane into document calls. A press reports the graph point hit to
 * the document. On a spectrum slot, the press also keeps that paint's layout and the view centre.
 * Moves then drag the spectrum relative to the press. The release becomes a graph click unless a
 * drag ended off the plot. The wheel goes straight to the graph hit.
 */
#include "document/PaneMouse.h"

#include "document/QuorvaneDoc.h"
#include "platform/Trace.h"

void PaneMouse::Press(CQuorvaneDoc& doc, int graphIndex, const PaintedLayout& painted, int px, int py)
{
    double x = 0.0, y = 0.0;
    const int slot = doc.SlotAt(graphIndex, painted, px, py, &x, &y);
    if (slot >= 0) {
        Trace("Click down point found, graph %d, x=%f, y=%f\n", slot, x, y);
        doc.PressGraph(slot, x, y);
    }
    // Only a press on a spectrum slot arms a drag; any other press leaves -1.
    m_dragSlot = doc.IsSpectrumSlot(slot) ? slot : -1;
    if (m_dragSlot >= 0) {
        // The layout of the press is kept so that the drag and its release convert pixels with the
        // same scale, even after later repaints.
        m_pressLayout = painted;
        m_pressCentre = doc.ViewParams().m_spectrumCentre;
    }
    m_buttonDown = true;
    m_dragged = false;
}

bool PaneMouse::Drag(CQuorvaneDoc& doc, int px)
{
    // A press found the graph, so its scale is not 0; the check keeps the division defined.
    if (!m_buttonDown || m_dragSlot < 0 || m_pressLayout.xScale == 0.0)
        return false;
    // Converts pixel to graph x with the press's scale; for example, px 300 with xScale 2 and
    // xOffset 10 gives x 140.
    const double x = px / m_pressLayout.xScale - m_pressLayout.xOffset;
    const bool moved = doc.DragSpectrum(m_pressCentre, x - doc.Slots().m_pressX);
    // Stays true once any move has shifted the view, which makes the release pan instead of
    // clicking where it lands.
    m_dragged = m_dragged || moved;
    return moved;
}

void PaneMouse::Release(CQuorvaneDoc& doc, int graphIndex, const PaintedLayout& painted, int px, int py, bool ctrl,
                        bool shift)
{
    if (m_buttonDown) {
        double x = 0.0, y = 0.0;
        int slot = -1;
        // A release without a drag is hit-tested against the current paint, like the press.
        if (!m_dragged) {
            slot = doc.SlotAt(graphIndex, painted, px, py, &x, &y);
        } else if (ToGraphCoordinates(m_pressLayout, px, py, &x, &y)) {
            // The click pans from the view of the press; a release off the plot leaves the
            // view where the drag took it.
            slot = m_dragSlot;
            doc.m_viewParams.m_spectrumCentre = m_pressCentre;
        }
        if (slot >= 0) {
            Trace("Click up point found, graph %d, x=%f, y=%f\n", slot, x, y);
            doc.OnGraphClick(x, y, slot, ctrl, shift);
        }
    }
    // Cleared even when the press missed, so Drag does nothing until the next Press.
    m_buttonDown = false;
    m_dragSlot = -1;
}

void PaneMouse::Wheel(CQuorvaneDoc& doc, int graphIndex, const PaintedLayout& painted, int px, int py, int delta)
{
    double x = 0.0, y = 0.0;
    const int slot = doc.SlotAt(graphIndex, painted, px, py, &x, &y);
    if (slot >= 0) {
        Trace("Wheel point found, graph %d, x=%f, y=%f delta = %d\n", slot, x, y, delta);
        doc.OnGraphWheel(delta, slot, x);
    }
}
