/*
 * Builds a document window whose panes sit in nested splitters: a vertical splitter of rows, each
 * row a horizontal splitter of columns, and every cell a view on the same document. The views'
 * commands are re-emitted as the frame's CommandRequested, tagged with the document. Pane sizes
 * are read and written as SplitterSizes, LayoutPanes and its queued form resize them for a grid,
 * and FollowColumns keeps the column bars of full rows aligned. Closing and document work go
 * through an optional guard and runner set from outside.
 */
#include "app/ChildFrame.h"

#include "app/DocumentHolder.h"
#include "app/QuorvaneView.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QSplitter>

#include <algorithm>
#include <vector>

CChildFrame::CChildFrame(DocumentHolder& document, QWidget* parent) : QMdiSubWindow(parent), m_document(document)
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_rows = new QSplitter(Qt::Vertical, this);
    m_rows->setChildrenCollapsible(true);
    for (int row = 0; row < PANE_ROWS; ++row) {
        auto* columns = new QSplitter(Qt::Horizontal, m_rows);
        columns->setChildrenCollapsible(true);
        m_columns[static_cast<size_t>(row)] = columns;
        for (int col = 0; col < PANE_COLS; ++col) {
            auto* view = new CQuorvaneView(*this, document, columns);
            columns->addWidget(view);
            m_panes[static_cast<size_t>(row)][static_cast<size_t>(col)] = view;
            connect(view, &CQuorvaneView::CommandRequested, this,
                    [this](int command) { emit CommandRequested(&m_document, command); });
        }
        connect(columns, &QSplitter::splitterMoved, this, [this, columns] { FollowColumns(columns); });
        m_rows->addWidget(columns);
    }
    setWidget(m_rows);
    // Ctrl+W is File > Close: the window's own Close (which keeps Ctrl+F4) giving it too would
    // make the key ambiguous, and then it would do nothing.
    if (QMenu* menu = systemMenu())
        for (QAction* action : menu->actions()) {
            QList<QKeySequence> keys = action->shortcuts();
            // Only Ctrl+W is removed; any other keys on the same system-menu action stay.
            if (keys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_W)) > 0)
                action->setShortcuts(keys);
        }
    // Until the document has graphs, one blank pane fills the window.
    ApplySizes({{1, 0, 0}, {{{1, 0}, {1, 0}, {1, 0}}}});
    m_activeView = Pane(0, 0);
    // A retitle triggered by the document keeps the window number last given.
    connect(&document, &DocumentHolder::TitleChanged, this, [this] { UpdateTitle(m_windowNumber); });
    UpdateTitle(0);
}

