// The desktop program's side of one document: it owns the CQuorvaneDoc (which is no
// widget), knows the file it came from, its title and whether it has unsaved content, and
// turns the document's "repaint all views" into a signal its panes follow.
#pragma once

#include "document/QuorvaneDoc.h"

#include <QObject>
#include <QString>

#include <memory>

class DocumentHolder : public QObject {
    Q_OBJECT
public:
    // Holds `document`, or a new empty one.
    explicit DocumentHolder(std::unique_ptr<CQuorvaneDoc> document = nullptr);
    ~DocumentHolder() override;

    CQuorvaneDoc& Doc() { return *m_doc; }
    const CQuorvaneDoc& Doc() const { return *m_doc; }

    // The file the document was read from or last saved to; empty for a new document.
    const QString& Path() const { return m_path; }
    // Sets the path and makes its file name the title.
    void SetPath(const QString& path);
    const QString& Title() const { return m_title; }
    void SetTitle(const QString& title);

    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

    // While work runs on the document in the background its panes must not read it: they
    // show what they showed before, marked as stale, and the results pane the figures taken
    // as the work began (RecentResults).
    bool IsBusy() const { return m_busy; }
    void SetBusy(bool busy);
    const AnalysisResults& RecentResults() const { return m_recentResults; }
    // Takes the figures the results pane shows while the work to come runs: as the work
    // begins, before it may touch the document (and before its dialogs change values).
    void KeepRecentResults();
    // The last analysis on the document was cancelled: its figures are the run's before.
    bool WasCancelled() const { return m_cancelled; }
    void SetCancelled(bool cancelled);

signals:
    // Emitted from whichever thread the document asked on; connections to widgets queue it.
    void RepaintRequested();
    void TitleChanged();

private:
    std::unique_ptr<CQuorvaneDoc> m_doc;
    QString m_path;
    QString m_title;
    bool m_modified = false;
    bool m_busy = false;
    bool m_cancelled = false;
    AnalysisResults m_recentResults;
};
