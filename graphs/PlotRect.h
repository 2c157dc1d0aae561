// A pixel rectangle with inclusive edges, as recorded by the painter for hit-testing.
#pragma once

struct PlotRect {
    int left = 0, top = 0, right = -1, bottom = -1;

    // Edges included; the default rectangle (0, 0, -1, -1) contains no pixel.
    bool Contains(int x, int y) const { return left <= x && x <= right && top <= y && y <= bottom; }
    bool IsEmpty() const { return right < left || bottom < top; }
    friend bool operator==(const PlotRect&, const PlotRect&) = default;
};