CQuorvaneView* CChildFrame::Pane(int row, int col) const
{
    if (row < 0 || col < 0 || row >= PANE_ROWS || col >= PANE_COLS)
        return nullptr;
    return m_panes[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

bool CChildFrame::FindPane(const CQuorvaneView* view, int* row, int* col) const
{
    for (int r = 0; r < PANE_ROWS; ++r)
        for (int c = 0; c < PANE_COLS; ++c)
            if (Pane(r, c) == view) {
                *row = r;
                *col = c;
                return true;
            }
    return false;
}

void CChildFrame::SetActiveView(CQuorvaneView* view)
{
    // Null and the already active view are ignored, so PaneActivated is emitted only on a real
    // change.
    if (!view || view == m_activeView)
        return;
    m_activeView = view;
    emit PaneActivated(view);
}

void CChildFrame::ActivateNextPane(bool previous)
{
    std::vector<CQuorvaneView*> shown;
    for (const auto& row : m_panes)
        for (CQuorvaneView* view : row)
            if (view->width() > 0 && view->height() > 0)
                shown.push_back(view);
    if (shown.empty())
        return;
    const auto at = std::find(shown.begin(), shown.end(), m_activeView);
    const size_t count = shown.size();
    // When the active pane is not among the shown ones, next starts at the first pane and previous
    // at the last.
    size_t index = previous ? count - 1 : 0;
    if (at != shown.end())
        index = (static_cast<size_t>(at - shown.begin()) + (previous ? count - 1 : 1)) % count;
    shown[index]->setFocus(Qt::OtherFocusReason);
    SetActiveView(shown[index]);
}

SplitterSizes CChildFrame::CurrentSizes() const
{
    SplitterSizes sizes;
    const QList<int> rows = m_rows->sizes();
    // Only as many entries as both the arrays and the splitter hold are copied; the rest keep the
    // values SplitterSizes starts with.
    for (int r = 0; r < PANE_ROWS && r < rows.size(); ++r)
        sizes.rowHeights[static_cast<size_t>(r)] = rows[r];
    for (size_t r = 0; r < m_columns.size(); ++r) {
        const QList<int> cols = m_columns[r]->sizes();
        for (int c = 0; c < PANE_COLS && c < cols.size(); ++c)
            sizes.colWidths[r][static_cast<size_t>(c)] = cols[c];
    }
    return sizes;
}

void CChildFrame::ApplySizes(const SplitterSizes& sizes)
{
    // QSplitter shares out the space in proportion to these numbers, and a 0 collapses its pane.
    m_rows->setSizes(QList<int>(sizes.rowHeights.begin(), sizes.rowHeights.end()));
    for (size_t r = 0; r < m_columns.size(); ++r)
        m_columns[r]->setSizes(QList<int>(sizes.colWidths[r].begin(), sizes.colWidths[r].end()));
}

// The rows that show both panes move their bar together; a last row holding one pane
// across the whole width stays as it is.
void CChildFrame::FollowColumns(QSplitter* moved)
{
    const PaneGrid grid{m_layout.rows, m_layout.cols, m_layout.lastRowCols};
    const auto full = [&](size_t row) { return grid.ColsInRow(static_cast<int>(row)) == PANE_COLS; };
    const auto at = std::find(m_columns.begin(), m_columns.end(), moved);
    // A bar moved in a row that shows fewer than all the columns is left alone and copied to no
    // other row.
    if (at == m_columns.end() || !full(static_cast<size_t>(at - m_columns.begin())))
        return;
    const QList<int> cols = moved->sizes();
    for (size_t r = 0; r < m_columns.size(); ++r)
        if (m_columns[r] != moved && full(r))
            m_columns[r]->setSizes(cols);
}

bool CChildFrame::LayoutPanes(PaneGrid grid)
{
    const PaneLayoutStep step = LayoutPaneSizes(m_layout, width(), height(), grid, CurrentSizes());
    // Sizes are written only when the step calls for a relayout. The return value reports the
    // separate changed flag.
    if (step.relayout)
        ApplySizes(step.sizes);
    return step.changed;
}

void CChildFrame::RequestLayoutPanes(PaneGrid grid)
{
    m_pendingGrid = grid;
    // Requests that arrive before the queued call runs only replace the grid, so several requests
    // become one layout with the latest grid.
    if (m_layoutQueued)
        return;
    m_layoutQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_layoutQueued = false;
            LayoutPanes(m_pendingGrid);
        },
        Qt::QueuedConnection);
}

void CChildFrame::UpdateTitle(int windowNumber)
{
    m_windowNumber = windowNumber;
    const QString title = m_document.Title();
    // For example, a document titled "a.wav" in its second window reads "a.wav:2"; number 0 shows
    // the bare title.
    setWindowTitle(windowNumber > 0 ? QStringLiteral("%1:%2").arg(title).arg(windowNumber) : title);
}

bool CChildFrame::RunDocumentWork(const QString& what, const std::function<void()>& work)
{
    if (m_workRunner)
        return m_workRunner(what, work);
    // Without a runner the work runs here and now, so the result is always true.
    work();
    return true;
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    // With no guard set, the close goes ahead. A guard that returns false ignores the event, and
    // the window stays open.
    if (m_closeGuard && !m_closeGuard(*this)) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}
