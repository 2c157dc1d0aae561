// Draws the line of one trace. Traces often hold far more points than the plot has pixels, so
// consecutive points on one pixel cost nothing and a run of points in one pixel column or row
// is drawn as one segment: the number of drawing calls follows the pixels the line covers.
#pragma once

struct GraphTrace;
struct PaintLayout;
class Surface;

// Leaves the pen of the last point drawn selected. A point with a NaN or infinite coordinate
// has no pixel: the line stops before it and starts again after it.
void DrawTraceLine(Surface& surface, const GraphTrace& trace, const PaintLayout& layout);
