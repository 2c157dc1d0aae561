// The "Console" pane: the diagnostic account that stdout gets (reader decisions, statistics,
// the measured xDSL share), for a desktop user without a terminal. It installs itself as the
// trace sink; lines may come from any thread and reach the text on the user-interface thread.
// The painter's line for every paint of every pane would bury the account, so the pane leaves
// those out unless "Show Painting Lines" is ticked in its context menu; stdout has them all.
#pragma once

#include "platform/Trace.h"

#include <QDockWidget>

#include <mutex>
#include <string>
#include <string_view>

class QPlainTextEdit;

class ConsoleDock : public QDockWidget {
    Q_OBJECT
public:
    // Lines beyond this many are dropped from the top, so a long session cannot fill memory.
    static constexpr int MAX_LINES = 50000;

    explicit ConsoleDock(QWidget* parent);
    ~ConsoleDock() override;

    // Everything shown so far, including text still on its way from another thread.
    QString Text();

    // The lines that come next belong to a run on `subject`: they go under a heading with
    // its name in this pane (not on stdout), shown once the first of them arrives.
    void BeginRun(const QString& subject);

    bool ShowsPaintingLines() const { return m_showPaintingLines; }
    void SetShowPaintingLines(bool show) { m_showPaintingLines = show; }
    // True for the lines the graph painter writes at every paint.
    static bool IsPaintingLine(std::string_view line);
    // "━━━━ subject ━━━━", the line a run's lines come under; and the subject of such a
    // line, empty for any other.
    static QString Heading(const QString& subject);
    static QString HeadingSubject(const QString& line);

private:
    void Append(std::string_view text);
    void Flush();

    void ShowMenu(const QPoint& at);

    QPlainTextEdit* m_text;
    bool m_showPaintingLines = false;
    std::string m_partialLine; // the start of a line whose end has not come yet
    QString m_heading;         // waits for the first line of its run
    QString m_pendingSubject;  // whose heading m_heading is
    QString m_lastSubject;     // whose heading the lines at the end are under
    TraceSink m_previousSink;
    std::mutex m_mutex;
    std::string m_pending; // guarded by m_mutex
};
