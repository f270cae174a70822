// The observer a test installed, for the socket library's files to tell.
#pragma once

#include "platform/sockets/seams.h"

namespace platform::sockets {

// The installed observer, or null.
testing::SocketObserver* ObserverInUse();

}  // namespace platform::sockets
