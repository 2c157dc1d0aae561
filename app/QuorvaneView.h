// One pane of a document window: it paints the graph slot that matches its place in the
// grid through the one graph painter, steers the analysis from that graph with the mouse,
// tells the values under the pointer in the status bar, and offers the document's
// parameter commands and Reset View in its context menu.
#pragma once

#include "document/PaneMouse.h"
#include "graphs/GraphHitTest.h"
#include "graphs/qt/GraphLayers.h"

#include <QPixmap>
#include <QWidget>

#include <memory>

class CChildFrame;
class DocumentHolder;
class QMenu;

class CQuorvaneView : public QWidget {
    Q_OBJECT
public:
    CQuorvaneView(CChildFrame& frame, DocumentHolder& document, QWidget* parent);

    DocumentHolder& GetDocument() const { return m_document; }

    // Paints this pane's graph into the client rectangle of `picture` (a fresh white pixmap
    // of the pane's size), keeps the layout of the paint for the mouse and asks the frame to
    // size the panes for the number of graphs. Does nothing while the document has no graph.
    void OnDraw(QPixmap& picture, const QRect& client);
    // The same graph for the printer: laid out at the pane's size, scaled to fit `page`.
    // False when the pane shows no graph.
    bool OnPrint(QPainter& painter, const QRect& page);

    // "View Params", "Analysis Params" and "Reset View", acting on this pane's document.
    std::unique_ptr<QMenu> CreateContextMenu();

    // The slot shown at the last paint: -1 for none, -2 before the first paint.
    int m_graphIndex = -2;
    // The layout of that paint, which the mouse reads; empty when it drew nothing.
    const PaintedLayout& Painted() const { return m_painted; }

signals:
    void CommandRequested(int command);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    // A left press and release on the same graph make a click; the wheel zooms the spectrum.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Without a button: the values under the pointer; with the left one on a spectrum: a pan.
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // The kept frame is drawn in the application's fonts and look.
    void changeEvent(QEvent* event) override;
    // The pane's hint shows over its title and margins only: over the plot the status bar
    // already reads the values, and a tooltip would cover the traces being read.
    bool event(QEvent* event) override;

private:
    // Works out m_graphIndex for `slotCount` graphs; the graph to paint, or null.
    const class Graph* GraphToPaint(int slotCount);
    // Puts `text` in the main window's status bar (empty: its usual text again).
    void ShowReadout(const QString& text);
    // A strip across the top of the pane saying the figures are stale or from before.
    void PaintBanner(QPainter& painter, const QString& text);

    CChildFrame& m_frame;
    DocumentHolder& m_document;
    QPixmap m_lastPicture; // shown while the document is busy
    GraphLayers m_layers;
    PaintedLayout m_painted;
    PaneMouse m_mouse;
    // Wheel turn not yet a whole notch (1/8 degree units): fine-stepping wheels and touchpads
    // send fractions of the 120 a notch is worth.
    int m_wheelRemainder = 0;
};
