/*
 * Recognises recorder file names by splitting the stem at underscores and matching the parts one
 * for one against each convention in table order. The first convention whose every part matches
 * gives the centre, an optional rate, the start time and the sample type it implies. Match writes
 * what each field carries into a shared Parsed, whose date and clock flags decide whether a start
 * time is kept. TakeFromName then fills a recording's unset centre and start time from the result.
 */
#include "recording/RecorderName.h"

#include "recording/Recording.h"
#include "platform/Trace.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

enum class Field {
    Word,        // the text, in any case
    OneOf,       // one of the '|'-separated words, in any case
    Date,        // 20170125
    Time,        // 095238, 095238Z (UTC)
    DashTime,    // 19-23-51
    DashDate,    // 26-03-2021
    CentreUnit,  // 96500000Hz, 137100kHz, 7.1MHz
    CentreHz,    // 145500000 (gqrx writes Hz as plain digits)
    RateHz,      // 2000000
    CentreSi,    // 433.92M, 868000k
    RateSi,      // 250k, 2.4M
    Group,       // g001
};

struct Part {
    Field field;
    // Read only by Word and OneOf; the other fields ignore it.
    const char* text = "";
};

struct Convention {
    const char* name;
    std::vector<Part> parts; // the name's '_'-separated parts, in order
    // Copied into RecorderName::datatype; only gqrx's names set a sample type.
    const char* datatype;
};

