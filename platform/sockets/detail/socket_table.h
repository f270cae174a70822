// The socket library's sockets: small handles of our own, each over one descriptor. Handles
// are handed out in rising order and not used again soon, so a notice about a socket that is
// gone can never be taken for one about a socket made after it.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/windows/win_types.h"

namespace platform::sockets {

// Live sockets at most; also what start-up reports as the library's limit.
inline constexpr int MAX_SOCKETS = 1024;

struct Socket {
    Socket();
    ~Socket();

    unsigned int handle = 0;
    int fd = -1;
    bool isIPv6 = false;  // the family it was made for, which its connect must take
    // The mode the program set; the descriptor itself never blocks, and the library waits in
    // its blocking hook for a socket in blocking mode.
    bool nonBlocking = false;
    bool sendsShutDown = false;
    bool receivesShutDown = false;
    // A receive answered 0: the peer has sent all it will, and every later receive answers 0
    // without asking the system again.
    bool endOfDataSeen = false;
    // Connected with room to write, as far as the library knows: the connect has just been
    // made or a write event told, and no send has found the socket full since.
    bool writable = false;
    // An error that a look at the socket took from the system, for the next receive.
    int pendingError = 0;

    // The notification asked for last; selection 0 is none.
    std::uint64_t selection = 0;
    HWND window = 0;
    UINT message = 0;
    long events = 0;
    bool closeReported = false;
};

// Takes a descriptor into the table; null when the table is full.
Socket* Add(int fd);
// The socket under a handle, or null when there is none (any more).
Socket* Find(unsigned int handle);
// Drops a socket from the table, ending its notification; answers its descriptor, or -1.
int Remove(unsigned int handle);

}  // namespace platform::sockets
