// The text of calibration curve files (.csv and .vew): one "frequency, value" pair per
// line, numbers as a standard stream reads and writes a double.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <string_view>

namespace CurveText {

// Longest part of a line that is kept. Only the start of a line matters (anything after
// the value is ignored), so a longer line costs no memory; see ParseLine for the rest.
constexpr size_t MAX_LINE_LENGTH = 65536;

// Reads one line without its '\n' (a last line without one counts too); false at the end
// of the input or at a read error. Keeps at most MAX_LINE_LENGTH characters and sets
// truncated when more stood on the line. (C streams: a read error is a return value,
// never an exception.)
bool ReadLine(std::FILE* in, std::string& line, bool& truncated);

// A data line: a number, then white space with fewer than two ',' or ';' in it, then a
// second number; anything after is ignored. Numbers that do not fit a double (1e999) or
// are not numbers in stream format (nan, inf) make the line invalid. On a truncated line
// a value that runs into the cut could be longer than what was kept: invalid too.
bool ParseLine(std::string_view line, bool truncated, double& frequency, double& value);

// Every point as "frequency,value\n" in ascending frequency, 10 significant digits.
std::string Format(const std::map<double, double>& points);

} // namespace CurveText
