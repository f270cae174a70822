// Seams for tests: what a test puts in place of the machine's clock and its time service, and
// what it hears the bell by. The library keeps nothing for a test itself.
#pragma once

#include <cstdint>
#include <functional>

namespace platform::testing {

// The clock seam: the recorder is given each instant that SetComputerClock would set and
// answers what SetComputerClock answers (0, or an error number).
void SetClockRecorder(std::function<int(std::int64_t)> recorder);
// Stands in for the system's own clock setting (clock_settime) only: answers 0 or an error
// number, so that the time service's way is tried as it would be for EPERM.
void SetDirectClock(std::function<int(std::int64_t)> clock);
// How long the program waits for the time service's answer before it posts
// TIME_SERVICE_SLOW, in milliseconds; 0 restores the usual 2 minutes.
void SetTimeServiceWait(int milliseconds);

// Told when the bell rings (null: nobody, as in the program).
class BellObserver {
   public:
    virtual void Rung() = 0;

   protected:
    ~BellObserver() = default;
};
void SetBellObserver(BellObserver* observer);

}  // namespace platform::testing
