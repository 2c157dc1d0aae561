/*
 * Collects traced text from any thread into a pending list under a mutex, and hands it to the
 * user-interface thread with one queued Flush per batch. Flush sends each pending part to a
 * per-document Console, which ConsoleOf creates on first use. Write cuts the text into whole
 * lines, drops the painter's diagnostics unless they are switched on, and inserts the lines after
 * any waiting run heading. The QPlainTextEdit switches between the consoles' QTextDocuments as
 * ShowConsoleOf is called. The dock owns those documents and deletes them in Forget or in its
 * destructor. ShowConsoleOf, BeginRun, Forget and TextOf flush first, so text already traced lands
 * where it was routed before anything changes.
 */
#include "app/ConsoleDock.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QThread>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

namespace {
// Both halves of a heading line. HeadingSubject depends on Heading putting exactly one space
// between each half and the subject.
const QString HEADING_BARS = QStringLiteral("\u2501\u2501\u2501\u2501");

// Where the lines of the calling thread go; the pool's threads follow the document whose
// work handed them theirs (one document's work runs at a time).
thread_local const QObject* t_route = nullptr;
// The route last set by any thread. Threads with no route of their own (the pool's) read it, so
// only the latest RouteThreadTo counts.
std::atomic<const QObject*> g_workRoute{nullptr};
} // namespace

ConsoleDock::ConsoleDock(QWidget* parent)
    : QDockWidget(QStringLiteral("Console"), parent), m_view(new QPlainTextEdit),
      m_diagnostics(new QCheckBox(QStringLiteral("Show diagnostics")))
{
    setObjectName(QStringLiteral("ConsoleDock"));
    m_view->setReadOnly(true);
    m_view->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_view->setObjectName(QStringLiteral("ConsoleText"));
    // The menu is built in ShowMenu, so the standard entries can be extended with the diagnostics
    // switch.
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QPlainTextEdit::customContextMenuRequested, this, &ConsoleDock::ShowMenu);
    m_diagnostics->setObjectName(QStringLiteral("ShowDiagnostics"));
    m_diagnostics->setToolTip(QStringLiteral("Also show the graph painter's lines for every paint"));
    // The box writes the flag directly. Only lines written from then on are filtered by it.
    connect(m_diagnostics, &QCheckBox::toggled, this, [this](bool on) { m_showDiagnostics = on; });

    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 0, 4, 0);
    bar->addStretch(1);
    bar->addWidget(m_diagnostics);
    layout->addLayout(bar);
    layout->addWidget(m_view, 1);
    setWidget(body);
    // Creates the program's own console (key null) and puts it on show before any line can arrive.
    ShowConsoleOf(nullptr);
    // Installed last, once the view and the null console exist. The sink only queues text under
    // the mutex, so any thread may call it. The sink it replaces is kept for the destructor to put
    // back.
    m_previousSink = SetTraceSink([this](std::string_view text) { Append(text); }, true);
}

ConsoleDock::~ConsoleDock()
{
    // Put back first, so no further trace reaches Append while the consoles are torn down.
    SetTraceSink(std::move(m_previousSink), true);
    // The view must not hold a document that goes before it.
    m_view->setDocument(nullptr);
    // The QTextDocuments were created without a parent, so the dock deletes them itself.
    for (auto& [document, console] : m_consoles)
        delete console.text;
}

QString ConsoleDock::Heading(const QString& subject)
{
    return HEADING_BARS + QLatin1Char(' ') + subject + QLatin1Char(' ') + HEADING_BARS;
}

QString ConsoleDock::HeadingSubject(const QString& line)
{
    // The length of one half plus its space. Example: for subject "abc", Heading gives 4+1+3+1+4 =
    // 13 characters. 13 is more than 10, so mid(5, 3) returns "abc". A 10-character line with an
    // empty subject returns empty.
    const qsizetype bars = HEADING_BARS.size() + 1;
    if (line.size() <= 2 * bars || !line.startsWith(HEADING_BARS + QLatin1Char(' ')) ||
        !line.endsWith(QLatin1Char(' ') + HEADING_BARS))
        return {};
    return line.mid(bars, line.size() - 2 * bars);
}

