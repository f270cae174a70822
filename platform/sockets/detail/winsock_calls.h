// What every call of the socket library checks first, shared by its files.
#pragma once

#include "platform/sockets/detail/socket_table.h"

namespace platform::sockets {

// Whether WSAStartup has succeeded more often than WSACleanup has been called.
bool Started();
// Records a failure as the last error; answers SOCKET_ERROR for the caller to answer.
int Fail(int code);
// The socket under a handle, once the library has started; null (the last error set) when
// the library has not started or there is no such socket.
Socket* Usable(unsigned int handle);

}  // namespace platform::sockets
