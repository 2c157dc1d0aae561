#include "symbol/SymbolText.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

std::string Formatted(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<size_t>(length));
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    va_end(args);
    return text;
}

std::string ClockInWords(double ppm)
{
    // The clock's own error: its rate is nominal x (1 + clock), so a symbol spans nominal x
    // (1 + clock) samples, which the analysis reads as nominal / (1 + ppm).
    const double clock = -ppm / (1.0 + ppm * 1e-6);
    if (!std::isfinite(clock))
        return std::string();
    if (std::fabs(clock) < 0.005)
        return "the recorder's clock runs at its nominal rate (within 0.005 ppm)";
    const bool fast = clock > 0;
    return Formatted("the recorder's clock runs %.2f ppm %s (its samples come %.2f ppm %s)", std::fabs(clock),
                     fast ? "fast" : "slow", std::fabs(clock), fast ? "too often" : "too seldom");
}
