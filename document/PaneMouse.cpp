#include "document/PaneMouse.h"

#include "document/QuorvaneDoc.h"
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
    m_buttonDown = true;
}

void PaneMouse::Release(CQuorvaneDoc& doc, int graphIndex, int px, int py, bool ctrl, bool shift)
{
    if (m_buttonDown) {
        double x = 0.0, y = 0.0;
        const int slot = doc.SlotAt(graphIndex, px, py, &x, &y);
        if (slot >= 0) {
            Trace("Click up point found, graph %d, x=%f, y=%f\n", slot, x, y);
            doc.OnGraphClick(x, y, slot, ctrl, shift);
        }
    }
    m_buttonDown = false;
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
