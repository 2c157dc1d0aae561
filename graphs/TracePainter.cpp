#include "graphs/TracePainter.h"

#include "graphs/Graph.h"
#include "graphs/PaintLayout.h"
#include "graphs/Surface.h"

#include <algorithm>
#include <cmath>

namespace {

struct Pixel {
    int x = 0, y = 0;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

// Switches between the trace's two pens only when a point's flag asks for the other one, so a
// trace without flags never changes pen after its first selection.
class TracePens {
public:
    TracePens(Surface& surface, const GraphTrace& trace) : m_surface(surface), m_trace(trace) {}

    bool Flag(int k) const { return m_trace.m_altFlags && m_trace.m_altFlags[k] != 0; }
    bool HasFlags() const { return m_trace.m_altFlags != nullptr; }
    bool AltInUse() const { return m_altInUse; }

    void SelectMain()
    {
        m_surface.SelectPen(m_trace.m_colour);
        m_altInUse = false;
    }

    void UseFor(int k)
    {
        if (!HasFlags() || Flag(k) == m_altInUse)
            return;
        m_altInUse = Flag(k);
        m_surface.SelectPen(m_altInUse ? m_trace.m_altColour : m_trace.m_colour);
    }

private:
    Surface& m_surface;
    const GraphTrace& m_trace;
    bool m_altInUse = false;
};

class TraceLine {
public:
    TraceLine(Surface& surface, const GraphTrace& trace, const PaintLayout& layout)
        : m_surface(surface), m_trace(trace), m_layout(layout), m_pens(surface, trace)
    {
    }

    void Draw()
    {
        if (m_trace.m_count < 2 || !m_trace.m_x || !m_trace.m_y)
            return;
        m_pens.SelectMain();
        int start = 0;
        while (start < m_trace.m_count) {
            while (start < m_trace.m_count && !Drawable(start))
                ++start;
            int end = start;
            while (end < m_trace.m_count && Drawable(end))
                ++end;
            DrawRun(start, end);
            start = end;
        }
    }

private:
    bool Drawable(int k) const { return std::isfinite(m_trace.m_x[k]) && std::isfinite(m_trace.m_y[k]); }
    Pixel P(int k) const { return {m_layout.Col(m_trace.m_x[k]), m_layout.Row(m_trace.m_y[k])}; }

    struct Extent {
        int lo, hi, last;  // pixels along the run's line
    };

    // Points first to end - 1, all drawable. Points that land on the pixel already reached
    // are skipped; a run in one column is drawn as one vertical stroke over its extent; a run
    // in one row likewise, but it ends where the pen would change.
    void DrawRun(int first, int end)
    {
        if (end - first < 2)
            return;
        m_pens.UseFor(first);
        Pixel cur = P(first);
        m_surface.MoveTo(cur.x, cur.y);
        int k = first + 1;
        Pixel p;
        for (;;) {
            p = P(k++);
            if (p == cur && k < end)
                continue;
            if (p == cur || k >= end)
                break;
            if (p.x == cur.x) {
                const Extent run = ExtendRun(p, k, cur.y, &Pixel::y, [&] { return p.x == cur.x && k < end; });
                DrawStroke({cur.x, run.lo}, {cur.x, run.hi}, {cur.x, run.last}, k - 1);
            } else if (p.y == cur.y) {
                const Extent run = ExtendRun(p, k, cur.x, &Pixel::x, [&] {
                    return k < end && (!m_pens.HasFlags() || m_pens.Flag(k) == m_pens.AltInUse()) && p.y == cur.y;
                });
                DrawStroke({run.lo, cur.y}, {run.hi, cur.y}, {run.last, cur.y}, k - 1);
            }
            m_pens.UseFor(k - 1);
            m_surface.LineTo(p.x, p.y);
            cur = p;
            if (k >= end)
                return;
        }
        m_pens.UseFor(k - 1);
        m_surface.LineTo(p.x, p.y);
    }

    // Takes points into the run, starting with p, while more() holds after each one; p is then
    // the first point after the run (or the trace's last point) and k the index after it.
    template <typename More>
    Extent ExtendRun(Pixel& p, int& k, int from, int Pixel::*along, More more) const
    {
        Extent run{from, from, from};
        do {
            run.last = p.*along;
            run.lo = std::min(run.lo, run.last);
            run.hi = std::max(run.hi, run.last);
            p = P(k++);
        } while (more());
        return run;
    }

    // The extent of a run, then back to where the run really ended.
    void DrawStroke(Pixel from, Pixel to, Pixel last, int penIndex)
    {
        m_surface.MoveTo(from.x, from.y);
        m_pens.UseFor(penIndex);
        m_surface.LineTo(to.x, to.y);
        m_surface.MoveTo(last.x, last.y);
    }

    Surface& m_surface;
    const GraphTrace& m_trace;
    const PaintLayout& m_layout;
    TracePens m_pens;
};

}  // namespace

void DrawTraceLine(Surface& surface, const GraphTrace& trace, const PaintLayout& layout)
{
    TraceLine(surface, trace, layout).Draw();
}
