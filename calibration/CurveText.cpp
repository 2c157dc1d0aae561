/*
 * Reads curve files line by line and writes them back: ReadLine yields raw lines, ParseLine turns
 * one line into a frequency and a value, and Format produces text that ParseLine accepts again.
 */
#include "calibration/CurveText.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace CurveText {

bool ReadLine(std::FILE* in, std::string& line, bool& truncated)
{
    line.clear();
    truncated = false;
    bool any = false;
    // Characters past the limit are still consumed, so the next call starts on the next line.
    for (int c = std::getc(in); c != EOF; c = std::getc(in)) {
        any = true;
        if (c == '\n')
            return true;
        if (line.size() < MAX_LINE_LENGTH)
            line.push_back(static_cast<char>(c));
        else
            truncated = true;
    }
    return any;
}

bool ParseLine(std::string_view line, bool truncated, double& frequency, double& value)
{
    // The classic locale: the program's locale must not turn the decimal point into a comma.
    std::istringstream in{std::string(line)};
    in.imbue(std::locale::classic());
    if (!(in >> frequency))
        return false;
    int separators = 0;
    char c = 0;
    while (in >> c) {
        if (c != ',' && c != ';') {
            in.unget();
            break;
        }
        ++separators;
    }
    if (!(in >> value))
        return false;
    // Stream end here means the value ran up to the cut, so its digits may go on beyond it.
    if (truncated && in.eof())
        return false;
    return separators < 2 && std::isfinite(frequency) && std::isfinite(value);
}

std::string Format(const std::map<double, double>& points)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(10);
    for (const auto& [frequency, value] : points)
        out << frequency << ',' << value << '\n';
    return out.str();
}

} // namespace CurveText
