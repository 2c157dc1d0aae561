// The "Results" pane: the active document's recording and measured figures as labelled
// rows (see ResultRows.h), following the active tab and renewed whenever the document
// repaints, that is after every rerun and every click that changes a result. Docked at the
// right or left it lists the rows; at the top or bottom it lays them out as a strip. Where
// it docks is the user's choice, kept in the settings store.
#pragma once

#include "app/ResultRows.h"

#include <QDockWidget>
#include <QPointer>

class DocumentHolder;
class QScrollArea;
class QMainWindow;

class ResultsPanel : public QDockWidget {
    Q_OBJECT
public:
    explicit ResultsPanel(QMainWindow& frame);

    // The document whose figures are shown; null shows none.
    void SetDocument(DocumentHolder* document);
    const std::vector<ResultRow>& Rows() const { return m_rows; }
    // The value of the row labelled `label`, or a null string.
    QString Value(const QString& label) const;
    // The note above the rows (figures being recomputed, or from before a cancel), or empty.
    const QString& Banner() const { return m_banner; }

    // The dock area kept in the settings store (the right by default).
    static Qt::DockWidgetArea KeptArea();
    // Docks the panel at `area` and keeps the choice.
    void MoveTo(Qt::DockWidgetArea area);
    // Puts the figures on the clipboard as text.
    void CopyFigures() const;

private:
    void Refresh();
    void Lay();
    void ShowMenu(const QPoint& at);

    QMainWindow& m_frame;
    QPointer<DocumentHolder> m_document;
    QScrollArea* m_scroll;
    std::vector<ResultRow> m_rows;
    QString m_banner;     // above the rows: the figures are stale or from before a cancel
    bool m_stale = false; // the document is at work: the rows are its figures from before
    bool m_strip = false; // docked at the top or bottom
};
