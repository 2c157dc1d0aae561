// The diagnostic console: every decision of the reader and the analyses is written as a
// printf-formatted line. Lines go to stdout and, when a sink is installed, to the sink as
// well (tests capture them, the desktop program shows them in its console pane).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#if defined(__GNUC__)
#define QUORVANE_PRINTF(fmtIndex, argIndex) __attribute__((format(printf, fmtIndex, argIndex)))
#else
#define QUORVANE_PRINTF(fmtIndex, argIndex)
#endif

void Trace(const char* format, ...) QUORVANE_PRINTF(1, 2);

using TraceSink = std::function<void(std::string_view text)>;

// Installs a sink that receives every traced text; returns the previous one.
// With echoToStdout false the text goes to the sink only.
TraceSink SetTraceSink(TraceSink sink, bool echoToStdout = true);

// Collects every traced text for the lifetime of the object (stdout is silenced
// meanwhile); the previous sink is restored on destruction.
class TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    const std::string& Text() const { return m_text; }
    void Clear() { m_text.clear(); }
    bool Contains(std::string_view fragment) const { return m_text.find(fragment) != std::string::npos; }

private:
    std::string m_text;
    TraceSink m_previous;
    bool m_previousEcho;
};