const std::vector<Convention>& Conventions()
{
    // A name is tried only against conventions with exactly its number of parts, and the first one
    // that matches wins.
    static const std::vector<Convention> conventions = {
        {"SDR#", {{Field::Word, "SDRSharp"}, {Field::Date}, {Field::Time}, {Field::CentreUnit}, {Field::OneOf, "IQ|AF"}}, ""},
        {"HDSDR", {{Field::Word, "HDSDR"}, {Field::Date}, {Field::Time}, {Field::CentreUnit}, {Field::OneOf, "RF|AF"}}, ""},
        {"SDRuno", {{Field::Word, "SDRuno"}, {Field::Date}, {Field::Time}, {Field::CentreUnit}}, ""},
        {"SDR++", {{Field::Word, "baseband"}, {Field::CentreUnit}, {Field::DashTime}, {Field::DashDate}}, ""},
        {"rtl_433", {{Field::Group}, {Field::CentreSi}, {Field::RateSi}}, ""},
        {"gqrx",
         {{Field::Word, "gqrx"}, {Field::Date}, {Field::Time}, {Field::CentreHz}, {Field::RateHz}, {Field::Word, "fc"}},
         "cf32_le"},
    };
    return conventions;
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    // Always at least one part, and adjacent separators give empty parts: "a__b" gives {"a", "",
    // "b"}. An empty part fails every field in the table.
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

bool SameWord(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool AllDigits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// A whole number of `digits` digits (any number when 0).
std::optional<int> Number(const std::string& text, size_t digits = 0)
{
    // At most nine digits keeps atoi within int, for example "20170125" gives 20170125.
    if (!AllDigits(text) || (digits && text.size() != digits) || text.size() > 9)
        return std::nullopt;
    return std::atoi(text.c_str());
}

// "433.92" or "96500000": digits with at most one point between digits, at most 15 digits.
std::optional<double> Decimal(const std::string& text)
{
    const size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    // With no point the fraction is taken as "0" and counts toward the 15, so a plain number may
    // have at most 14 digits. "7." and ".5" fail, since an empty side is not all digits, and
    // "1.2.3" fails on its fraction.
    const std::string fraction = point == std::string::npos ? std::string("0") : text.substr(point + 1);
    if (!AllDigits(whole) || !AllDigits(fraction) || whole.size() + fraction.size() > 15)
        return std::nullopt;
    return std::strtod(text.c_str(), nullptr);
}

// The number before a unit from `units` (each with its factor), the unit matched exactly.
std::optional<double> WithUnit(const std::string& text, std::initializer_list<std::pair<const char*, double>> units)
{
    // Units are tried in list order and compared case-sensitively, so "MHz" is tried before "Hz"
    // and "mhz" never matches. "7.1MHz" gives 7.1 x 1e6 = 7100000. The size test leaves at least
    // one character for the number.
    for (const auto& [unit, factor] : units) {
        const std::string u(unit);
        if (text.size() > u.size() && text.compare(text.size() - u.size(), u.size(), u) == 0)
            if (const std::optional<double> value = Decimal(text.substr(0, text.size() - u.size())))
                return *value * factor;
    }
    return std::nullopt;
}

struct Parsed {
    RecorderName name;
    StartTime time;
    // Set when a date or a clock field matched; a start time is taken only when both did.
    bool date = false, clock = false;
};

bool Match(const Part& part, const std::string& text, Parsed& p)
{
    // Returns whether the text fits the field, and may already have written into `p` when a later
    // part fails; the caller then drops the whole Parsed.
    switch (part.field) {
    case Field::Word:
        return SameWord(text, part.text);
    case Field::OneOf:
        for (const std::string& word : Split(part.text, '|'))
            if (SameWord(text, word))
                return true;
        return false;
    case Field::Date: {
        const std::optional<int> all = Number(text, 8);
        if (!all)
            return false;
        // "20170125" gives 2017, 1, 25; the ranges are left to IsValidStartTime.
        p.time.year = *all / 10000;
        p.time.month = *all / 100 % 100;
        p.time.day = *all % 100;
        return p.date = true;
    }
    case Field::Time: {
        const bool utc = !text.empty() && (text.back() == 'Z' || text.back() == 'z');
        const std::optional<int> all = Number(utc ? text.substr(0, text.size() - 1) : text, 6);
        if (!all)
            return false;
        // "095238Z" gives 9:52:38 UTC; a lower-case "z" counts too.
        p.time.hour = *all / 10000;
        p.time.minute = *all / 100 % 100;
        p.time.second = *all % 100;
        p.time.utc = utc;
        return p.clock = true;
    }
    case Field::DashTime:
    case Field::DashDate: {
        const std::vector<std::string> f = Split(text, '-');
        const bool time = part.field == Field::DashTime;
        if (f.size() != 3)
            return false;
        const std::optional<int> a = Number(f[0], 2), b = Number(f[1], 2), c = Number(f[2], time ? 2 : 4);
        if (!a || !b || !c)
            return false;
        if (time) {
            p.time.hour = *a, p.time.minute = *b, p.time.second = *c;
            return p.clock = true;
        }
        // Day, month, year: "26-03-2021" gives 26 March 2021, the year needing four digits.
        p.time.day = *a, p.time.month = *b, p.time.year = *c;
        return p.date = true;
    }
    case Field::CentreUnit:
        // "137100kHz" gives 137100000 Hz. A bare number fails here, which makes the name no SDR#,
        // HDSDR, SDRuno or SDR++ name.
        if (const auto hz = WithUnit(text, {{"GHz", 1e9}, {"MHz", 1e6}, {"kHz", 1e3}, {"Hz", 1.0}})) {
            p.name.centre = *hz;
            return true;
        }
        return false;
    case Field::CentreHz:
    case Field::RateHz: {
        if (!AllDigits(text) || text.size() > 15)
            return false;
        (part.field == Field::CentreHz ? p.name.centre : p.name.sampleRate.emplace()) = std::strtod(text.c_str(), nullptr);
        return true;
    }
    case Field::CentreSi:
    case Field::RateSi: {
        // "433.92M" gives 433920000, "250k" gives 250000; "kHz" fails here because the text must
        // end in the bare letter.
        const auto value = WithUnit(text, {{"G", 1e9}, {"M", 1e6}, {"k", 1e3}});
        if (!value)
            return false;
        (part.field == Field::CentreSi ? p.name.centre : p.name.sampleRate.emplace()) = *value;
        return true;
    }
    case Field::Group:
        // "g001" or "G001": the letter and exactly three digits; the number itself is not kept.
        return text.size() == 4 && (text[0] == 'g' || text[0] == 'G') && Number(text.substr(1), 3).has_value();
    }
    return false;
}

} // namespace

std::optional<RecorderName> ParseRecorderName(const std::string& fileName)
{
    // Without a dot rfind gives npos and the whole name is the stem; "a.b.wav" gives "a.b".
    const std::string stem = fileName.substr(0, fileName.rfind('.'));
    const std::vector<std::string> texts = Split(stem, '_');
    for (const Convention& convention : Conventions()) {
        if (texts.size() != convention.parts.size())
            continue;
        Parsed p;
        bool all = true;
        for (size_t i = 0; all && i < texts.size(); ++i)
            all = Match(convention.parts[i], texts[i], p);
        // A rate that matched but is not above zero, such as "0" or "0k", rejects the convention
        // and lets the next be tried.
        if (!all || (p.name.sampleRate && !(*p.name.sampleRate > 0.0)))
            continue;
        // With only a date or only a clock, no start time is kept and the name still matches.
        if (p.date && p.clock) {
            // A date or time that cannot be makes the name no recorder's.
            if (!IsValidStartTime(p.time))
                continue;
            p.name.start = p.time;
        }
        p.name.convention = convention.name;
        p.name.datatype = convention.datatype;
        return p.name;
    }
    return std::nullopt;
}

std::string MegahertzText(double hertz)
{
    char text[48];
    // %.10g drops trailing zeros: 96500000 gives "96.5 MHz", 145500000 gives "145.5 MHz".
    std::snprintf(text, sizeof text, "%.10g MHz", hertz / 1e6);
    return text;
}

void TakeFromName(Recording& recording, const std::string& fileName)
{
    const std::optional<RecorderName> name = ParseRecorderName(fileName);
    if (!name)
        return;
    // A centre of 0 counts as unsaid, and only a name centre above zero replaces it; the rate a
    // name gives is not used here.
    if (recording.m_centreFrequency == 0.0 && name->centre > 0.0) {
        recording.m_centreFrequency = name->centre;
        Trace("Centre frequency %s, from the file name (%s)\n", MegahertzText(name->centre).c_str(), name->convention);
    }
    if (!recording.m_startTime && name->start) {
        recording.m_startTime = name->start;
        Trace("Start time %s, from the file name (%s)\n", ConsoleText(*name->start).c_str(), name->convention);
    }
}
