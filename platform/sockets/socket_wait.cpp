// The socket library's waits: the blocking hook's wait, ended by a watch of the descriptor.
#include "platform/sockets/detail/socket_wait.h"

namespace platform::sockets {

void FinishWhenReady(blocking::BlockingWait& wait, int fd, watch::Direction direction) {
    watch::Arm(fd, direction, [&wait] { wait.finish(); });
    wait.whenEnded([fd, direction] { watch::Disarm(fd, direction); });
}

}  // namespace platform::sockets
