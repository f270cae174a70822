// What tests drive the window system with: its event loop, run the way a person's clicks and
// the network's events would run it. A test-only library; the program links none of it.
#pragma once

#include <functional>

namespace platform::testing {

// Runs the event loop until no posted message or event is left waiting, or for at most
// the given time when events keep coming (timers, sockets).
void ProcessMessages(int maxMilliseconds = 2000);
// Runs the event loop until the condition holds or the time is up; answers the condition.
bool ProcessMessagesUntil(const std::function<bool()>& condition, int maxMilliseconds = 5000);

}  // namespace platform::testing
