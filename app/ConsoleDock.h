// The "Console" pane: the diagnostic account that stdout gets (reader decisions, statistics,
// the measured xDSL share), for a desktop user without a terminal. Each document keeps a
// console of its own, and the pane shows the active document's (the program's own, for
// lines of no document, when none is open). It installs itself as the trace sink; lines
// may come from any thread and reach the text on the user-interface thread. A line traced
// on the thread of a document's work goes to that document's console, one traced on the
// user-interface thread to the console on show.
// The painter's diagnostics for every paint of every pane would bury the account, so the
// pane leaves them out unless its "Show diagnostics" switch is on; stdout has them all.
#pragma once

#include "platform/Trace.h"

#include <QDockWidget>

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class QCheckBox;
class QPlainTextEdit;
class QTextDocument;

class ConsoleDock : public QDockWidget {
    Q_OBJECT
public:
    // Lines beyond this many are dropped from the top, so a long session cannot fill memory.
    static constexpr int MAX_LINES = 50000;

    explicit ConsoleDock(QWidget* parent);
    ~ConsoleDock() override;

    // Everything the console on show holds, including text still on its way from another thread.
    QString Text();
    // The same of `document`'s console (the program's own for null).
    QString TextOf(const QObject* document);

    // Shows `document`'s console (the program's own for null).
    void ShowConsoleOf(const QObject* document);
    const QObject* Shown() const { return m_shown; }

    // The lines that come next from `document`'s work belong to a run on `subject`: they go
    // under a heading with its name in its console (not on stdout), shown once the first of
    // them arrives.
    void BeginRun(const QString& subject, const QObject* document);
    // Lines traced on the calling thread (and on the pool threads it hands work to) go to
    // `document`'s console from now on; null ends that. For the thread of a document's work.
    static void RouteThreadTo(const QObject* document);

    bool ShowsDiagnostics() const { return m_showDiagnostics; }
    void SetShowDiagnostics(bool show);
    // True for the diagnostic lines the graph painter writes at every paint.
    static bool IsDiagnosticLine(std::string_view line);
    // "━━━━ subject ━━━━", the line a run's lines come under; and the subject of such a
    // line, empty for any other.
    static QString Heading(const QString& subject);
    static QString HeadingSubject(const QString& line);

private:
    struct Console {
        QTextDocument* text = nullptr;
        std::string partialLine; // the start of a line whose end has not come yet
        QString heading;         // waits for the first line of its run
        QString pendingSubject;  // whose heading `heading` is
        QString lastSubject;     // whose heading the lines at the end are under
        bool everShown = false;  // its document has had a window
    };

    void Append(std::string_view text);
    void Flush();
    Console& ConsoleOf(const QObject* document);
    void Write(Console& console, std::string_view lines);
    // A document gone: its console goes too, unless it never had a window (a recording
    // that could not be read), whose account then joins the console on show.
    void Forget(const QObject* document);
    void ShowMenu(const QPoint& at);

    QPlainTextEdit* m_view;
    QCheckBox* m_diagnostics;
    bool m_showDiagnostics = false;
    std::map<const QObject*, Console> m_consoles;
    const QObject* m_shown = nullptr;
    TraceSink m_previousSink;
    std::mutex m_mutex;
    struct Pending {
        const QObject* document; // whose console, unless toShown
        bool toShown;            // the console on show when the text arrives
        std::string text;
    };
    std::vector<Pending> m_pending; // guarded by m_mutex
};
