// A blocking call of the socket library waiting for its descriptor in the blocking hook.
#pragma once

#include "platform/sockets/detail/socket_watch.h"
#include "platform/windows/blocking_wait.h"

namespace platform::sockets {

// Ends the wait as done as soon as the descriptor is ready in that direction (data or the end
// of data for READ, room or a finished connect for WRITE); the watch ends with the wait.
void FinishWhenReady(blocking::BlockingWait& wait, int fd, watch::Direction direction);

}  // namespace platform::sockets
