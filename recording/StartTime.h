// When a recording began, as far as its file says: a calendar time to the second, and
// whether it is UTC (a name ending its time in "Z", an SDRangel header) or the recorder's
// own clock of unknown zone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct StartTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    bool utc = false;

    bool operator==(const StartTime&) const = default;
};

// The calendar time of whole seconds since 1970-01-01 00:00:00 UTC; nothing outside the
// years 1970 to 9999.
std::optional<StartTime> StartTimeFromUnix(uint64_t seconds);

// Whether the fields name a time that exists (20231345 does not).
bool IsValidStartTime(const StartTime& time);

// "2017-01-25T09:52:38Z" (SigMF core:datetime) for UTC; "2021-03-26T19:23:51" otherwise.
std::string IsoText(const StartTime& time);

// "2017-01-25 09:52:38 UTC" or "2021-03-26 19:23:51 (recorder's clock, zone not given)".
std::string ConsoleText(const StartTime& time);
