/*
 * Keeps a frame pixmap across paints. Paint lays the graph out on the caller's picture. When the
 * frame key, size, pixel ratio and corner match the kept frame, it copies that frame into the
 * picture and draws only the data. Otherwise it first redraws the frame on white. Invalidate and
 * SetKeepFrame(false) drop the kept frame, so the next paint redraws it.
 */
#include "graphs/qt/GraphLayers.h"

#include "graphs/qt/QtSurface.h"

#include <QPainter>

#include <optional>

PaintedLayout GraphLayers::Paint(const Graph& graph, QPixmap& picture, int left, int top, int right, int bottom)
{
    // Laid out on the picture itself, so that text is measured for the same device.
    std::optional<PreparedPaint> prepared;
    {
        QPainter painter(&picture);
        QtSurface surface(painter);
        prepared.emplace(graph, surface, left, top, right, bottom);
        // With keeping off, the whole graph is drawn straight onto the caller's picture through
        // the painter that laid it out.
        if (!m_keepFrame) {
            prepared->DrawAll(surface);
            return prepared->Painted();
        }
    }
    // A layout with nothing to paint returns an empty layout and leaves any kept frame as it is.
    if (!prepared->CanPaint())
        return {};
    FrameKey key = prepared->Frame();
    if (!FrameFits(key, picture, left, top)) {
        QPixmap frame(picture.size());
        frame.setDevicePixelRatio(picture.devicePixelRatio());
        frame.fill(Qt::white);
        {
            QPainter painter(&frame);
            QtSurface surface(painter);
            // The texts the frame placed are kept with it and handed to DrawData on every later
            // paint that reuses this frame.
            m_frameTexts = prepared->DrawFrame(surface);
        }
        m_frame = frame;
        m_key = std::move(key);
        m_left = left;
        m_top = top;
        m_valid = true;
        ++m_framesDrawn;
    }
    // A copy that shares the frame's pixels until the data is drawn on it.
    picture = m_frame;
    QPainter painter(&picture);
    QtSurface surface(painter);
    prepared->DrawData(surface, m_frameTexts);
    return prepared->Painted();
}

bool GraphLayers::FrameFits(const FrameKey& key, const QPixmap& picture, int left, int top) const
{
    // The corner is compared as well, because the frame was drawn at that offset within the
    // pixmap.
    return m_valid && m_frame.size() == picture.size() && m_frame.devicePixelRatio() == picture.devicePixelRatio() &&
           m_left == left && m_top == top && m_key == key;
}

void GraphLayers::Invalidate()
{
    m_valid = false;
    m_frame = QPixmap();
    m_frameTexts = PlacedTexts();
}

void GraphLayers::SetKeepFrame(bool keep)
{
    m_keepFrame = keep;
    if (!keep)
        Invalidate();
}
