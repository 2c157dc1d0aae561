/*
 * Formats and traces each refusal's line, keeping only the first refusal, with its trailing line
 * ends removed.
 */
#include "recording/Refusal.h"

#include <cstdarg>
#include <cstdio>

void Refusals::Refuse(Refusal refusal, const char* format, ...)
{
    char line[2048];
    va_list args;
    va_start(args, format);
    // Lines longer than 2047 characters are cut short.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    Trace("%s", line);
    if (m_first.Accepted()) {
        m_first = {refusal, line};
        while (!m_first.line.empty() && m_first.line.back() == '\n')
            m_first.line.pop_back();
    }
}
