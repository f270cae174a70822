// The computer's clock. Setting it is a seam: tests install a recorder in its place, so that
// no test ever sets a real clock.
#pragma once

#include <cstdint>

// Sets the computer's clock to the instant given in seconds since 1 January 1970 00:00:00 UTC.
// Answers 0, or the system's error number when the clock was not set.
int SetComputerClock(std::int64_t utcSeconds);
// The system's words for an error number of SetComputerClock, e.g. "Operation not permitted".
const char* ClockErrorText(int error);
