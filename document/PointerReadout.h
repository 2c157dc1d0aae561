// What the desktop program tells about the pointer over a graph pane: the graph's values
// under it for the status bar, and what the pane is for as its tooltip. Worked out from the
// layout of the last paint, so the text is the same whatever draws the pane.
#pragma once

#include "document/GraphSlots.h"

#include <string>

struct PaintedLayout;

class CQuorvaneDoc;

// The values at pixel (px, py) of pane graphIndex, whose last paint returned `painted`
// (see FindGraphAt), such as
// "Spectrum: 9.215300 MHz, +15.30 kHz from the centre, -42.1 dB"; empty when the pixel lies
// on no plot. Each figure shows as many decimals as one pixel can tell apart.
std::string PointerReadout(const CQuorvaneDoc& doc, int graphIndex, const PaintedLayout& painted, int px, int py);

// What a pane showing a graph of this role is for and what the mouse does there.
std::string PaneHint(SlotRole role);
