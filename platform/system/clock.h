// The computer's clock. Setting it is a seam: tests install a recorder in its place, so that
// no test ever sets a real clock.
#pragma once

#include <cstdint>

#include "platform/windows/win_types.h"

// What SetComputerClock answers and posts, besides 0 and the system's error numbers.
// The desktop's time service refused the setting; ClockErrorText then gives its own words.
inline constexpr int TIME_SERVICE_REFUSED = -1;
// The desktop's time service has been asked; its answer comes later as a message.
inline constexpr int CLOCK_ASKED = -2;
// There is no system bus, or no time service on it, and the process may not set the clock.
inline constexpr int TIME_SERVICE_ABSENT = -3;
// The service refused because a network time service keeps the clock: a refusal that asked
// nobody, and may be asked again. ClockErrorText gives the service's words.
inline constexpr int TIME_SERVICE_SYNCING = -4;
// The service answered with something other than SetTime's empty reply: whether the clock was
// set is not known.
inline constexpr int TIME_SERVICE_UNCLEAR = -5;
// Posted, not an answer: the service has not answered within the program's wait. The call
// goes on, and its answer still follows.
inline constexpr int TIME_SERVICE_SLOW = -6;

// Sets the computer's clock to the instant given in seconds since 1 January 1970 00:00:00 UTC.
// Where the process has the right it sets it directly and answers 0 or the system's error
// number. Without the right it asks the desktop's time service, which may ask the user, and
// answers CLOCK_ASKED at once: the answer is then posted to window as message, with lParam 0
// when the clock was set, else why not (TIME_SERVICE_ABSENT, _REFUSED, _SYNCING, _UNCLEAR);
// TIME_SERVICE_SLOW is posted before it when no answer has come in two minutes. With no
// system bus at all it answers TIME_SERVICE_ABSENT at once.
int SetComputerClock(std::int64_t utcSeconds, HWND window, UINT message);
// Sets the computer's clock through the system only, asking no time service: answers 0 or the
// system's error number (EPERM for a process without the right). The clock seam's recorder,
// where one is installed, answers in its place, as it does for SetComputerClock.
int SetClockDirectly(std::int64_t utcSeconds);
// The words for an answer of SetComputerClock, e.g. "Operation not permitted", or the time
// service's "Automatic time synchronization is enabled". For TIME_SERVICE_REFUSED and
// TIME_SERVICE_SYNCING they are those of the answer being handled.
const char* ClockErrorText(int error);
