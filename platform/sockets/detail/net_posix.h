// The socket library's reach into the operating system: TCP over IPv4 on file descriptors.
// Declared with plain types only, so that the library's own files can use it beside the
// program's socket header, which shares its names with the C library's.
#pragma once

#include <cstdint>

namespace platform::net {

// Each call answers its result (0 or more), or minus the system's error number.

// A new IPv4 stream socket, closed on exec, that never blocks.
int OpenStreamSocket();
int CloseDescriptor(int fd);
// Starts a connection to an address and port, both in network byte order; the answer is
// usually -EINPROGRESS.
int StartConnect(int fd, std::uint32_t address, std::uint16_t port);
// The outcome of a connection started to this address and port, once the descriptor has
// been reported writable: 0 when it stands, -EALREADY while it is still being made, else
// minus its error.
int ConnectOutcome(int fd, std::uint32_t address, std::uint16_t port);
// Flags are those of the socket library: 1 out-of-band, 2 peek, 4 do not route.
long Send(int fd, const char* buffer, long length, int flags);
long Receive(int fd, char* buffer, long length, int flags);
// how: 0 receives, 1 sends, 2 both.
int Shutdown(int fd, int how);
// What a receive would find now, without taking data: 1 data, 0 the end of data, -EAGAIN
// nothing yet, or minus the connection's error, which the look takes from the system (the
// caller keeps it for the receive that is to report it).
int Peek(int fd);
// The dotted forms of an IPv4 address that the C library accepts; false for anything else.
bool ParseDottedAddress(const char* text, std::uint32_t* address);

}  // namespace platform::net
