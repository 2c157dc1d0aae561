// Helpers of the graph painter (Graph::Paint) that are worth reaching on their own.
#pragma once

#include <string>

// The tick step for a raw step: 1, 2, 5 or 10 times a power of ten, whichever is nearest to
// raw on a logarithmic scale. Returns 0 when raw is not a positive finite number or so large
// or small that no power of ten brackets it.
double NiceStep(double raw);

// True when format is a printf format with exactly one double conversion (%e, %f, %g, %a in
// either case, with optional flags, width, precision and an 'l'), and otherwise only text
// and "%%".
bool IsTickFormat(const std::string& format);

// The tick label for value; a format that IsTickFormat refuses is replaced by "%g", so a bad
// format can cost a label's look but never read a missing argument.
std::string FormatTickLabel(const std::string& format, double value);
