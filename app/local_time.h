#pragma once
// The date and time of a log line: the clock's UTC reading turned into the local civil time
// of a Windows time-zone setting, and the line header written from it. Plain arithmetic on
// the proleptic Gregorian calendar, so the result never depends on the machine it runs on.

#include <cstdint>
#include <string>

#include "system.h"

namespace launcher {

struct CivilTime {
    std::int64_t year;  // astronomical numbering: year 0 precedes year 1
    unsigned month, day, hour, minute, second;
};

// 100-nanosecond ticks since 1601-01-01 00:00 to the date and time they fall in. Ticks before
// that moment are allowed; the fraction of the second is always dropped toward the past.
CivilTime civilFromFileTime(std::int64_t ticks);

// Local civil time of a UTC clock reading under the setting `tz`, as GetTimeZoneInformation
// reported it with `timeZoneId`. An unreadable setting gives UTC.
CivilTime localTimeFromUtc(std::uint64_t utcFileTime, std::uint32_t timeZoneId,
                           const TimeZoneInformation& tz);

// "YYYY/MM/DD hh:mm:ss " with the year zero-padded to at least four digits and never cut.
std::string formatLogHeader(const CivilTime& time);

}  // namespace launcher
