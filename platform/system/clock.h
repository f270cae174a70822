// The computer's clock. Setting it is a seam: tests install a recorder in its place, so that
// no test ever sets a real clock.
#pragma once

#include <cstdint>

#include "platform/windows/win_types.h"

// What SetComputerClock answers, besides 0 and the system's error numbers.
// The desktop's time service refused the setting (or gave no answer in time); ClockErrorText
// then gives its own words.
inline constexpr int TIME_SERVICE_REFUSED = -1;
// The desktop's time service has been asked; its answer comes later as a message.
inline constexpr int CLOCK_ASKED = -2;

// Sets the computer's clock to the instant given in seconds since 1 January 1970 00:00:00 UTC.
// Where the process has the right it sets it directly and answers 0 or the system's error
// number. Without the right it asks the desktop's time service, which may ask the user, and
// answers CLOCK_ASKED at once: the answer is then posted to window as message, with lParam 0
// when the clock was set, else why not (EPERM when there was no service to ask, or
// TIME_SERVICE_REFUSED). With no system bus at all it answers EPERM at once.
int SetComputerClock(std::int64_t utcSeconds, HWND window, UINT message);
// The words for an answer of SetComputerClock, e.g. "Operation not permitted", or the time
// service's "Automatic time synchronization is enabled". For TIME_SERVICE_REFUSED they are
// those of the answer being handled.
const char* ClockErrorText(int error);
