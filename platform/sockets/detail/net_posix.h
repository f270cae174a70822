// The socket library's reach into the operating system: TCP over IPv4 and IPv6 on file
// descriptors.
// Declared with plain types only, so that the library's own files can use it beside the
// program's socket header, which shares its names with the C library's.
#pragma once

#include <cstdint>

namespace platform::net {

// Each call answers its result (0 or more), or minus the system's error number.

// The far end of a connection.
struct Peer {
    bool isIPv6 = false;
    std::uint8_t address[16] = {};  // network byte order; an IPv4 address in the first 4
    std::uint16_t port = 0;         // network byte order
    std::uint32_t flowInfo = 0;     // IPv6 only, as the caller gave them
    std::uint32_t scopeId = 0;
};

// A new stream socket of either family, closed on exec, that never blocks. An IPv6 socket
// also reaches IPv4 hosts by their mapped addresses (::ffff:192.0.2.1).
int OpenStreamSocket(bool isIPv6);
int CloseDescriptor(int fd);
// Starts a connection to the peer; the answer is usually -EINPROGRESS.
int StartConnect(int fd, const Peer& peer);
// The outcome of a connection started to this peer, once the descriptor has been reported
// writable: 0 when it stands, -EALREADY while it is still being made, else minus its error.
int ConnectOutcome(int fd, const Peer& peer);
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
