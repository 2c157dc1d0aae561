#include "app/QuorvaneView.h"

#include "app/ChildFrame.h"
#include "app/Commands.h"
#include "app/DocumentHolder.h"
#include "app/PaneExport.h"
#include "app/PaneLayout.h"
#include "document/PointerReadout.h"
#include "document/QuorvaneDoc.h"
#include "graphs/Graph.h"
#include "graphs/GraphPainter.h"
#include "graphs/qt/QtSurface.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusTipEvent>
#include <QToolTip>
#include <QWheelEvent>
#include <QtMath>

#include <algorithm>

namespace {

constexpr int WHEEL_NOTCH = 120; // a wheel's notch in eighths of a degree

QPoint PanePixel(const QPointF& position)
{
    return {qFloor(position.x()), qFloor(position.y())};
}

} // namespace

CQuorvaneView::CQuorvaneView(CChildFrame& frame, DocumentHolder& document, QWidget* parent)
    : QWidget(parent), m_frame(frame), m_document(document)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(0, 0);
    // Clicks pick values off the graphs, so the pointer shows the exact pixel.
    setCursor(Qt::CrossCursor);
    // The status bar follows the pointer, not only a held button.
    setMouseTracking(true);
    connect(&document, &DocumentHolder::RepaintRequested, this, qOverload<>(&QWidget::update));
}

const Graph* CQuorvaneView::GraphToPaint(int slotCount)
{
    const PaneGrid grid = GridForGraphs(slotCount);
    int row = -1;
    int col = -1;
    m_graphIndex = m_frame.FindPane(this, &row, &col) ? SlotOfPane(row, col, grid) : -1;
    const QString hint = QString::fromStdString(PaneHint(m_document.Doc().RoleOf(m_graphIndex)));
    if (toolTip() != hint)
        setToolTip(hint);
    if (m_graphIndex < 0 || m_graphIndex >= slotCount)
        return nullptr;
    return m_document.Doc().GraphIn(m_graphIndex);
}

void CQuorvaneView::OnDraw(QPixmap& picture, const QRect& client)
{
    m_painted = {};
    const CQuorvaneDoc& doc = m_document.Doc();
    const int slotCount = std::min(doc.SlotCount(), GRAPH_SLOTS);
    if (slotCount < 1)
        return;
    if (const Graph* graph = GraphToPaint(slotCount))
        m_painted = m_layers.Paint(*graph, picture, client.left(), client.top(), client.left() + client.width(),
                                   client.top() + client.height());
    m_frame.RequestLayoutPanes(GridForGraphs(slotCount));
}

bool CQuorvaneView::OnPrint(QPainter& painter, const QRect& page)
{
    if (m_document.IsBusy() || width() < 1 || height() < 1)
        return false;
    const CQuorvaneDoc& doc = m_document.Doc();
    const Graph* graph = GraphToPaint(std::min(doc.SlotCount(), GRAPH_SLOTS));
    if (!graph)
        return false;
    // Laid out at the pane's size, so the page shows what the pane shows.
    const double scale = std::min(static_cast<double>(page.width()) / width(), static_cast<double>(page.height()) / height());
    painter.save();
    painter.translate(page.topLeft());
    painter.scale(scale, scale);
    QtSurface surface(painter);
    PaintGraph(*graph, surface, 0, 0, width(), height());
    painter.restore();
    return true;
}

void CQuorvaneView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_document.IsBusy()) {
        // Work in the background may be changing the graphs: show the last picture instead,
        // greyed, as stale.
        painter.fillRect(rect(), Qt::white);
        painter.drawPixmap(0, 0, m_lastPicture);
        painter.fillRect(rect(), QColor(255, 255, 255, 150));
        PaintBanner(painter, QStringLiteral("Recomputing\u2026"));
        return;
    }
    const qreal ratio = devicePixelRatioF();
    m_lastPicture = QPixmap(size() * ratio);
    m_lastPicture.setDevicePixelRatio(ratio);
    m_lastPicture.fill(Qt::white);
    OnDraw(m_lastPicture, rect());
    painter.drawPixmap(0, 0, m_lastPicture);
    if (m_document.WasCancelled())
        PaintBanner(painter, QStringLiteral("Cancelled: the figures are from the previous run"));
}

void CQuorvaneView::PaintBanner(QPainter& painter, const QString& text)
{
    const QFontMetrics metrics(font());
    const QRect box(0, 0, width(), metrics.height() + 6);
    painter.fillRect(box, QColor(255, 243, 196, 230));
    painter.setPen(QColor(90, 67, 0));
    painter.drawText(box, Qt::AlignCenter, text);
}

std::unique_ptr<QMenu> CQuorvaneView::CreateContextMenu()
{
    auto menu = std::make_unique<QMenu>(QStringLiteral("Edit"), this);
    for (auto [number, text] : {std::pair{CMD_VIEW_PARAMS, "View Params"}, std::pair{CMD_ANALYSIS_PARAMS, "Analysis Params"}}) {
        QAction* action = menu->addAction(QString::fromLatin1(text));
        action->setData(static_cast<int>(number));
    }
    menu->addSeparator();
    QAction* reset = menu->addAction(QStringLiteral("Reset View"));
    reset->setData(static_cast<int>(CMD_VIEW_RESET));
    AddPaneExportItems(*menu);
    return menu;
}

