// Painting a graph pane again and again, as a screen does: the frame of the graph (grid,
// tick labels, title) is drawn once into a kept pixmap and each paint draws only the data
// over a copy of it, as long as the frame would come out the same. The picture is the same,
// pixel for pixel, as a whole paint with PaintGraph.
#pragma once

#include "graphs/GraphHitTest.h"
#include "graphs/GraphPainter.h"
#include "graphs/TextBox.h"

#include <QPixmap>

class Graph;

class GraphLayers {
public:
    // Paints graph into `picture`, which must be a fresh white pixmap, over the rectangle
    // (left, top) to (right, bottom) in its device-independent pixels; returns the layout
    // of the paint (empty when nothing was drawn, see PaintGraph).
    PaintedLayout Paint(const Graph& graph, QPixmap& picture, int left, int top, int right, int bottom);

    // Forgets the kept frame: for what the frame depends on beyond the graph's layout,
    // title and formats and the picture's size and pixel ratio, such as the fonts.
    void Invalidate();

    // Off: every paint draws the whole graph, as PaintGraph does (for comparisons).
    void SetKeepFrame(bool keep);
    // Frames drawn so far.
    int FramesDrawn() const { return m_framesDrawn; }

private:
    bool FrameFits(const FrameKey& key, const QPixmap& picture, int left, int top) const;

    bool m_keepFrame = true;
    bool m_valid = false;
    QPixmap m_frame;
    FrameKey m_key;
    int m_left = 0, m_top = 0;  // the rectangle's corner (the layout holds its other edges)
    PlacedTexts m_frameTexts;
    int m_framesDrawn = 0;
};
