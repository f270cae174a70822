// Time zones typed as "PST8PDT", the calendar from 1901 to 2038, the date text and the clock.
#include "probes/zone.h"

ZoneSetting zoneSetting;

ZoneSetting ParseZone(const char*) {
    return {};
}
bool IsDaylightTime(int, int, int) {
    return false;
}
LocalTime ToLocalTime(std::int32_t) {
    return {};
}
int SetClock(std::int32_t) {
    return 0;
}
void FormatDate(const LocalTime&, char* buffer, int size) {
    if (size > 0) buffer[0] = '\0';
}
