/*
 * Formats each trace line once and hands the text to stdout, to the one installed sink, or to
 * both, as the file-level state says. TraceCapture installs a sink that appends to its own string
 * and silences stdout, then restores the previous sink and echo setting when it is destroyed.
 */
#include "platform/Trace.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {
TraceSink g_sink;
bool g_echo = true;
}

void Trace(const char* format, ...)
{
    char small[512];
    va_list args;
    va_start(args, format);
    va_list again;
    // The copy is taken before the first vsnprintf uses the list, since a second formatting pass
    // needs an unused one.
    va_copy(again, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    // A formatting error drops the line entirely.
    if (length < 0) {
        va_end(again);
        return;
    }
    std::string_view text;
    std::vector<char> large;
    // vsnprintf returns the full length without the terminator: a 600-character line gives 600 ≥
    // 512 and is formatted again into 601 bytes.
    if (static_cast<size_t>(length) < sizeof small) {
        text = std::string_view(small, static_cast<size_t>(length));
    } else {
        large.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(large.data(), large.size(), format, again);
        text = std::string_view(large.data(), static_cast<size_t>(length));
    }
    va_end(again);

    if (g_echo)
        std::fwrite(text.data(), 1, text.size(), stdout);
    if (g_sink)
        g_sink(text);
}

TraceSink SetTraceSink(TraceSink sink, bool echoToStdout)
{
    TraceSink previous = std::move(g_sink);
    g_sink = std::move(sink);
    g_echo = echoToStdout;
    return previous;
}

TraceCapture::TraceCapture() : m_previousEcho(g_echo)
{
    // The previous echo setting was saved in the initialiser, before this call turns echo off.
    m_previous = SetTraceSink([this](std::string_view text) { m_text.append(text); }, false);
}

TraceCapture::~TraceCapture()
{
    SetTraceSink(std::move(m_previous), m_previousEcho);
}
