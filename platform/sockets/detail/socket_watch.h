// Readiness of the library's descriptors, watched by one epoll set that the event loop sees as
// a single descriptor: arming or ending a watch costs no work of the loop's own, and the loop
// wakes once for each event. A watch fires once; it is armed again for the next event.
#pragma once

#include <functional>

namespace platform::watch {

enum Direction : unsigned { READ = 1, WRITE = 2 };

// The set is made when the library starts and closed when it is cleaned up for the last time,
// so that no descriptor of the library outlives it.
void Open();
void Close();

// Calls `ready` once, from the event loop, when the descriptor has data, its end of data or an
// error (READ), or can be written or has failed (WRITE). Replaces a watch of that direction.
void Arm(int fd, Direction direction, std::function<void()> ready);
// Ends a watch that has not fired; harmless when there is none.
void Disarm(int fd, Direction direction);
// Ends every watch of a descriptor that is about to be closed.
void Forget(int fd);

}  // namespace platform::watch
