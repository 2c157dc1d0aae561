// The "Console" pane: the diagnostic account that stdout gets (reader decisions, statistics,
// the measured xDSL share), for a desktop user without a terminal. It installs itself as the
// trace sink; lines may come from any thread and reach the text on the user-interface thread.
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

private:
    void Append(std::string_view text);
    void Flush();

    QPlainTextEdit* m_text;
    TraceSink m_previousSink;
    std::mutex m_mutex;
    std::string m_pending; // guarded by m_mutex
};
