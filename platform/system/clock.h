// The computer's clock. Setting it is a seam: tests install a recorder in its place, so that
// no test ever sets a real clock.
#pragma once

#include <cstdint>

// What SetComputerClock answers when the desktop's time service refused the setting (or gave
// no answer in time); ClockErrorText then gives the service's own words.
inline constexpr int TIME_SERVICE_REFUSED = -1;

// Sets the computer's clock to the instant given in seconds since 1 January 1970 00:00:00 UTC:
// directly where the process has the right, else through the desktop's time service, which may
// ask the user. Answers 0, or why the clock was not set: the system's error number (EPERM when
// neither way could be tried) or TIME_SERVICE_REFUSED.
int SetComputerClock(std::int64_t utcSeconds);
// The words for an answer of SetComputerClock, e.g. "Operation not permitted", or the time
// service's "Automatic time synchronization is enabled".
const char* ClockErrorText(int error);
