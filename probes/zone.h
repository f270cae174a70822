// Time zones typed as "PST8PDT", the calendar from 1970, the date text and the clock setting.
#pragma once

#include <cstdint>

struct ZoneSetting {
    char standardName[4];
    char daylightName[4];        // empty when the zone has no daylight time
    std::int32_t offsetSeconds;  // seconds west of UTC
    bool hasDaylight;
};

struct LocalTime {
    int year;
    int month;       // 1 to 12
    int dayOfMonth;  // 1 to 31
    int hour, minute, second;
    int weekday;    // 0 Sunday to 6 Saturday
    int dayOfYear;  // 0 for 1 January
    bool isDaylight;
};

extern ZoneSetting zoneSetting;  // the zone in force

ZoneSetting ParseZone(const char* text);
// Calendar time t, in seconds since 1 January 1970 00:00:00 UTC, as local time in the zone in
// force.
LocalTime ToLocalTime(std::int64_t t);
// Sets the clock to calendar time t. Answers 0, the system's error number,
// TIME_SERVICE_ABSENT, or CLOCK_ASKED when the desktop's time service was asked: its answer
// then comes to the main dialog as WM_CLOCK_NOTIFY.
int SetClock(std::int64_t t);
// Formats "%a %b %d %H:%M:%S %Y %Z" of a local time into buffer (at least 29 bytes).
void FormatDate(const LocalTime& time, char* buffer, int size);
