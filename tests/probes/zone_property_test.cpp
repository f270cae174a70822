// Whatever a person types as the zone and whatever a server sends as the time, the date text
// keeps its form: the calendar never runs off its tables and the text never outgrows its
// buffer. Random zones and instants from a fixed seed, so a failure can be repeated.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "probes/zone.h"

namespace {

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The Gregorian rule: a zone's offset can move a date past 2099 or before 1901.
bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// A zone text the way a person might mistype one: letters, digits, signs, colons, blanks and
// other bytes, mostly in the shape of a real zone.
std::string RandomZone(std::mt19937& random) {
    static const char alphabet[] = "ESTPDCJMGabcxyz0123456789+-: \t\x7f\xc3\xa9";
    std::uniform_int_distribution<int> length(0, 45);
    std::uniform_int_distribution<int> pick(0, sizeof alphabet - 2);
    std::string zone;
    const int n = length(random);
    for (int i = 0; i < n; ++i) zone += alphabet[pick(random)];
    return zone;
}

TEST(DateTextForm, AnyZoneAndAnyInstantGiveAWholeDateText) {
    std::mt19937 random(1996);
    std::uniform_int_distribution<std::int64_t> instant(INT32_MIN, INT32_MAX);
    for (int round = 0; round < 20000; ++round) {
        const std::string zoneText = RandomZone(random);
        zoneSetting = ParseZone(zoneText.c_str());
        ASSERT_EQ(std::strlen(zoneSetting.standardName), 3u) << zoneText;
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(IsLetter(zoneSetting.standardName[i])) << zoneText;
        ASSERT_EQ(zoneSetting.hasDaylight, zoneSetting.daylightName[0] != '\0') << zoneText;
        ASSERT_EQ(zoneSetting.offsetSeconds % 3600, 0) << zoneText;

        const auto t = static_cast<std::int32_t>(instant(random));
        const LocalTime local = ToLocalTime(t);
        ASSERT_GE(local.month, 1) << zoneText << " " << t;
        ASSERT_LE(local.month, 12) << zoneText << " " << t;
        const int monthDays[] = {
            31, IsLeapYear(local.year) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        ASSERT_GE(local.dayOfMonth, 1) << zoneText << " " << t;
        ASSERT_LE(local.dayOfMonth, monthDays[local.month - 1]) << zoneText << " " << t;
        ASSERT_LT(local.hour, 24);
        ASSERT_LT(local.minute, 60);
        ASSERT_LT(local.second, 60);
        ASSERT_GE(local.weekday, 0);
        ASSERT_LE(local.weekday, 6);
        ASSERT_LE(local.dayOfYear, IsLeapYear(local.year) ? 365 : 364);

        // "Www Mmm dd hh:mm:ss yyyy ZZZ", with room to spare in the buffer.
        char text[40];
        std::memset(text, '#', sizeof text);
        FormatDate(local, text, 29);
        ASSERT_EQ(std::strlen(text), 28u) << text << " for " << zoneText << " " << t;
        ASSERT_EQ(text[29], '#') << "written past the buffer";
    }
}

// The daylight hour is the one after standard time: converting an instant one hour later under
// a zone with daylight time never steps back, except across the autumn change.
TEST(DateTextForm, DaylightTimeNeverSkipsOrRepeatsOutsideItsTwoChanges) {
    zoneSetting = ParseZone("EST5EDT");
    int forward = 0;
    int back = 0;
    // Every hour of 1996, a leap year with both changes.
    for (std::int32_t t = 820472400; t < 852094800; t += 3600) {
        const LocalTime now = ToLocalTime(t);
        const LocalTime next = ToLocalTime(t + 3600);
        const int step = ((next.dayOfYear - now.dayOfYear + 366) % 366) * 24 + next.hour - now.hour;
        if (step == 2)
            ++forward;
        else if (step == 0)
            ++back;
        else
            ASSERT_EQ(step, 1) << "at " << t;
    }
    EXPECT_EQ(forward, 1);
    EXPECT_EQ(back, 1);
}

}  // namespace
