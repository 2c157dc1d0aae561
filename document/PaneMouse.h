// The mouse on one graph pane, without the window system: a press and a release on the
// same graph make a click, a plain drag on the spectrum pans it while it moves, the wheel
// zooms the spectrum. The desktop program's view hands its events here with the pane's
// pixels and the Ctrl/Shift state.
#pragma once

class CQuorvaneDoc;

class PaneMouse {
public:
    // graphIndex is the pane's slot as its last paint worked it out (-2 before the first).
    void Press(CQuorvaneDoc& doc, int graphIndex, int px, int py);
    // The pointer moved to column px with the button held and no Ctrl or Shift: a press on
    // the spectrum pans it so that the frequency pressed stays under the pointer. True when
    // the view moved (the spectrum graphs are new and not yet painted).
    bool Drag(CQuorvaneDoc& doc, int px);
    void Release(CQuorvaneDoc& doc, int graphIndex, int px, int py, bool ctrl, bool shift);
    // delta in multiples of 120, positive away from the user.
    void Wheel(CQuorvaneDoc& doc, int graphIndex, int px, int py, int delta);

    bool m_buttonDown = false; // the left button went down in this pane
    bool m_dragged = false;    // a drag has moved the spectrum since the press

private:
    // A press on a spectrum: where, and the view and scale it pans from.
    bool m_onSpectrum = false;
    int m_pressColumn = 0;
    double m_pressCentre = 0.0;  // MHz
    double m_pixelsPerX = 0.0;   // of the graph pressed
};
