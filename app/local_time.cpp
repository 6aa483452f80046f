#include "local_time.h"

#include "text_format.h"
#include "windows_constants.h"

namespace launcher {

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kSecondsPerDay = 86'400;
// Days from 0000-03-01, where the 400-year cycles of the date algorithms begin, to 1601-01-01,
// the origin of the day numbers used here.
constexpr std::int64_t kDaysFromCycleStartTo1601 = 584'694;

// Both round toward the past; `b` is positive.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }
std::int64_t floorMod(std::int64_t a, std::int64_t b) { return a - floorDiv(a, b) * b; }

// Days since 1601-01-01 of a proleptic Gregorian date (Howard Hinnant's days_from_civil).
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = floorDiv(year, 400);
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146'097 + dayOfEra - kDaysFromCycleStartTo1601;
}

CivilTime civilFromSeconds(std::int64_t secondsSince1601) {
    const std::int64_t days = floorDiv(secondsSince1601, kSecondsPerDay);
    const auto secondOfDay = static_cast<unsigned>(secondsSince1601 - days * kSecondsPerDay);

    // Howard Hinnant's civil_from_days.
    const std::int64_t z = days + kDaysFromCycleStartTo1601;
    const std::int64_t era = floorDiv(z, 146'097);
    const auto dayOfEra = static_cast<unsigned>(z - era * 146'097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    const unsigned month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;

    CivilTime t{};
    t.year = era * 400 + yearOfEra + (month <= 2 ? 1 : 0);
    t.month = month;
    t.day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    t.hour = secondOfDay / 3600;
    t.minute = secondOfDay / 60 % 60;
    t.second = secondOfDay % 60;
    return t;
}

// 0 for Sunday; 1601-01-01 was a Monday.
unsigned weekday(std::int64_t daysSince1601) {
    return static_cast<unsigned>(floorMod(daysSince1601 + 1, 7));
}

unsigned daysInMonth(std::int64_t year, unsigned month) {
    const unsigned next = month == 12 ? 1 : month + 1;
    return static_cast<unsigned>(daysFromCivil(year + (month == 12 ? 1 : 0), next, 1) -
                                 daysFromCivil(year, month, 1));
}

// A moment split so that no reading of the clock can overflow: whole seconds since 1601 and
// the ticks left over. Offsets and change times never carry a fraction finer than that.
struct Instant {
    std::int64_t seconds;
    std::int64_t ticks;
};

bool operator<=(const Instant& a, const Instant& b) {
    return a.seconds < b.seconds || (a.seconds == b.seconds && a.ticks <= b.ticks);
}

// Day of the month on which `rule` changes the clock in `year`; 0 when it names no real day.
// A rule dated with a year names a plain day of the month; one without names an occurrence of
// a weekday, 5 standing for the last.
unsigned changeDay(const SystemTime& rule, std::int64_t year) {
    if (rule.month < 1 || rule.month > 12) {
        return 0;
    }
    const unsigned length = daysInMonth(year, rule.month);
    if (rule.year != 0) {
        return rule.day >= 1 && rule.day <= length ? rule.day : 0;
    }
    if (rule.dayOfWeek > 6 || rule.day < 1 || rule.day > 5) {
        return 0;
    }
    const unsigned firstWeekday = weekday(daysFromCivil(year, rule.month, 1));
    unsigned day = 1 + (rule.dayOfWeek + 7 - firstWeekday) % 7 + 7 * (rule.day - 1u);
    while (day > length) {
        day -= 7;
    }
    return day;
}

// The moment, in UTC, at which `rule` changes the clock in `year`: its time of day is read on
// the clock in force before the change, that is, with `biasBefore`.
Instant changeInstant(const SystemTime& rule, std::int64_t year, unsigned day,
                      std::int64_t biasBefore) {
    const std::int64_t wall = daysFromCivil(year, rule.month, day) * kSecondsPerDay +
                              rule.hour * 3600 + rule.minute * 60 + rule.second +
                              rule.milliseconds / 1000;
    return {wall + biasBefore * 60, rule.milliseconds % 1000 * (kTicksPerSecond / 1000)};
}

}  // namespace

CivilTime civilFromFileTime(std::int64_t ticks) {
    return civilFromSeconds(floorDiv(ticks, kTicksPerSecond));
}

// A change rule dated with a year happens once, in that year only; before its moment the
// other time is in force. Either rule naming no real day leaves standard time all year.
CivilTime localTimeFromUtc(std::uint64_t utcFileTime, std::uint32_t timeZoneId,
                           const TimeZoneInformation& tz) {
    const Instant now{static_cast<std::int64_t>(utcFileTime / kTicksPerSecond),
                      static_cast<std::int64_t>(utcFileTime % kTicksPerSecond)};
    if (timeZoneId == win::kTimeZoneIdInvalid) {
        return civilFromSeconds(now.seconds);
    }
    if (tz.standardDate.month == 0) {
        return civilFromSeconds(now.seconds - std::int64_t{tz.bias} * 60);
    }
    const std::int64_t standardBias = std::int64_t{tz.bias} + tz.standardBias;
    const std::int64_t daylightBias = std::int64_t{tz.bias} + tz.daylightBias;
    const std::int64_t thisYear = civilFromSeconds(now.seconds).year;

    struct Rule {
        const SystemTime& date;
        std::int64_t biasBefore;
        bool intoDaylight;
    };
    const Rule rules[] = {{tz.daylightDate, standardBias, true},
                          {tz.standardDate, daylightBias, false}};

    // The last change at or before now decides; with none, the first one after it does.
    bool haveLast = false, haveNext = false;
    Instant last{}, next{};
    bool daylightAfterLast = false, daylightBeforeNext = false;
    for (const Rule& rule : rules) {
        const bool once = rule.date.year != 0;
        const std::int64_t firstYear = once ? rule.date.year : thisYear - 1;
        const std::int64_t lastYear = once ? rule.date.year : thisYear + 1;
        for (std::int64_t year = firstYear; year <= lastYear; ++year) {
            const unsigned day = changeDay(rule.date, year);
            if (day == 0) {
                return civilFromSeconds(now.seconds - standardBias * 60);
            }
            const Instant at = changeInstant(rule.date, year, day, rule.biasBefore);
            if (at <= now) {
                if (!haveLast || last <= at) {
                    haveLast = true;
                    last = at;
                    daylightAfterLast = rule.intoDaylight;
                }
            } else if (!haveNext || at <= next) {
                haveNext = true;
                next = at;
                daylightBeforeNext = !rule.intoDaylight;
            }
        }
    }
    const bool daylight = haveLast ? daylightAfterLast : daylightBeforeNext;
    return civilFromSeconds(now.seconds - (daylight ? daylightBias : standardBias) * 60);
}

std::string formatLogHeader(const CivilTime& time) {
    std::string out;
    out.reserve(20);
    if (time.year < 0) {
        out += '-';
        appendDecimal(out, 0 - static_cast<std::uint64_t>(time.year), 4);
    } else {
        appendDecimal(out, static_cast<std::uint64_t>(time.year), 4);
    }
    out += '/';
    appendDecimal(out, time.month, 2);
    out += '/';
    appendDecimal(out, time.day, 2);
    out += ' ';
    appendDecimal(out, time.hour, 2);
    out += ':';
    appendDecimal(out, time.minute, 2);
    out += ':';
    appendDecimal(out, time.second, 2);
    out += ' ';
    return out;
}

}  // namespace launcher
