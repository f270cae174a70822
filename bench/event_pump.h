// Running the event loop for the benchmarks, without Qt's names in the files that hold the
// program's.
#pragma once

#include <functional>

class QWidget;

namespace bench {

// Waits in the event loop (asleep while nothing comes) until the condition holds; false when
// it did not hold within the time. No timer of the loop's own watches the time: a thread of
// the benchmark's wakes the loop once the time is up, so that a wait costs the loop nothing
// that a probe without the loop would not also pay.
bool PumpUntil(const std::function<bool()>& done, int maxMilliseconds = 5000);
// Handles what is waiting now, among it the repaints that changes asked for.
void FlushEvents();
// Runs the event loop for this long.
void RunFor(int milliseconds);
// Calls the function once, this long from now, from whatever loop runs then.
void After(int milliseconds, std::function<void()> function);
// Calls the function once, right after the first window has been painted whole.
void OnFirstFrame(std::function<void()> function);
// Clicks a button as a person does: the press gives it the focus (as its focus policy says),
// the release presses it.
void Click(QWidget* widget);

}  // namespace bench
