// The threads host name lookups run on, kept for the next lookup instead of started for each.
#pragma once

#include <functional>

namespace platform::resolver {

// Runs work on a lookup thread that waits idle, or on a new one when none waits, so that a
// lookup that hangs never holds back the next. Then runs tell on the same thread, once the
// thread counts as idle again: a lookup started in answer to what tell sends finds it waiting.
// An idle thread ends after a while with nothing to do. Throws std::system_error when a
// needed thread cannot be started; neither function has run then.
void RunOnLookupThread(std::function<void()> work, std::function<void()> tell);

}  // namespace platform::resolver
