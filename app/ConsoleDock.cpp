#include "app/ConsoleDock.h"

#include <QFontDatabase>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCharFormat>

#include <memory>

ConsoleDock::ConsoleDock(QWidget* parent) : QDockWidget(QStringLiteral("Console"), parent), m_text(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("ConsoleDock"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setMaximumBlockCount(MAX_LINES);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setObjectName(QStringLiteral("ConsoleText"));
    m_text->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_text, &QPlainTextEdit::customContextMenuRequested, this, &ConsoleDock::ShowMenu);
    setWidget(m_text);
    m_previousSink = SetTraceSink([this](std::string_view text) { Append(text); }, true);
}

ConsoleDock::~ConsoleDock()
{
    SetTraceSink(std::move(m_previousSink), true);
}

namespace {
const QString HEADING_BARS = QStringLiteral("\u2501\u2501\u2501\u2501");
} // namespace

QString ConsoleDock::Heading(const QString& subject)
{
    return HEADING_BARS + QLatin1Char(' ') + subject + QLatin1Char(' ') + HEADING_BARS;
}

QString ConsoleDock::HeadingSubject(const QString& line)
{
    const qsizetype bars = HEADING_BARS.size() + 1;
    if (line.size() <= 2 * bars || !line.startsWith(HEADING_BARS + QLatin1Char(' ')) ||
        !line.endsWith(QLatin1Char(' ') + HEADING_BARS))
        return {};
    return line.mid(bars, line.size() - 2 * bars);
}

void ConsoleDock::BeginRun(const QString& subject)
{
    // Lines of the run before belong under its own heading.
    Flush();
    // Runs one after another on the same recording share one heading.
    if (subject.isEmpty() || subject == m_lastSubject)
        return;
    m_heading = Heading(subject);
    m_pendingSubject = subject;
}

void ConsoleDock::Append(std::string_view text)
{
    bool first = false;
    {
        const std::lock_guard lock(m_mutex);
        first = m_pending.empty();
        m_pending.append(text);
    }
    // One hand-over per batch: a chunk dump traces byte by byte.
    if (first)
        QMetaObject::invokeMethod(this, &ConsoleDock::Flush, Qt::QueuedConnection);
}

bool ConsoleDock::IsPaintingLine(std::string_view line)
{
    return line.starts_with("idealPixStep = ") ||
           (line.starts_with("Window [") && line.find("too small for graph") != std::string_view::npos);
}

void ConsoleDock::ShowMenu(const QPoint& at)
{
    std::unique_ptr<QMenu> menu(m_text->createStandardContextMenu());
    menu->addSeparator();
    QAction* painting = menu->addAction(QStringLiteral("Show Painting Lines"));
    painting->setCheckable(true);
    painting->setChecked(m_showPaintingLines);
    connect(painting, &QAction::toggled, this, &ConsoleDock::SetShowPaintingLines);
    menu->exec(m_text->mapToGlobal(at));
}

void ConsoleDock::Flush()
{
    std::string pending;
    {
        const std::lock_guard lock(m_mutex);
        pending.swap(m_pending);
    }
    if (pending.empty())
        return;
    // Whole lines only, so that a line traced in pieces is judged once it is complete.
    m_partialLine += pending;
    const size_t end = m_partialLine.rfind('\n');
    if (end == std::string::npos)
        return;
    std::string text;
    std::string_view complete(m_partialLine.data(), end + 1);
    while (!complete.empty()) {
        const size_t next = complete.find('\n') + 1;
        const std::string_view line = complete.substr(0, next);
        if (m_showPaintingLines || !IsPaintingLine(line))
            text.append(line);
        complete.remove_prefix(next);
    }
    m_partialLine.erase(0, end + 1);
    if (text.empty())
        return;
    QScrollBar* bar = m_text->verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    QTextCursor cursor(m_text->document());
    cursor.movePosition(QTextCursor::End);
    const QTextCharFormat plain = cursor.charFormat();
    if (!m_heading.isEmpty()) {
        QTextCharFormat heading = plain;
        heading.setFontWeight(QFont::Bold);
        heading.setForeground(QColor(0, 70, 140));
        if (cursor.position() > 0)
            cursor.insertText(QStringLiteral("\n"), plain);
        cursor.insertText(m_heading, heading);
        cursor.insertText(QStringLiteral("\n"), plain);
        m_heading.clear();
        m_lastSubject = m_pendingSubject;
    }
    cursor.insertText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), plain);
    if (atEnd)
        bar->setValue(bar->maximum());
}

QString ConsoleDock::Text()
{
    Flush();
    return m_text->toPlainText();
}
