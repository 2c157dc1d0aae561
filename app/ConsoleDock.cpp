#include "app/ConsoleDock.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QScrollBar>

ConsoleDock::ConsoleDock(QWidget* parent) : QDockWidget(QStringLiteral("Console"), parent), m_text(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("ConsoleDock"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setMaximumBlockCount(MAX_LINES);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setObjectName(QStringLiteral("ConsoleText"));
    setWidget(m_text);
    m_previousSink = SetTraceSink([this](std::string_view text) { Append(text); }, true);
}

ConsoleDock::~ConsoleDock()
{
    SetTraceSink(std::move(m_previousSink), true);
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

void ConsoleDock::Flush()
{
    std::string text;
    {
        const std::lock_guard lock(m_mutex);
        text.swap(m_pending);
    }
    if (text.empty())
        return;
    QScrollBar* bar = m_text->verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    QTextCursor cursor(m_text->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    if (atEnd)
        bar->setValue(bar->maximum());
}

QString ConsoleDock::Text()
{
    Flush();
    return m_text->toPlainText();
}
