/*
 * Converts seconds since 1970 into calendar fields in UTC, checks such fields, and formats them as
 * ISO 8601 text or console text. StartTimeFromUnix splits off the time of day, then counts whole
 * years and months, stopping past the year 9999, the same limit IsValidStartTime accepts.
 */
#include "recording/StartTime.h"

#include <cstdio>

namespace {

bool IsLeap(int year)
{
    // Gregorian rule: 2000 is a leap year, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysIn(int year, int month)
{
    static const int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // `month` must be 1 to 12, or the table is read out of bounds; IsValidStartTime checks the
    // month first.
    return month == 2 && IsLeap(year) ? 29 : DAYS[month - 1];
}

} // namespace

bool IsValidStartTime(const StartTime& t)
{
    // Seconds stop at 59, so a leap second of 60 is refused.
    return t.year >= 1970 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
           t.day <= DaysIn(t.year, t.month) && t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 &&
           t.second >= 0 && t.second < 60;
}

std::optional<StartTime> StartTimeFromUnix(uint64_t seconds)
{
    constexpr uint64_t DAY = 86400;
    uint64_t days = seconds / DAY;
    const uint64_t rest = seconds % DAY;
    StartTime t;
    t.utc = true;
    // 3725 seconds into the day give 01:02:05.
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    // Year by year is plenty fast for 8000 years, and plainly right.
    while (days >= static_cast<uint64_t>(IsLeap(t.year) ? 366 : 365)) {
        days -= IsLeap(t.year) ? 366 : 365;
        // Stops past 9999, so even UINT64_MAX seconds end the loop promptly with no time.
        if (++t.year > 9999)
            return std::nullopt;
    }
    while (days >= static_cast<uint64_t>(DaysIn(t.year, t.month))) {
        days -= static_cast<uint64_t>(DaysIn(t.year, t.month));
        ++t.month;
    }
    // What remains is the zero-based day of the month.
    t.day = static_cast<int>(days) + 1;
    return t;
}

std::string IsoText(const StartTime& t)
{
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%s", t.year, t.month, t.day, t.hour, t.minute,
                  t.second, t.utc ? "Z" : "");
    return text;
}

std::string ConsoleText(const StartTime& t)
{
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return std::string(text) + (t.utc ? " UTC" : " (recorder's clock, zone not given)");
}
