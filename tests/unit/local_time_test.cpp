#include "local_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <tuple>

#include "windows_constants.h"

namespace launcher {
namespace {

// One tick is 100 nanoseconds.
constexpr std::int64_t kTicksPerSecond = 10'000'000;
// From 1601 to 1970 there are 369 years with 89 leap days: 134,774 days of 86,400 seconds.
constexpr std::int64_t kUnixEpochSince1601 = 11'644'473'600;  // seconds

// Clock readings are written as Unix seconds (as `date -u +%s` gives them) plus sub-second
// ticks, so that each can be checked against the time-zone database by hand.
constexpr std::int64_t fileTime(std::int64_t unixSeconds, std::int64_t ticks = 0) {
    return (unixSeconds + kUnixEpochSince1601) * kTicksPerSecond + ticks;
}

// Puts the six fields into a tuple, so that one EXPECT_EQ compares them all and prints them when
// they differ.
auto fields(const CivilTime& t) {
    return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

struct CivilCase {
    const char* name;
    // Signed, so that a case can lie before 1601.
    std::int64_t ticks;
    CivilTime expected;
};

TEST(CivilFromFileTime, ConvertsTicksToProlepticGregorianDateAndTime) {
    const CivilCase cases[] = {
        {"epoch 1601", 0, {1601, 1, 1, 0, 0, 0}},
        {"leap day 2024", fileTime(1'709'210'096), {2024, 2, 29, 12, 34, 56}},
        {"leap day of a 400-year cycle", fileTime(951'782'400), {2000, 2, 29, 0, 0, 0}},
        {"2100 has no leap day", fileTime(4'107'542'400), {2100, 3, 1, 0, 0, 0}},
        {"Unix epoch", fileTime(0), {1970, 1, 1, 0, 0, 0}},
        {"fraction dropped", fileTime(1'507'212'189, 7'500'000), {2017, 10, 5, 14, 3, 9}},
        {"last tick of a year stays in it",
         fileTime(1'483'228'799, 9'999'999),
         {2016, 12, 31, 23, 59, 59}},
        {"one tick before 1601", -1, {1600, 12, 31, 23, 59, 59}},
        {"largest count", std::numeric_limits<std::int64_t>::max(), {30828, 9, 14, 2, 48, 5}},
        {"smallest count", std::numeric_limits<std::int64_t>::min(), {-27627, 4, 19, 21, 11, 54}},
    };
    for (const CivilCase& c : cases) {
        EXPECT_EQ(fields(civilFromFileTime(c.ticks)), fields(c.expected)) << c.name;
    }
}

// What GetTimeZoneInformation returns beside the setting. Only "invalid" is told apart: the
// rules alone decide whether daylight time is in force.
constexpr std::uint32_t kUnknown = 0;  // TIME_ZONE_ID_UNKNOWN, also given with rules present
constexpr std::uint32_t kStandard = 1;
constexpr std::uint32_t kDaylight = 2;

// Builds a yearly rule: dayOfWeek counts from Sunday as 0, and the day field holds which such
// weekday of the month is meant, with 5 for the last. The year is not set here; the test of dated
// rules sets it, and day is then a day of the month.
SystemTime rule(unsigned month, unsigned dayOfWeek, unsigned occurrence, unsigned hour,
                unsigned minute = 0, unsigned second = 0, unsigned milliseconds = 0) {
    SystemTime t;
    t.month = static_cast<std::uint16_t>(month);
    t.dayOfWeek = static_cast<std::uint16_t>(dayOfWeek);
    t.day = static_cast<std::uint16_t>(occurrence);
    t.hour = static_cast<std::uint16_t>(hour);
    t.minute = static_cast<std::uint16_t>(minute);
    t.second = static_cast<std::uint16_t>(second);
    t.milliseconds = static_cast<std::uint16_t>(milliseconds);
    return t;
}

TimeZoneInformation zone(std::int32_t bias, SystemTime standardDate, SystemTime daylightDate,
                         std::int32_t daylightBias = -60, std::int32_t standardBias = 0) {
    TimeZoneInformation tz;
    tz.bias = bias;
    tz.standardDate = standardDate;
    tz.standardBias = standardBias;
    tz.daylightDate = daylightDate;
    tz.daylightBias = daylightBias;
    return tz;
}

const TimeZoneInformation kBerlin = zone(-60, rule(10, 0, 5, 3), rule(3, 0, 5, 2));
// The same clock with the whole offset in the two extra biases: both must be added.
const TimeZoneInformation kBerlinInExtraBiases =
    zone(0, rule(10, 0, 5, 3), rule(3, 0, 5, 2), -120, -60);
const TimeZoneInformation kNewYork = zone(300, rule(11, 0, 1, 2), rule(3, 0, 2, 2));
const TimeZoneInformation kSydney = zone(-600, rule(4, 0, 1, 3), rule(10, 0, 1, 2));
// Half an hour of daylight saving: UTC+10:30, and UTC+11 from October to April.
const TimeZoneInformation kLordHowe = zone(-630, rule(4, 0, 1, 2), rule(10, 0, 1, 2), -30);
// UTC+12:45, and UTC+13:45 from the last Sunday of September; changes at a quarter to.
const TimeZoneInformation kChatham = zone(-765, rule(4, 0, 1, 3, 45), rule(9, 0, 5, 2, 45));
// Amman as its rules stood in 2021: daylight time from the end (24:00) of the last Thursday
// of March, standard time from 01:00 on the last Friday of October.
const TimeZoneInformation kAmman = zone(-120, rule(10, 5, 5, 1), rule(3, 4, 5, 24));
// Clocks that change on the new year's night, so that the change falls in the other UTC year:
// UTC+10 with daylight time from 00:00 on the first Sunday of January (the 1st in 2023), and
// UTC-5 with standard time from the end of the last Saturday of December (the 31st in 2022).
const TimeZoneInformation kEastNewYear = zone(-600, rule(4, 0, 1, 3), rule(1, 0, 1, 0));
const TimeZoneInformation kWestNewYear = zone(300, rule(12, 6, 5, 24), rule(3, 0, 2, 2));

TimeZoneInformation india() {
    TimeZoneInformation tz;
    tz.bias = -330;
    // Without a standard-time rule neither the daylight fields nor StandardBias play a part.
    tz.standardBias = -60;
    tz.daylightDate = rule(3, 0, 5, 2);
    tz.daylightBias = -60;
    return tz;
}

struct LocalCase {
    const char* name;
    // A reference, so each case must name a zone that outlives the table; the constants at
    // namespace scope do.
    const TimeZoneInformation& tz;
    std::uint32_t timeZoneId;
    // Unsigned, although fileTime returns a signed count. The braces accept the conversion because
    // each value is a compile-time constant that is not negative.
    std::uint64_t utc;
    CivilTime expected;
};

const TimeZoneInformation kIndia = india();

TEST(LocalTimeFromUtc, AppliesBiasAndDaylightRules) {
    const LocalCase cases[] = {
        {"no daylight saving", kIndia, kUnknown, fileTime(1'507'212'189), {2017, 10, 5, 19, 33, 9}},
        {"unreadable setting gives UTC",
         kBerlin,
         win::kTimeZoneIdInvalid,
         fileTime(1'784'116'800),
         {2026, 7, 15, 12, 0, 0}},
        {"unreadable setting keeps fraction dropped",
         kIndia,
         win::kTimeZoneIdInvalid,
         fileTime(1'483'228'799, 9'999'999),
         {2016, 12, 31, 23, 59, 59}},

        // Berlin, 2026: the fifth Sunday of March is the 29th; October has only four
        // Sundays, so its "fifth" is the last one, the 25th.
        {"Berlin before daylight",
         kBerlin,
         kStandard,
         fileTime(1'774'745'999),
         {2026, 3, 29, 1, 59, 59}},
        {"Berlin daylight begins",
         kBerlin,
         kStandard,
         fileTime(1'774'746'000),
         {2026, 3, 29, 3, 0, 0}},
        {"Berlin before standard",
         kBerlin,
         kStandard,
         fileTime(1'792'889'999),
         {2026, 10, 25, 2, 59, 59}},
        {"Berlin standard begins",
         kBerlin,
         kStandard,
         fileTime(1'792'890'000),
         {2026, 10, 25, 2, 0, 0}},
        {"Berlin winter", kBerlin, kStandard, fileTime(1'768'478'400), {2026, 1, 15, 13, 0, 0}},
        {"Berlin new year in standard time",
         kBerlin,
         kStandard,
         fileTime(1'483'228'799),
         {2017, 1, 1, 0, 59, 59}},

        // New York, 2026: March and November both begin on a Sunday, so the second Sunday
        // is the 8th and the first one the 1st.
        {"New York before daylight",
         kNewYork,
         kStandard,
         fileTime(1'772'953'199),
         {2026, 3, 8, 1, 59, 59}},
        {"New York daylight begins",
         kNewYork,
         kStandard,
         fileTime(1'772'953'200),
         {2026, 3, 8, 3, 0, 0}},
        {"New York before standard",
         kNewYork,
         kStandard,
         fileTime(1'793'512'799),
         {2026, 11, 1, 1, 59, 59}},
        {"New York standard begins",
         kNewYork,
         kStandard,
         fileTime(1'793'512'800),
         {2026, 11, 1, 1, 0, 0}},
        {"New York local date behind UTC",
         kNewYork,
         kStandard,
         fileTime(1'483'228'799),
         {2016, 12, 31, 18, 59, 59}},

        // Sydney: daylight time spans the new year.
        {"Sydney before standard",
         kSydney,
         kStandard,
         fileTime(1'775'318'399),
         {2026, 4, 5, 2, 59, 59}},
        {"Sydney standard begins",
         kSydney,
         kStandard,
         fileTime(1'775'318'400),
         {2026, 4, 5, 2, 0, 0}},
        {"Sydney before daylight",
         kSydney,
         kStandard,
         fileTime(1'791'043'199),
         {2026, 10, 4, 1, 59, 59}},
        {"Sydney daylight begins",
         kSydney,
         kStandard,
         fileTime(1'791'043'200),
         {2026, 10, 4, 3, 0, 0}},
        {"Sydney January", kSydney, kStandard, fileTime(1'768'478'400), {2026, 1, 15, 23, 0, 0}},
        {"Sydney July", kSydney, kStandard, fileTime(1'784'116'800), {2026, 7, 15, 22, 0, 0}},
        {"Sydney new year in daylight time",
         kSydney,
         kStandard,
         fileTime(1'483'228'799),
         {2017, 1, 1, 10, 59, 59}},

        // The returned identifier does not tell which time is in force.
        {"Berlin summer reported as unknown",
         kBerlin,
         kUnknown,
         fileTime(1'784'116'800),
         {2026, 7, 15, 14, 0, 0}},
        {"Berlin winter reported as daylight",
         kBerlin,
         kDaylight,
         fileTime(1'768'478'400),
         {2026, 1, 15, 13, 0, 0}},

        {"offset in StandardBias, winter",
         kBerlinInExtraBiases,
         kStandard,
         fileTime(1'768'478'400),
         {2026, 1, 15, 13, 0, 0}},
        {"offset in DaylightBias, summer",
         kBerlinInExtraBiases,
         kDaylight,
         fileTime(1'784'116'800),
         {2026, 7, 15, 14, 0, 0}},
        {"offset in the biases, before daylight",
         kBerlinInExtraBiases,
         kStandard,
         fileTime(1'774'745'999),
         {2026, 3, 29, 1, 59, 59}},
        {"offset in the biases, daylight begins",
         kBerlinInExtraBiases,
         kStandard,
         fileTime(1'774'746'000),
         {2026, 3, 29, 3, 0, 0}},
        {"offset in the biases, before standard",
         kBerlinInExtraBiases,
         kDaylight,
         fileTime(1'792'889'999),
         {2026, 10, 25, 2, 59, 59}},
        {"offset in the biases, standard begins",
         kBerlinInExtraBiases,
         kDaylight,
         fileTime(1'792'890'000),
         {2026, 10, 25, 2, 0, 0}},

        // Lord Howe Island, 2026: the first Sundays of April and October are the 5th and 4th.
        {"Lord Howe January",
         kLordHowe,
         kDaylight,
         fileTime(1'768'478'400),
         {2026, 1, 15, 23, 0, 0}},
        {"Lord Howe July", kLordHowe, kStandard, fileTime(1'784'116'800), {2026, 7, 15, 22, 30, 0}},
        {"Lord Howe before standard",
         kLordHowe,
         kDaylight,
         fileTime(1'775'314'799),
         {2026, 4, 5, 1, 59, 59}},
        {"Lord Howe standard begins",
         kLordHowe,
         kDaylight,
         fileTime(1'775'314'800),
         {2026, 4, 5, 1, 30, 0}},
        {"Lord Howe before daylight",
         kLordHowe,
         kStandard,
         fileTime(1'791'041'399),
         {2026, 10, 4, 1, 59, 59}},
        {"Lord Howe daylight begins",
         kLordHowe,
         kStandard,
         fileTime(1'791'041'400),
         {2026, 10, 4, 2, 30, 0}},

        // Chatham, 2026: the last Sunday of September is the 27th.
        {"Chatham July, the next day already",
         kChatham,
         kStandard,
         fileTime(1'784'116'800),
         {2026, 7, 16, 0, 45, 0}},
        {"Chatham before standard",
         kChatham,
         kDaylight,
         fileTime(1'775'311'199),
         {2026, 4, 5, 3, 44, 59}},
        {"Chatham standard begins",
         kChatham,
         kDaylight,
         fileTime(1'775'311'200),
         {2026, 4, 5, 2, 45, 0}},
        {"Chatham before daylight",
         kChatham,
         kStandard,
         fileTime(1'790'431'199),
         {2026, 9, 27, 2, 44, 59}},
        {"Chatham daylight begins",
         kChatham,
         kStandard,
         fileTime(1'790'431'200),
         {2026, 9, 27, 3, 45, 0}},

        // Amman, 2021: the last Thursday of March is the 25th, the last Friday of October
        // the 29th.
        {"Amman at the end of the day before daylight",
         kAmman,
         kStandard,
         fileTime(1'616'709'599),
         {2021, 3, 25, 23, 59, 59}},
        {"Amman daylight begins at 24:00",
         kAmman,
         kStandard,
         fileTime(1'616'709'600),
         {2021, 3, 26, 1, 0, 0}},
        {"Amman before standard",
         kAmman,
         kDaylight,
         fileTime(1'635'458'399),
         {2021, 10, 29, 0, 59, 59}},
        {"Amman standard begins",
         kAmman,
         kDaylight,
         fileTime(1'635'458'400),
         {2021, 10, 29, 0, 0, 0}},

        // 2022-12-31 14:00 UTC is 2023-01-01 00:00 at UTC+10, and 2023-01-01 04:00 UTC is
        // the end of 2022-12-31 at UTC-4.
        {"east: last second of the year",
         kEastNewYear,
         kStandard,
         fileTime(1'672'495'199),
         {2022, 12, 31, 23, 59, 59}},
        {"east: daylight begins at 00:00 on new year",
         kEastNewYear,
         kStandard,
         fileTime(1'672'495'200),
         {2023, 1, 1, 1, 0, 0}},
        {"west: last second of the year",
         kWestNewYear,
         kDaylight,
         fileTime(1'672'545'599),
         {2022, 12, 31, 23, 59, 59}},
        {"west: standard begins at 24:00 on the 31st",
         kWestNewYear,
         kDaylight,
         fileTime(1'672'545'600),
         {2022, 12, 31, 23, 0, 0}},
    };
    for (const LocalCase& c : cases) {
        EXPECT_EQ(fields(localTimeFromUtc(c.utc, c.timeZoneId, c.tz)), fields(c.expected))
            << c.name;
    }
}

TEST(LocalTimeFromUtc, ChangeTimeCountsItsMilliseconds) {
    // Daylight time begins at 01:59:59.500 standard time, 00:59:59.500 UTC.
    const TimeZoneInformation tz = zone(-60, rule(10, 0, 5, 3), rule(3, 0, 5, 1, 59, 59, 500));
    const std::int64_t utc = 1'774'745'999;  // 2026-03-29 00:59:59
    // 4,999,999 ticks is one tick short of the half second, so standard time still holds; the next
    // tick moves the clock on by an hour.
    EXPECT_EQ(fields(localTimeFromUtc(fileTime(utc, 4'999'999), kStandard, tz)),
              fields(CivilTime{2026, 3, 29, 1, 59, 59}));
    EXPECT_EQ(fields(localTimeFromUtc(fileTime(utc, 5'000'000), kStandard, tz)),
              fields(CivilTime{2026, 3, 29, 2, 59, 59}));
}

TEST(LocalTimeFromUtc, DatedRulesChangeTheClockInTheirYearOnly) {
    // The third argument is a date here, 25 October and 29 March, because a year is set below.
    // These are the days on which Berlin's yearly rules fall in 2026, so the changes come at the
    // same instants.
    SystemTime standardDate = rule(10, 0, 25, 3);
    SystemTime daylightDate = rule(3, 0, 29, 2);
    standardDate.year = daylightDate.year = 2026;
    const TimeZoneInformation tz = zone(-60, standardDate, daylightDate);

    EXPECT_EQ(fields(localTimeFromUtc(fileTime(1'774'746'000), kStandard, tz)),
              fields(CivilTime{2026, 3, 29, 3, 0, 0}));
    EXPECT_EQ(fields(localTimeFromUtc(fileTime(1'792'890'000), kStandard, tz)),
              fields(CivilTime{2026, 10, 25, 2, 0, 0}));
    // 2025-07-15 12:00 and 2027-07-15 12:00 UTC: standard time on both sides.
    EXPECT_EQ(fields(localTimeFromUtc(fileTime(1'752'580'800), kStandard, tz)),
              fields(CivilTime{2025, 7, 15, 13, 0, 0}));
    // A rule that recurred every year would give 14:00 here and in 2025.
    EXPECT_EQ(fields(localTimeFromUtc(fileTime(1'815'652'800), kStandard, tz)),
              fields(CivilTime{2027, 7, 15, 13, 0, 0}));
}

TEST(LocalTimeFromUtc, RuleNamingNoDayLeavesStandardTime) {
    // Works on a copy, since other tests share kBerlin.
    TimeZoneInformation tz = kBerlin;
    // Weekdays run from 0 to 6, so no day of March matches 7. With Berlin's valid rule this July
    // reading would be 14:00.
    tz.daylightDate.dayOfWeek = 7;
    EXPECT_EQ(fields(localTimeFromUtc(fileTime(1'784'116'800), kStandard, tz)),
              fields(CivilTime{2026, 7, 15, 13, 0, 0}));
}

TEST(FormatLogHeader, WritesDateAndTimeWithClosingBlank) {
    const struct {
        CivilTime time;
        const char* expected;
    } cases[] = {
        {{2017, 10, 5, 14, 3, 9}, "2017/10/05 14:03:09 "},
        {{999, 1, 2, 3, 4, 5}, "0999/01/02 03:04:05 "},
        {{12345, 12, 31, 23, 59, 59}, "12345/12/31 23:59:59 "},
        {{0, 1, 1, 0, 0, 0}, "0000/01/01 00:00:00 "},
        {{-44, 3, 15, 12, 0, 0}, "-0044/03/15 12:00:00 "},
        {{std::numeric_limits<std::int64_t>::min(), 1, 1, 0, 0, 0},
         "-9223372036854775808/01/01 00:00:00 "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatLogHeader(c.time), c.expected);
    }
}

}  // namespace
}  // namespace launcher