void ConsoleDock::RouteThreadTo(const QObject* document)
{
    // Sets the calling thread's own route and the shared one for pool threads. Null clears both.
    t_route = document;
    g_workRoute.store(document);
}

ConsoleDock::Console& ConsoleDock::ConsoleOf(const QObject* document)
{
    auto it = m_consoles.find(document);
    if (it != m_consoles.end())
        return it->second;
    // A new console gets a plain-text layout so the QPlainTextEdit can show it, the view's fixed
    // font, and MAX_LINES as its block limit.
    Console& console = m_consoles[document];
    console.text = new QTextDocument;
    console.text->setDocumentLayout(new QPlainTextDocumentLayout(console.text));
    console.text->setDefaultFont(m_view->font());
    console.text->setMaximumBlockCount(MAX_LINES);
    // Only a real document's console goes when its document is destroyed. The null console lives
    // as long as the dock.
    if (document)
        connect(document, &QObject::destroyed, this, [this, document] { Forget(document); });
    return console;
}

void ConsoleDock::ShowConsoleOf(const QObject* document)
{
    // Lines on their way belong where they were headed when traced.
    Flush();
    Console& console = ConsoleOf(document);
    // Set even when the console is already on show. This flag is what makes Forget delete it
    // rather than merge it elsewhere.
    console.everShown = true;
    // The second test covers the first call: m_shown is already null then, but the view still has
    // its own default document.
    if (m_shown == document && m_view->document() == console.text)
        return;
    m_shown = document;
    m_view->setDocument(console.text);
    // A console brought on show opens at its last line.
    m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->maximum());
}

