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
LocalTime ToLocalTime(std::int32_t t);
// Sets the clock to calendar time t; answers 0, or the system's error number.
int SetClock(std::int32_t t);
// Formats "%a %b %d %H:%M:%S %Y %Z" of a local time into buffer (at least 29 bytes).
void FormatDate(const LocalTime& time, char* buffer, int size);
