#include "document/PaneMouse.h"

#include "document/QuorvaneDoc.h"
#include "graphs/Graph.h"
#include "graphs/GraphHitTest.h"
#include "platform/Trace.h"

void PaneMouse::Press(CQuorvaneDoc& doc, int graphIndex, int px, int py)
{
    double x = 0.0, y = 0.0;
    const int slot = doc.SlotAt(graphIndex, px, py, &x, &y);
    if (slot >= 0) {
        Trace("Click down point found, graph %d, x=%f, y=%f\n", slot, x, y);
        doc.m_slots.m_pressedSlot = slot;
        doc.m_slots.m_pressX = x;
        doc.m_slots.m_pressY = y;
    }
    m_onSpectrum = doc.IsSpectrumSlot(slot);
    if (m_onSpectrum) {
        m_pressColumn = px;
        m_pressCentre = doc.m_viewParams.m_spectrumCentre;
        m_pixelsPerX = doc.GraphIn(slot)->m_xScale;
    }
    m_buttonDown = true;
    m_dragged = false;
}

bool PaneMouse::Drag(CQuorvaneDoc& doc, int px)
{
    // The painted scale is never 0 where a press found a graph; the check keeps the division
    // defined should that change.
    if (!m_buttonDown || !m_onSpectrum || !(m_pixelsPerX > 0.0))
        return false;
    const bool moved = doc.DragSpectrum(m_pressCentre, (px - m_pressColumn) / m_pixelsPerX);
    m_dragged = m_dragged || moved;
    return moved;
}

void PaneMouse::Release(CQuorvaneDoc& doc, int graphIndex, int px, int py, bool ctrl, bool shift)
{
    // After a drag the spectrum already follows the pointer: in the graph as now painted the
    // release lies at (about) the frequency pressed, and the click pans what is left.
    if (m_buttonDown) {
        double x = 0.0, y = 0.0;
        const int slot = doc.SlotAt(graphIndex, px, py, &x, &y);
        if (slot >= 0) {
            Trace("Click up point found, graph %d, x=%f, y=%f\n", slot, x, y);
            doc.OnGraphClick(x, y, slot, ctrl, shift);
        }
    }
    m_buttonDown = false;
    m_onSpectrum = false;
}

void PaneMouse::Wheel(CQuorvaneDoc& doc, int graphIndex, int px, int py, int delta)
{
    double x = 0.0, y = 0.0;
    const int slot = doc.SlotAt(graphIndex, px, py, &x, &y);
    if (slot >= 0) {
        Trace("Wheel point found, graph %d, x=%f, y=%f delta = %d\n", slot, x, y, delta);
        doc.OnGraphWheel(delta, slot, x);
    }
}