void ConsoleDock::Forget(const QObject* document)
{
    Flush();
    auto it = m_consoles.find(document);
    if (it == m_consoles.end())
        return;
    // Only a console that never had a window and holds text is kept. The added newline makes the
    // merged text end a line.
    const bool keep = !it->second.everShown && !it->second.text->isEmpty();
    const QString text = keep ? it->second.text->toPlainText() + QLatin1Char('\n') : QString();
    // Moves the view to the program's console before the QTextDocument on show is deleted.
    if (m_shown == document)
        ShowConsoleOf(nullptr);
    delete it->second.text;
    m_consoles.erase(it);
    if (keep) {
        Console& shown = ConsoleOf(m_shown);
        // Cleared so that a later run with the subject last shown gets its heading again below the
        // merged text.
        shown.lastSubject.clear();
        const QByteArray utf8 = text.toUtf8();
        // Goes through Write, so diagnostic lines are filtered again under the current switch.
        Write(shown, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
    }
}

void ConsoleDock::BeginRun(const QString& subject, const QObject* document)
{
    // Lines of the run before belong under its own heading.
    Flush();
    Console& console = ConsoleOf(document);
    // Runs one after another on the same recording share one heading.
    if (subject.isEmpty() || subject == console.lastSubject)
        return;
    // Not written yet. Write puts it above the first complete line that survives filtering, so a
    // run that prints nothing leaves no heading.
    console.heading = Heading(subject);
    console.pendingSubject = subject;
}

void ConsoleDock::Append(std::string_view text)
{
    // A thread's own route wins over the shared one.
    const QObject* document = t_route ? t_route : g_workRoute.load();
    // Text with no route, or from the user-interface thread without its own route, goes to
    // whichever console is on show when Flush runs. A pool thread under the shared route writes to
    // that document.
    const bool toShown = !t_route && (!document || QThread::currentThread() == QCoreApplication::instance()->thread());
    bool first = false;
    {
        const std::lock_guard lock(m_mutex);
        // Only the call that finds the list empty queues a Flush. Later calls add to the batch
        // until that Flush swaps it out.
        first = m_pending.empty();
        // Consecutive text for the same destination joins the last part, so byte-by-byte traces
        // make a single entry.
        if (!m_pending.empty() && m_pending.back().toShown == toShown && m_pending.back().document == document)
            m_pending.back().text.append(text);
        else
            m_pending.push_back({document, toShown, std::string(text)});
    }
    // One hand-over per batch: a chunk dump traces byte by byte.
    if (first)
        QMetaObject::invokeMethod(this, &ConsoleDock::Flush, Qt::QueuedConnection);
}

bool ConsoleDock::IsDiagnosticLine(std::string_view line)
{
    // Called with the complete line, newline included, and matched from its start.
    return line.starts_with("idealPixStep = ") ||
           (line.starts_with("Window [") && line.find("too small for graph") != std::string_view::npos);
}

void ConsoleDock::SetShowDiagnostics(bool show)
{
    // Only lines written from now on are affected. Text already in a console is not filtered
    // again.
    m_diagnostics->setChecked(show);
    m_showDiagnostics = show;
}

void ConsoleDock::ShowMenu(const QPoint& at)
{
    // Owned here and deleted when exec returns. The added entry is a second way to flip the same
    // switch as the checkbox.
    std::unique_ptr<QMenu> menu(m_view->createStandardContextMenu());
    menu->addSeparator();
    QAction* diagnostics = menu->addAction(QStringLiteral("Show Diagnostics"));
    diagnostics->setCheckable(true);
    diagnostics->setChecked(m_showDiagnostics);
    connect(diagnostics, &QAction::toggled, this, &ConsoleDock::SetShowDiagnostics);
    menu->exec(m_view->mapToGlobal(at));
}

void ConsoleDock::Flush()
{
    std::vector<Pending> pending;
    {
        const std::lock_guard lock(m_mutex);
        // Swaps the batch out under the lock and writes it unlocked, so tracing threads wait only
        // for the swap.
        pending.swap(m_pending);
    }
    for (const Pending& part : pending)
        Write(ConsoleOf(part.toShown ? m_shown : part.document), part.text);
}

void ConsoleDock::Write(Console& console, std::string_view arrived)
{
    // Whole lines only, so that a line traced in pieces is judged once it is complete.
    console.partialLine += arrived;
    // Everything up to the last newline is complete, and the rest waits in partialLine. Example:
    // "ab" waiting plus "c\nde" arriving writes "abc\n" and keeps "de".
    const size_t end = console.partialLine.rfind('\n');
    if (end == std::string::npos)
        return;
    std::string text;
    std::string_view complete(console.partialLine.data(), end + 1);
    while (!complete.empty()) {
        // find cannot fail here, because complete ends with a newline. next is the line's length
        // including it.
        const size_t next = complete.find('\n') + 1;
        const std::string_view line = complete.substr(0, next);
        if (m_showDiagnostics || !IsDiagnosticLine(line))
            text.append(line);
        complete.remove_prefix(next);
    }
    console.partialLine.erase(0, end + 1);
    if (text.empty())
        return;
    // Only the console on show scrolls. atEnd is taken before inserting, so a user who has
    // scrolled up is not pulled down.
    const bool onShow = console.text == m_view->document();
    QScrollBar* bar = m_view->verticalScrollBar();
    const bool atEnd = !onShow || bar->value() == bar->maximum();
    QTextCursor cursor(console.text);
    cursor.movePosition(QTextCursor::End);
    // The format at the end, taken before the bold heading format is derived, so the body text
    // stays plain.
    const QTextCharFormat plain = cursor.charFormat();
    if (!console.heading.isEmpty()) {
        QTextCharFormat heading = plain;
        heading.setFontWeight(QFont::Bold);
        heading.setForeground(QColor(0, 70, 140));
        // A blank line separates a heading from earlier text, except at the very start of the
        // console.
        if (cursor.position() > 0)
            cursor.insertText(QStringLiteral("\n"), plain);
        cursor.insertText(console.heading, heading);
        cursor.insertText(QStringLiteral("\n"), plain);
        console.heading.clear();
        // lastSubject changes only when a heading is actually written.
        console.lastSubject = console.pendingSubject;
    }
    cursor.insertText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), plain);
    if (onShow && atEnd)
        bar->setValue(bar->maximum());
}

QString ConsoleDock::Text()
{
    return TextOf(m_shown);
}

QString ConsoleDock::TextOf(const QObject* document)
{
    // Flushes so that text queued from other threads is included. An unfinished last line still in
    // partialLine is not. An unknown document gives empty text without creating a console.
    Flush();
    auto it = m_consoles.find(document);
    return it == m_consoles.end() ? QString() : it->second.text->toPlainText();
}
