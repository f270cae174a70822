// Readiness of the library's descriptors, watched by the event loop in the wait it makes anyway:
// arming or ending a watch costs no system call. A watch fires once; it is armed again for the
// next event.
#pragma once

#include <functional>

namespace platform::watch {

enum Direction : unsigned { READ = 1, WRITE = 2 };

// Ends every watch, when the library is cleaned up for the last time.
void Close();

// Calls `ready` once, from the event loop, when the descriptor has data, its end of data or an
// error (READ), or can be written or has failed (WRITE). Replaces a watch of that direction.
void Arm(int fd, Direction direction, std::function<void()> ready);
// Ends a watch that has not fired; harmless when there is none.
void Disarm(int fd, Direction direction);
// Ends every watch of a descriptor that is about to be closed.
void Forget(int fd);

}  // namespace platform::watch
