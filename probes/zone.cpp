// Time zones typed as "PST8PDT" (standard name, hours west, optional daylight name), the
// Gregorian calendar, the date text and the clock setting. Only the typed zone counts;
// the machine's own zone and the C library's zone rules play no part.
#include "probes/zone.h"

#include "platform/system/clock.h"
#include "platform/windows/strings.h"
#include "probes/characters.h"
#include "probes/dialog_state.h"
#include "probes/services.h"
#include "probes/time_units.h"

ZoneSetting zoneSetting;

namespace {

constexpr std::int64_t SECONDS_PER_DAY = 86400;
constexpr int EPOCH_YEAR = 1970;
constexpr int EPOCH_WEEKDAY = 4;  // 1 January 1970 was a Thursday
constexpr int APRIL = 4;
constexpr int OCTOBER = 10;
constexpr int DAYLIGHT_START_HOUR = 2;
constexpr int LAST_YEAR_OF_LATE_START = 1986;  // up to here daylight time began late in April

const int monthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const char* const weekdayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const monthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The Gregorian rule, for every year a zone's offset can move a reply to (1900 to 2172):
// 1900 and 2100 have no 29 February, 2000 has one.
bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}
int DaysInYear(int year) {
    return IsLeapYear(year) ? 366 : 365;
}
int DaysInMonth(int year, int month) {
    return month == 2 && IsLeapYear(year) ? 29 : monthLengths[month - 1];
}

