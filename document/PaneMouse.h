// The mouse on one graph pane, without the window system: a press and a release on the
// same graph make a click, a plain drag on the spectrum pans it while it moves, the wheel
// zooms the spectrum. The desktop program's view hands its events here with the pane's
// pixels and the Ctrl/Shift state.
#pragma once

#include "graphs/GraphHitTest.h"

class CQuorvaneDoc;

class PaneMouse {
public:
    // graphIndex is the pane's slot as its last paint worked it out (-2 before the first),
    // painted the layout that paint returned.
    void Press(CQuorvaneDoc& doc, int graphIndex, const PaintedLayout& painted, int px, int py);
    // The pointer moved to column px with the button held and no Ctrl or Shift: a press on
    // the spectrum pans it by the pointer's shift, read on the graph as it was pressed
    // (also beyond its plot), so that the view is always where a release there would put it.
    // True when the view moved (the spectrum graphs are then new).
    bool Drag(CQuorvaneDoc& doc, int px);
    // After a drag the release is read on the graph as it was pressed, as it is without one:
    // the click pans from where the press found the view to the same place the drag showed.
    void Release(CQuorvaneDoc& doc, int graphIndex, const PaintedLayout& painted, int px, int py, bool ctrl,
                 bool shift);
    // delta in multiples of 120, positive away from the user.
    void Wheel(CQuorvaneDoc& doc, int graphIndex, const PaintedLayout& painted, int px, int py, int delta);

    bool m_buttonDown = false; // the left button went down in this pane
    bool m_dragged = false;    // a drag has moved the spectrum since the press

private:
    // A press on a spectrum: its slot (-1 for none), the graph's layout and the view's centre
    // (MHz) at that moment.
    int m_dragSlot = -1;
    PaintedLayout m_pressLayout;
    double m_pressCentre = 0.0;
};
