// Notification of a socket's events by posted window messages, with the re-enabling rules of
// Windows Sockets 1.1: a write event once the socket can be written and again only after a
// send would have blocked; a read event when data or the end of data are there, and again only
// after a receive.
#pragma once

#include "platform/sockets/detail/socket_table.h"

namespace platform::sockets {

// Replaces the socket's notification; events 0 ends it.
void Select(Socket& socket, HWND window, UINT message, long events);
// A receive was made: the read event may come again.
void ReceiveMade(Socket& socket);
// A send would have blocked: the write event comes again once the socket can be written.
void SendWouldBlock(Socket& socket);

}  // namespace platform::sockets