std::int64_t FloorDivide(std::int64_t value, std::int64_t divisor) {
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

// Leap years from year 1 up to the year before this one.
std::int64_t LeapYearsBefore(int year) {
    const std::int64_t last = year - 1;
    return FloorDivide(last, 4) - FloorDivide(last, 100) + FloorDivide(last, 400);
}

// Days from 1 January 1970 to 1 January of year; negative before 1970.
std::int64_t DaysBeforeYear(int year) {
    return 365 * std::int64_t{year - EPOCH_YEAR} + LeapYearsBefore(year) -
           LeapYearsBefore(EPOCH_YEAR);
}

int Weekday(std::int64_t daysSinceEpoch) {
    return static_cast<int>(EPOCH_WEEKDAY + daysSinceEpoch -
                            7 * FloorDivide(EPOCH_WEEKDAY + daysSinceEpoch, 7));
}

// The month (1 to 12) and its day (1 to 31) of a day of the year.
void MonthOfDay(int year, int dayOfYear, int* month, int* dayOfMonth) {
    int day = dayOfYear;
    int m = 1;
    while (day >= DaysInMonth(year, m)) {
        day -= DaysInMonth(year, m);
        ++m;
    }
    *month = m;
    *dayOfMonth = day + 1;
}

// The day of the year of the Sunday on or before the given day of the given month.
int SundayOnOrBefore(int year, int month, int dayOfMonth) {
    int dayOfYear = dayOfMonth - 1;
    for (int m = 1; m < month; ++m) dayOfYear += DaysInMonth(year, m);
    return dayOfYear - Weekday(DaysBeforeYear(year) + dayOfYear);
}

// Local seconds since 1970 broken down on the calendar.
LocalTime BreakDown(std::int64_t seconds) {
    LocalTime time{};
    std::int64_t days = FloorDivide(seconds, SECONDS_PER_DAY);
    const std::int64_t secondOfDay = seconds - days * SECONDS_PER_DAY;
    time.hour = static_cast<int>(secondOfDay / 3600);
    time.minute = static_cast<int>(secondOfDay / 60 % 60);
    time.second = static_cast<int>(secondOfDay % 60);
    time.weekday = Weekday(days);
    int year = EPOCH_YEAR;
    while (days < 0) {
        --year;
        days += DaysInYear(year);
    }
    while (days >= DaysInYear(year)) {
        days -= DaysInYear(year);
        ++year;
    }
    time.year = year;
    time.dayOfYear = static_cast<int>(days);
    MonthOfDay(year, time.dayOfYear, &time.month, &time.dayOfMonth);
    return time;
}

// The date text as it is written: what has been put so far, cut at the buffer's end with room
// kept for the terminator.
struct DateWriter {
    char* buffer;
    int room;  // characters that still fit
};

void Append(DateWriter& out, const char* text, int length) {
    if (length > out.room) length = out.room;
    for (int i = 0; i < length; ++i) *out.buffer++ = text[i];
    out.room -= length;
}

// A number as "%1.2d" writes it (its low 16 bits, signed, at least two digits) or, with
// minimumDigits 1, as "%d" does.
void AppendNumber(DateWriter& out, int value, int minimumDigits) {
    const auto number = static_cast<std::int16_t>(value);
    char digits[8];
    int start = sizeof digits;
    unsigned magnitude =
        number < 0 ? 0u - static_cast<unsigned>(number) : static_cast<unsigned>(number);
    do {
        digits[--start] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (static_cast<int>(sizeof digits) - start < minimumDigits) digits[--start] = '0';
    if (number < 0) digits[--start] = '-';
    Append(out, digits + start, static_cast<int>(sizeof digits) - start);
}

void AppendText(DateWriter& out, const char* text) {
    Append(out, text, lstrlen(text));
}

}  // namespace

ZoneSetting ParseZone(const char* text) {
    ZoneSetting zone{"EST", "EDT", 5 * SECONDS_PER_HOUR, true};
    if (text == nullptr || lstrlen(text) < 4) return zone;
    const bool signedHours = text[3] == '+' || text[3] == '-';
    if (!IsLetter(text[0]) || !IsLetter(text[1]) || !IsLetter(text[2]) ||
        !(signedHours || IsDigit(text[3])) || (signedHours && !IsDigit(text[4]))) {
        return zone;
    }

    for (int i = 0; i < 3; ++i) zone.standardName[i] = text[i];
    zone.standardName[3] = '\0';

    // Whole hours only, as a signed 32-bit number (wrapping as such arithmetic does).
    const char* c = text + 3;
    const bool west = *c != '-';
    if (signedHours) ++c;
    std::uint32_t hours = 0;
    while (IsDigit(*c)) hours = hours * 10 + static_cast<std::uint32_t>(*c++ - '0');
    const std::uint32_t seconds = hours * SECONDS_PER_HOUR;
    zone.offsetSeconds = static_cast<std::int32_t>(west ? seconds : 0u - seconds);

    // Only the first letter after the standard name is tried as the start of a daylight name.
    const char* letter = text + 3;
    while (*letter != '\0' && !IsLetter(*letter)) ++letter;
    if (*letter != '\0' && IsLetter(letter[1]) && IsLetter(letter[2])) {
        for (int i = 0; i < 3; ++i) zone.daylightName[i] = letter[i];
        zone.daylightName[3] = '\0';
        zone.hasDaylight = true;
    } else {
        zone.daylightName[0] = '\0';
        zone.hasDaylight = false;
    }
    return zone;
}

namespace {

bool IsDaylightTime(int year, int dayOfYear, int hour) {
    int month = 0;
    int dayOfMonth = 0;
    MonthOfDay(year, dayOfYear, &month, &dayOfMonth);
    if (month == APRIL) {
        const int startDay = year > LAST_YEAR_OF_LATE_START ? SundayOnOrBefore(year, APRIL, 7)
                                                            : SundayOnOrBefore(year, APRIL, 30);
        return dayOfYear > startDay || (dayOfYear == startDay && hour >= DAYLIGHT_START_HOUR);
    }
    if (month == OCTOBER) {
        const int endDay = SundayOnOrBefore(year, OCTOBER, 31);
        return dayOfYear < endDay || (dayOfYear == endDay && hour < DAYLIGHT_START_HOUR);
    }
    return month > APRIL && month < OCTOBER;
}

}  // namespace

LocalTime ToLocalTime(std::int64_t t) {
    const std::int64_t standardSeconds = t - zoneSetting.offsetSeconds;
    LocalTime time = BreakDown(standardSeconds);
    if (zoneSetting.hasDaylight && IsDaylightTime(time.year, time.dayOfYear, time.hour)) {
        time = BreakDown(standardSeconds + SECONDS_PER_HOUR);
        time.isDaylight = true;
    }
    return time;
}

// The clock keeps UTC here: setting it to t itself makes it read, as local time under the
// typed zone, the local time that ToLocalTime(t) gives.
int SetClock(std::int64_t t) {
    return SetComputerClock(t, mainDialog, WM_CLOCK_NOTIFY);
}

void FormatDate(const LocalTime& time, char* buffer, int size) {
    static const char format[] = "%a %b %d %H:%M:%S %Y %Z";
    if (size <= 0) return;
    DateWriter out{buffer, size - 1};
    for (const char* c = format; *c != '\0'; ++c) {
        if (*c != '%' || c[1] == '\0') {
            Append(out, c, 1);
            continue;
        }
        switch (*++c) {
            case 'a':
                AppendText(out, weekdayNames[time.weekday]);
                break;
            case 'b':
                AppendText(out, monthNames[time.month - 1]);
                break;
            case 'd':
                AppendNumber(out, time.dayOfMonth, 2);
                break;
            case 'H':
                AppendNumber(out, time.hour, 2);
                break;
            case 'M':
                AppendNumber(out, time.minute, 2);
                break;
            case 'S':
                AppendNumber(out, time.second, 2);
                break;
            case 'Y':
                AppendNumber(out, time.year, 1);
                break;
            case 'Z':
                AppendText(out,
                           time.isDaylight ? zoneSetting.daylightName : zoneSetting.standardName);
                break;
            default:
                Append(out, c - 1, 2);
        }
    }
    *out.buffer = '\0';
}
