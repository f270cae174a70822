// Seams for tests: what a test drives or watches in place of a person, a server or the
// machine. Nothing here is used by the program itself.
#pragma once

#include <functional>

namespace platform::testing {

// Runs the event loop until no posted message or event is left waiting, or for at most
// the given time when events keep coming (timers, sockets).
void ProcessMessages(int maxMilliseconds = 2000);
// Runs the event loop until the condition holds or the time is up; answers the condition.
bool ProcessMessagesUntil(const std::function<bool()>& condition, int maxMilliseconds = 5000);

}  // namespace platform::testing
