// Seams for tests: what a test drives or watches in place of a person, a server or the
// machine. Nothing here is used by the program itself.
#pragma once

#include <cstdint>
#include <functional>

namespace platform::testing {

// How many bells have rung.
int BeepCount();

// The clock seam: the recorder is given each instant that SetComputerClock would set and
// answers what SetComputerClock answers (0, or an error number).
void SetClockRecorder(std::function<int(std::int64_t)> recorder);
// Stands in for the system's own clock setting (clock_settime) only: answers 0 or an error
// number, so that the time service's way is tried as it would be for EPERM.
void SetDirectClock(std::function<int(std::int64_t)> clock);
// How long the time service may take to answer, in milliseconds; 0 restores the usual 25 s.
void SetTimeServiceTimeout(int milliseconds);

}  // namespace platform::testing
