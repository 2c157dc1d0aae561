// One document window: a static grid of 3 x 2 panes (a vertical splitter of three rows,
// each a splitter of two columns whose widths move together), sized to the number of
// graphs the document holds.
#pragma once

#include "app/PaneLayout.h"

#include <QMdiSubWindow>

#include <array>
#include <functional>

class CQuorvaneView;
class DocumentHolder;
class QSplitter;

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit CChildFrame(DocumentHolder& document, QWidget* parent = nullptr);

    DocumentHolder& GetDocument() const { return m_document; }
    CQuorvaneView* Pane(int row, int col) const;
    // The grid position of a pane of this frame; false for any other view.
    bool FindPane(const CQuorvaneView* view, int* row, int* col) const;

    // The pane that printing and the keyboard act on: the last one focused or clicked.
    CQuorvaneView* ActiveView() const { return m_activeView; }
    void SetActiveView(CQuorvaneView* view);
    // F6 and Shift+F6: the next or previous pane that has room on the screen.
    void ActivateNextPane(bool previous);

    // Sizes the splitters for the shown panes of the grid; true when the layout changed.
    bool LayoutPanes(PaneGrid grid);
    // Lays the panes out once the current paint is over (panes ask while painting).
    void RequestLayoutPanes(PaneGrid grid);
    SplitterSizes CurrentSizes() const;

    // 0 when this is the document's only window, else its number among them ("name:2").
    void UpdateTitle(int windowNumber);

    // Asked before the window closes; false keeps it open.
    void SetCloseGuard(std::function<bool(CChildFrame&)> guard) { m_closeGuard = std::move(guard); }

    // Runs `work` on the window's document; `what` is the text a wait shows. False, with
    // nothing run, when other work is still running.
    using WorkRunner = std::function<bool(const QString& what, const std::function<void()>& work)>;
    // How work is run: the frame's commands run it one at a time in the background. Without
    // a runner the work runs at once.
    void SetWorkRunner(WorkRunner runner) { m_workRunner = std::move(runner); }
    bool RunDocumentWork(const QString& what, const std::function<void()>& work);

signals:
    void CommandRequested(DocumentHolder* document, int command);
    void PaneActivated(CQuorvaneView* view);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ApplySizes(const SplitterSizes& sizes);
    void FollowColumns(QSplitter* moved);

    DocumentHolder& m_document;
    QSplitter* m_rows = nullptr;
    std::array<QSplitter*, PANE_ROWS> m_columns{};
    std::array<std::array<CQuorvaneView*, PANE_COLS>, PANE_ROWS> m_panes{};
    CQuorvaneView* m_activeView = nullptr;
    RememberedLayout m_layout;
    PaneGrid m_pendingGrid;
    bool m_layoutQueued = false;
    int m_windowNumber = 0;
    std::function<bool(CChildFrame&)> m_closeGuard;
    WorkRunner m_workRunner;
};
