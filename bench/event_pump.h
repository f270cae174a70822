// Running the event loop for the benchmarks, without Qt's names in the files that hold the
// program's.
#pragma once

#include <functional>

namespace bench {

// Waits in the event loop (asleep while nothing comes) until the condition holds; false when
// the time ran out first.
bool PumpUntil(const std::function<bool()>& done, int maxMilliseconds = 5000);
// Handles what is waiting now, among it the repaints that changes asked for.
void FlushEvents();
// Runs the event loop for this long.
void RunFor(int milliseconds);
// Calls the function once, this long from now, from whatever loop runs then.
void After(int milliseconds, std::function<void()> function);
// Calls the function once, right after the first window has been painted whole.
void OnFirstFrame(std::function<void()> function);

}  // namespace bench
