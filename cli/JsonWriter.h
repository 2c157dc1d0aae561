// A small streaming JSON writer for the command line's summaries. Numbers that are not
// finite are written as null: no NaN ever reaches a report.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class JsonWriter {
public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // Names the next value inside an object.
    void Key(std::string_view key);
    void String(std::string_view value);
    void Number(double value);
    void Number(std::optional<double> value);
    void Integer(long long value);
    void Bool(bool value);
    void Null();

    const std::string& Text() const { return m_text; }

private:
    void BeforeValue();
    void Indent();

    std::string m_text;
    // One entry per open object or array: whether it holds a value yet.
    std::vector<bool> m_hasValue;
    bool m_afterKey = false;
};

std::string JsonEscaped(std::string_view text);