void CQuorvaneView::contextMenuEvent(QContextMenuEvent* event)
{
    m_frame.SetActiveView(this);
    std::unique_ptr<QMenu> menu = CreateContextMenu();
    // The command runs once the menu has closed, not from inside its event loop.
    if (QAction* chosen = menu->exec(event->globalPos()); chosen && !RunPaneCommand(*this, chosen->data().toInt(), this))
        emit CommandRequested(chosen->data().toInt());
}

void CQuorvaneView::focusInEvent(QFocusEvent* event)
{
    m_frame.SetActiveView(this);
    QWidget::focusInEvent(event);
}

// The press only notes where it was, so it is handled here; what the release and the wheel
// change may rebuild the symbol graphs, which takes a while on a long recording, so that
// runs as the document's commands do: one at a time, in the background, with a busy
// indicator, the document touched by nothing else meanwhile.
void CQuorvaneView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (m_document.IsBusy()) {
        ShowReadout(QStringLiteral("%1 is being worked on: its graphs take clicks once that is done").arg(m_document.Title()));
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_frame.SetActiveView(this);
    const QPoint at = PanePixel(event->position());
    CQuorvaneDoc& doc = m_document.Doc();
    m_mouse.Press(doc, m_graphIndex, m_painted, at.x(), at.y());
    // The pointer shows the spectrum is held while a drag pans it.
    double x = 0.0, y = 0.0;
    if (doc.IsSpectrumSlot(doc.SlotAt(m_graphIndex, m_painted, at.x(), at.y(), &x, &y)))
        setCursor(Qt::ClosedHandCursor);
}

void CQuorvaneView::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (m_document.IsBusy())
        return;
    const QPoint at = PanePixel(event->position());
    CQuorvaneDoc& doc = m_document.Doc();
    // Shift and Ctrl drags edit the calibration curve at the release and do not pan.
    const bool plainDrag = event->buttons().testFlag(Qt::LeftButton) &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier));
    // Only the spectrum graphs are rebuilt, quickly enough to follow the mouse here; painted
    // at once, the pane's layout is the new one for the read-out and the release.
    if (plainDrag && m_mouse.Drag(doc, at.x()))
        repaint();
    ShowReadout(QString::fromStdString(PointerReadout(doc, m_graphIndex, m_painted, at.x(), at.y())));
}

void CQuorvaneView::ShowReadout(const QString& text)
{
    // The main window shows a status tip in its status bar, as it does for menu items.
    QStatusTipEvent tip(text);
    QCoreApplication::sendEvent(this, &tip);
}

void CQuorvaneView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !m_mouse.m_buttonDown)
        return;
    setCursor(Qt::CrossCursor);
    const QPoint at = PanePixel(event->position());
    // The keys as they are now, when the release is handled; Qt does not tell left from
    // right, so either key counts.
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    const int graphIndex = m_graphIndex;
    const PaintedLayout painted = m_painted;
    CQuorvaneDoc& doc = m_document.Doc();
    const bool ran = m_frame.RunDocumentWork(QStringLiteral("Redrawing %1...").arg(m_document.Title()), [&] {
        m_mouse.Release(doc, graphIndex, painted, at.x(), at.y(), ctrl, shift);
    });
    if (!ran)
        m_mouse.m_buttonDown = false;
}

void CQuorvaneView::wheelEvent(QWheelEvent* event)
{
    event->accept();
    const int turned = event->angleDelta().y();
    if (turned == 0 || m_document.IsBusy())
        return;
    // A turn back the other way starts afresh rather than first undoing the remainder.
    if ((turned > 0) != (m_wheelRemainder > 0))
        m_wheelRemainder = 0;
    m_wheelRemainder += turned;
    const int delta = m_wheelRemainder / WHEEL_NOTCH * WHEEL_NOTCH;
    if (delta == 0)
        return;
    m_wheelRemainder -= delta;
    const QPoint at = PanePixel(event->position());
    const int graphIndex = m_graphIndex;
    const PaintedLayout painted = m_painted;
    CQuorvaneDoc& doc = m_document.Doc();
    m_frame.RunDocumentWork(QStringLiteral("Redrawing %1...").arg(m_document.Title()), [&] {
        m_mouse.Wheel(doc, graphIndex, painted, at.x(), at.y(), delta);
    });
}

bool CQuorvaneView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && m_graphIndex >= 0) {
        const QPoint at = static_cast<QHelpEvent*>(event)->pos();
        if (m_document.Doc().GraphIn(m_graphIndex) && m_painted.plot.Contains(at.x(), at.y())) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
    }
    return QWidget::event(event);
}

void CQuorvaneView::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
        m_layers.Invalidate();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

void CQuorvaneView::leaveEvent(QEvent* event)
{
    // Part of a notch turned before the mouse left is not added to a turn after it comes back.
    m_wheelRemainder = 0;
    ShowReadout(QString());
    QWidget::leaveEvent(event);
}
