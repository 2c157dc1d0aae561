/*
 * Turns the text of an edit control into a field's value and back. Each of the three parsers trims
 * surrounding white space and accepts only when the whole remaining text is consumed.
 * CheckFieldText picks the parser by the field's kind and then applies the inclusive range of a
 * ranged field. StoreFieldText writes the checked value through whichever FieldValue pointer is
 * set. FieldText shows a switch as 1 or 0, which the switch parser accepts back.
 */
#include "document/ParamField.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

std::string_view Trimmed(std::string_view text)
{
    // The cast to unsigned char keeps bytes above 127 from reaching isspace as negative values,
    // which is undefined.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::string FormatNumber(double value)
{
    char text[64];
    // %.15g keeps 15 significant digits and drops trailing zeros, so 400 shows as "400" and 0.1 as
    // "0.1".
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

std::optional<double> ParseInteger(std::string_view text)
{
    // strtoll needs NUL-terminated text, which a string_view does not promise, so the trimmed text
    // is copied first.
    const std::string copy(Trimmed(text));
    if (copy.empty())
        return std::nullopt;
    char* end = nullptr;
    // Cleared first, so an ERANGE seen afterwards comes from this call alone.
    errno = 0;
    const long long value = std::strtoll(copy.c_str(), &end, 10);
    // The end must reach the copy's end, so "12x" and "1.5" are refused. The int32_t bounds keep
    // StoreFieldText's cast exact, so "3000000000" is refused here.
    if (end != copy.c_str() + copy.size() || errno == ERANGE || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<double>(value);
}

std::optional<double> ParseSwitch(std::string_view text)
{
    // Matching is exact and case-sensitive: "On" or "TRUE" is refused.
    const std::string_view word = Trimmed(text);
    for (std::string_view on : {"1", "true", "on", "yes"})
        if (word == on)
            return 1.0;
    for (std::string_view off : {"0", "false", "off", "no"})
        if (word == off)
            return 0.0;
    return std::nullopt;
}

} // namespace

std::optional<double> ParseNumber(std::string_view text)
{
    const std::string copy(Trimmed(text));
    if (copy.empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(copy.c_str(), &end);
    // strtod reads "inf" and "nan" and returns an infinity on overflow; isfinite refuses all of
    // these as text that does not parse.
    if (end != copy.c_str() + copy.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string RangeMessage(const ParamField& field)
{
    if (field.kind == FieldKind::Integer)
        return "Enter an integer between " + FormatNumber(field.min) + " and " + FormatNumber(field.max) + ".";
    return "Enter a number between " + FormatNumber(field.min) + " and " + FormatNumber(field.max) + ".";
}

std::optional<std::string> CheckFieldText(const ParamField& field, std::string_view text, double* parsed)
{
    std::optional<double> value;
    switch (field.kind) {
    case FieldKind::Number:
        value = ParseNumber(text);
        if (!value)
            return "Enter a number.";
        break;
    case FieldKind::Integer:
        value = ParseInteger(text);
        if (!value)
            return "Enter an integer.";
        break;
    case FieldKind::Switch:
        value = ParseSwitch(text);
        if (!value)
            return "Enter on or off.";
        break;
    }
    // Each case above has already returned when its parser failed. Both bounds are inclusive.
    if (field.ranged && (*value < field.min || *value > field.max))
        return RangeMessage(field);
    // With a null parsed pointer the text is only checked.
    if (parsed)
        *parsed = *value;
    return std::nullopt;
}

std::optional<std::string> StoreFieldText(const ParamField& field, FieldValue value, std::string_view text)
{
    double parsed = 0.0;
    if (auto refusal = CheckFieldText(field, text, &parsed))
        return refusal;
    // The first non-null pointer gets the value.
    if (value.number)
        *value.number = parsed;
    else if (value.integer)
        *value.integer = static_cast<int32_t>(parsed);
    else if (value.flag)
        *value.flag = parsed != 0.0;
    return std::nullopt;
}

std::string FieldText(const ParamField& field, FieldValue value)
{
    (void)field;
    if (value.number)
        return FormatNumber(*value.number);
    if (value.integer)
        return std::to_string(*value.integer);
    if (value.flag)
        return *value.flag ? "1" : "0";
    return std::string();
}
