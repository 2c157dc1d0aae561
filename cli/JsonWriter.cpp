/*
 * Builds JSON text in memory, one call per token, indented two spaces per level of nesting. A
 * stack of flags, one per open object or array, records whether it already holds a value, which
 * tells BeforeValue when to write a comma and a new line. A flag set by Key keeps the following
 * value on the key's line. Callers must pair each Begin with its End and follow each Key with
 * exactly one value.
 */
#include "cli/JsonWriter.h"

#include <cmath>
#include <cstdio>

std::string JsonEscaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += escape;
            } else {
                out += c;
            }
        }
    }
    return out;
}

void JsonWriter::Indent()
{
    m_text += '\n';
    m_text.append(m_hasValue.size() * 2, ' ');
}

void JsonWriter::BeforeValue()
{
    // A value after a key belongs on the key's line and needs no comma of its own, since Key
    // already wrote one if needed.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    // At top level, with nothing open, no comma or line break is written.
    if (!m_hasValue.empty()) {
        if (m_hasValue.back())
            m_text += ',';
        m_hasValue.back() = true;
        Indent();
    }
}

void JsonWriter::BeginObject()
{
    BeforeValue();
    m_text += '{';
    m_hasValue.push_back(false);
}

void JsonWriter::EndObject()
{
    // An empty container closes at once as {} or []; otherwise the closing bracket goes on a new
    // line at the parent's depth, because the entry is popped before Indent.
    const bool any = m_hasValue.back();
    m_hasValue.pop_back();
    if (any)
        Indent();
    m_text += '}';
}

void JsonWriter::BeginArray()
{
    BeforeValue();
    m_text += '[';
    m_hasValue.push_back(false);
}

void JsonWriter::EndArray()
{
    const bool any = m_hasValue.back();
    m_hasValue.pop_back();
    if (any)
        Indent();
    m_text += ']';
}

void JsonWriter::Key(std::string_view key)
{
    BeforeValue();
    m_text += '"' + JsonEscaped(key) + "\": ";
    m_afterKey = true;
}

void JsonWriter::String(std::string_view value)
{
    BeforeValue();
    m_text += '"' + JsonEscaped(value) + '"';
}

void JsonWriter::Number(double value)
{
    if (!std::isfinite(value)) {
        Null();
        return;
    }
    BeforeValue();
    char text[32];
    // %.17g keeps enough digits for the double to read back to the same value, e.g. 0.1 prints as
    // 0.10000000000000001.
    std::snprintf(text, sizeof text, "%.17g", value);
    m_text += text;
}

void JsonWriter::Number(std::optional<double> value)
{
    if (value)
        Number(*value);
    else
        Null();
}

void JsonWriter::Integer(long long value)
{
    BeforeValue();
    m_text += std::to_string(value);
}

void JsonWriter::Bool(bool value)
{
    BeforeValue();
    m_text += value ? "true" : "false";
}

void JsonWriter::Null()
{
    BeforeValue();
    m_text += "null";
}
