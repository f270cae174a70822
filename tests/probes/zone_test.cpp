// Zones typed as "PST8PDT", the calendar, the date text and the clock setting, from the typed
// zone alone.
#include "probes/zone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "platform/system/seams.h"

namespace {

// A row pairs one typed zone with the whole setting ParseZone must make of it. The offset counts
// seconds west of UTC, so PST8 gives 8 * 3600 = 28800 and JST-9 gives -32400.
struct ZoneCase {
    const char* name;
    const char* text;  // null: no TZ at all
    const char* standardName;
    const char* daylightName;
    std::int32_t offsetSeconds;
    bool hasDaylight;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ZoneCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const ZoneCase& row, std::ostream* out) {
    *out << row.name;
}

class ParseZoneRows : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(ParseZoneRows, GivesNamesOffsetAndDaylightRule) {
    const ZoneCase& row = GetParam();
    const ZoneSetting zone = ParseZone(row.text);
    EXPECT_STREQ(zone.standardName, row.standardName);
    EXPECT_STREQ(zone.daylightName, row.daylightName);
    EXPECT_EQ(zone.offsetSeconds, row.offsetSeconds);
    EXPECT_EQ(zone.hasDaylight, row.hasDaylight);
}

// Text without three letters followed directly by an optional sign and a digit falls back as a
// whole to EST5EDT, so "ABC+X" loses its ABC too. Once the hours are read, a poor tail costs only
// the daylight part: "ABC8D" keeps ABC and 28800. Minutes are passed over, so "EST5:30EDT" stays
// at 5 * 3600 = 18000, and a daylight name is cut to three letters.
INSTANTIATE_TEST_SUITE_P(
    Rows, ParseZoneRows,
    ::testing::Values(
        ZoneCase{"DefaultSettingSameNameTwice", "PST8PST", "PST", "PST", 28800, true},
        ZoneCase{"PacificWithDaylight", "PST8PDT", "PST", "PDT", 28800, true},
        ZoneCase{"EastOfUtcNoDaylight", "JST-9", "JST", "", -32400, false},
        ZoneCase{"ZeroOffset", "GMT0", "GMT", "", 0, false},
        ZoneCase{"DaylightNameIsThreeLetters", "CET-1CEST", "CET", "CES", -3600, true},
        ZoneCase{"LoneLetterIsNoDaylightName", "ABC8D", "ABC", "", 28800, false},
        ZoneCase{"CaseKeptAsTyped", "pst8pdt", "pst", "pdt", 28800, true},
        ZoneCase{"MinutesPassedOver", "EST5:30EDT", "EST", "EDT", 18000, true},
        ZoneCase{"PlusSignIsWest", "EST+5EDT", "EST", "EDT", 18000, true},
        ZoneCase{"FirstLetterOnlyIsTried", "EST5E1TEDT", "EST", "", 18000, false},
        ZoneCase{"NumberAfterDaylightNameIgnored", "CET-1CEST-2", "CET", "CES", -3600, true},
        ZoneCase{"NoTzAtAll", nullptr, "EST", "EDT", 18000, true},
        ZoneCase{"EmptyText", "", "EST", "EDT", 18000, true},
        ZoneCase{"NameAlone", "EST", "EST", "EDT", 18000, true},
        ZoneCase{"BlankBeforeHours", "EST 5", "EST", "EDT", 18000, true},
        ZoneCase{"HoursFirst", "5EST", "EST", "EDT", 18000, true},
        ZoneCase{"SignWithoutDigit", "ABC+X", "EST", "EDT", 18000, true},
        ZoneCase{"DigitInName", "AB1D5", "EST", "EDT", 18000, true},
        ZoneCase{"NonAsciiLetterInName", "\xC9ST5EDT", "EST", "EDT", 18000, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct InstantCase {
    const char* name;
    const char* zone;
    std::int32_t t;  // seconds since 1970, UTC
    const char* dateText;
};

void PrintTo(const InstantCase& row, std::ostream* out) {
    *out << row.name;
}

class DateRows : public ::testing::TestWithParam<InstantCase> {
   protected:
    // The instants SetClock passes on land in clockSettings, and the 0 returned here is the answer
    // the test expects back from SetClock. The lambda captures this, so it must not be called once
    // the fixture is gone.
    void SetUp() override {
        platform::testing::SetClockRecorder([this](std::int64_t instant) {
            clockSettings.push_back(instant);
            return 0;
        });
    }
    std::vector<std::int64_t> clockSettings;
};

// ToLocalTime takes no zone argument and depends on the global zoneSetting, so the zone must be
// parsed into it before the conversion. SetClock gets the same instant unconverted: the zone
// shapes the text and must not shift the clock.
TEST_P(DateRows, GiveTheLocalDateAndSetTheClockToTheInstant) {
    const InstantCase& row = GetParam();
    zoneSetting = ParseZone(row.zone);
    // The full form "Www Mmm dd hh:mm:ss yyyy ZZZ" has 28 characters, so 29 is the smallest buffer
    // that holds it with its null.
    char dateText[29];
    FormatDate(ToLocalTime(row.t), dateText, sizeof dateText);
    EXPECT_STREQ(dateText, row.dateText);
    EXPECT_EQ(SetClock(row.t), 0);
    EXPECT_EQ(clockSettings, std::vector<std::int64_t>{row.t});
}

// The change rows stand one second apart. 828860400 is 02:00 in EST and is shown as 03:00 EDT;
// 846399600 is 02:00 EST, while the second before it is 02:59:59 EDT. With PST8PST the July hour
// is still added, though both names read PST. GMT-585429 adds 2107544400 seconds to 1999998000 and
// gives 4107542400, so local seconds do not fit in 32 signed bits. 596523 is the largest hour
// count whose own seconds, 2147482800, still do.
INSTANTIATE_TEST_SUITE_P(
    Rows, DateRows,
    ::testing::Values(
        InstantCase{"PstTwiceInJulyAddsTheHour", "PST8PST", 836222400,
                    "Mon Jul 01 05:00:00 1996 PST"},
        InstantCase{"PstTwiceInJanuary", "PST8PST", 821707200, "Mon Jan 15 04:00:00 1996 PST"},
        InstantCase{"PacificJanuary", "PST8PDT", 821707200, "Mon Jan 15 04:00:00 1996 PST"},
        InstantCase{"PacificJuly", "PST8PDT", 836222400, "Mon Jul 01 05:00:00 1996 PDT"},
        InstantCase{"JapanNoDaylight", "JST-9", 836222400, "Mon Jul 01 21:00:00 1996 JST"},
        InstantCase{"Greenwich", "GMT0", 836222400, "Mon Jul 01 12:00:00 1996 GMT"},
        InstantCase{"DefaultsWhenEmpty", "", 836222400, "Mon Jul 01 08:00:00 1996 EDT"},
        InstantCase{"DefaultsForHoursFirst", "5EST", 836222400, "Mon Jul 01 08:00:00 1996 EDT"},
        InstantCase{"LowerCaseNames", "pst8pdt", 836222400, "Mon Jul 01 05:00:00 1996 pdt"},
        InstantCase{"CentralEuropeSummer", "CET-1CEST", 836222400, "Mon Jul 01 14:00:00 1996 CES"},
        InstantCase{"LastSecondBeforeSpringChange", "EST5EDT", 828860399,
                    "Sun Apr 07 01:59:59 1996 EST"},
        InstantCase{"SpringChangeSkipsAnHour", "EST5EDT", 828860400,
                    "Sun Apr 07 03:00:00 1996 EDT"},
        InstantCase{"LastSecondBeforeAutumnChange", "EST5EDT", 846399599,
                    "Sun Oct 27 02:59:59 1996 EDT"},
        InstantCase{"AutumnChangeRepeatsAnHour", "EST5EDT", 846399600,
                    "Sun Oct 27 02:00:00 1996 EST"},
        InstantCase{"In1986NotYetOnFirstSunday", "EST5EDT", 513172800,
                    "Sun Apr 06 07:00:00 1986 EST"},
        InstantCase{"In1986LastSundayBeforeTwo", "EST5EDT", 514969199,
                    "Sun Apr 27 01:59:59 1986 EST"},
        InstantCase{"In1986StartsOnLastSunday", "EST5EDT", 514969200,
                    "Sun Apr 27 03:00:00 1986 EDT"},
        InstantCase{"In1987StartsOnFirstSunday", "EST5EDT", 544604400,
                    "Sun Apr 05 03:00:00 1987 EDT"},
        InstantCase{"LeapDay1996", "EST5EDT", 825595200, "Thu Feb 29 07:00:00 1996 EST"},
        InstantCase{"LeapDay2000", "EST5EDT", 951825600, "Tue Feb 29 07:00:00 2000 EST"},
        InstantCase{"SummerBefore1970", "EST5EDT", -615211200, "Tue Jul 04 08:00:00 1950 EDT"},
        InstantCase{"LastSecondOf1969", "GMT0", -1, "Wed Dec 31 23:59:59 1969 GMT"},
        InstantCase{"EarliestInstant", "GMT0", INT_MIN, "Fri Dec 13 20:45:52 1901 GMT"},
        InstantCase{"EarliestInstantWestOfUtc", "EST5EDT", INT_MIN, "Fri Dec 13 15:45:52 1901 EST"},
        InstantCase{"FirstSecondAfterWrap", "GMT0", 2085978497, "Thu Feb 07 06:28:17 2036 GMT"},
        InstantCase{"LatestInstant", "GMT0", INT_MAX, "Tue Jan 19 03:14:07 2038 GMT"},
        InstantCase{"LatestInstantEastOfUtc", "JST-9", INT_MAX, "Tue Jan 19 12:14:07 2038 JST"},
        // A zone offset of many years moves the date past 2099 or before 1901, where the
        // every-fourth-year rule no longer holds: 1900 and 2100 have no 29 February.
        InstantCase{"Year2100HasNoLeapDay", "GMT-585429", 1999998000,
                    "Mon Mar 01 00:00:00 2100 GMT"},
        InstantCase{"LastSecondOfFebruary2100", "GMT-585429", 1999997999,
                    "Sun Feb 28 23:59:59 2100 GMT"},
        InstantCase{"Year1900HasNoLeapDay", "GMT15669", -2147482800,
                    "Thu Mar 01 00:00:00 1900 GMT"},
        InstantCase{"LastSecondOfFebruary1900", "GMT15669", -2147482801,
                    "Wed Feb 28 23:59:59 1900 GMT"},
        InstantCase{"LatestReachableDate", "GMT-596523", INT_MAX, "Sun Feb 07 06:14:07 2106 GMT"},
        InstantCase{"EarliestReachableDate", "GMT596523", INT_MIN, "Sun Nov 24 17:45:52 1833 GMT"}),
    [](const auto& info) { return std::string(info.param.name); });

// The rows above are answered with 0, so a SetClock that ignored the system's answer could pass
// them; an answer of 1 tells the two apart.
TEST(SetClock, AnswersWhatTheSystemAnswered) {
    platform::testing::SetClockRecorder([](std::int64_t) { return 1; });
    EXPECT_EQ(SetClock(836222400), 1);
}

// The size passed is 8 while the array has 12 bytes, so a write just past the limit lands in the
// test's own memory and shows as a changed '#'. Seven characters and the null fill indexes 0 to 7,
// which makes index 8 the first that must stay untouched.
TEST(FormatDate, NeverWritesPastASmallBuffer) {
    zoneSetting = ParseZone("GMT0");
    char buffer[12];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    FormatDate(ToLocalTime(836222400), buffer, 8);
    EXPECT_STREQ(buffer, "Mon Jul");
    EXPECT_EQ(buffer[8], '#');
}

}  // namespace
