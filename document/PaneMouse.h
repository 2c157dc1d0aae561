// The mouse on one graph pane, without the window system: a press and a release on the
// same graph make a click, the wheel zooms the spectrum. The desktop program's view hands
// its events here with the pane's pixels and the Ctrl/Shift state.
#pragma once

class CQuorvaneDoc;

class PaneMouse {
public:
    // graphIndex is the pane's slot as its last paint worked it out (-2 before the first).
    void Press(CQuorvaneDoc& doc, int graphIndex, int px, int py);
    void Release(CQuorvaneDoc& doc, int graphIndex, int px, int py, bool ctrl, bool shift);
    // delta in multiples of 120, positive away from the user.
    void Wheel(CQuorvaneDoc& doc, int graphIndex, int px, int py, int delta);

    bool m_buttonDown = false; // the left button went down in this pane
};
