// Making, using and closing the library's TCP sockets of both families, and asking for their
// events.
#include <cerrno>

#include "platform/sockets/detail/net_posix.h"
#include "platform/sockets/detail/observer.h"
#include "platform/sockets/detail/socket_notify.h"
#include "platform/sockets/detail/socket_wait.h"
#include "platform/sockets/detail/winsock_calls.h"
#include "platform/sockets/detail/winsock_errors.h"
#include "platform/sockets/winsock.h"
#include "platform/windows/window_registry.h"

using platform::sockets::Fail;
using platform::sockets::Usable;

namespace {

constexpr int IPPROTO_TCP_NUMBER = 6;
constexpr long KNOWN_EVENTS = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE;
constexpr int SHUTDOWN_BOTH = 2;
constexpr int OUT_OF_BAND = 1;  // the receive flag

}  // namespace

SOCKET socket(int family, int type, int protocol) {
    if (!platform::sockets::Started()) return Fail(WSANOTINITIALISED), INVALID_SOCKET;
    if (family != AF_INET && family != AF_INET6) return Fail(WSAEAFNOSUPPORT), INVALID_SOCKET;
    if (type != SOCK_STREAM) return Fail(WSAESOCKTNOSUPPORT), INVALID_SOCKET;
    if (protocol != 0 && protocol != IPPROTO_TCP_NUMBER) {
        return Fail(WSAEPROTONOSUPPORT), INVALID_SOCKET;
    }
    const int fd = platform::net::OpenStreamSocket(family == AF_INET6);
    if (fd < 0) return Fail(platform::WinsockErrorOf(-fd)), INVALID_SOCKET;
    platform::sockets::Socket* made = platform::sockets::Add(fd);
    if (made == nullptr) {
        platform::net::CloseDescriptor(fd);
        return Fail(WSAEMFILE), INVALID_SOCKET;
    }
    made->isIPv6 = family == AF_INET6;
    return made->handle;
}

namespace {

// Waits in the blocking hook until the socket's descriptor is ready; answers the socket, or
// null with the last error set when the wait was cancelled or the socket closed meanwhile.
platform::sockets::Socket* WaitUntilReady(SOCKET s, int fd, bool forWriting) {
    if (platform::blocking::InProgress()) return Fail(WSAEINPROGRESS), nullptr;
    platform::blocking::BlockingWait wait(s);
    platform::sockets::FinishWhenReady(wait, fd,
                                       forWriting ? platform::watch::WRITE : platform::watch::READ);
    if (!wait.run()) return Fail(WSAEINTR), nullptr;
    platform::sockets::Socket* socket = platform::sockets::Find(s);
    if (socket == nullptr) Fail(WSAENOTSOCK);
    return socket;
}

}  // namespace

int send(SOCKET s, const char* buffer, int length, int flags) {
    platform::sockets::Socket* socket = Usable(s);
    if (socket == nullptr) return SOCKET_ERROR;
    if (length < 0) return Fail(WSAEINVAL);
    if (buffer == nullptr && length > 0) return Fail(WSAEFAULT);
    long sent = platform::net::Send(socket->fd, buffer, length, flags);
    // In blocking mode a send returns once all of it has been taken.
    long total = 0;
    while (!socket->nonBlocking && (sent == -EAGAIN || (sent >= 0 && total + sent < length))) {
        if (sent > 0) total += sent;
        socket->writable = false;
        socket = WaitUntilReady(s, socket->fd, true);
        if (socket == nullptr) return SOCKET_ERROR;
        sent = platform::net::Send(socket->fd, buffer + total, length - total, flags);
    }
    if (sent >= 0) return static_cast<int>(total + sent);
    if (sent == -EAGAIN) platform::sockets::SendWouldBlock(*socket);
    // A broken pipe after our own shutdown is our doing, not the peer's.
    if (sent == -EPIPE && socket->sendsShutDown) return Fail(WSAESHUTDOWN);
    return Fail(platform::WinsockErrorOf(static_cast<int>(-sent)));
}

int recv(SOCKET s, char* buffer, int length, int flags) {
    platform::sockets::Socket* socket = Usable(s);
    if (socket == nullptr) return SOCKET_ERROR;
    if (length < 0) return Fail(WSAEINVAL);
    if (buffer == nullptr && length > 0) return Fail(WSAEFAULT);
    if (socket->pendingError != 0 && length > 0) {
        // The error a look at the socket found, in place of what the system would now say.
        const int error = socket->pendingError;
        socket->pendingError = 0;
        platform::sockets::ReceiveMade(*socket);
        return Fail(platform::WinsockErrorOf(error));
    }
    // After the end of data a connection has nothing more to give: the system would only say
    // so again. (An out-of-band receive still asks it.)
    if (socket->endOfDataSeen && (flags & OUT_OF_BAND) == 0) return 0;
    long received = platform::net::Receive(socket->fd, buffer, length, flags);
    if (received == -EAGAIN && !socket->nonBlocking && length > 0) {
        // A receive in blocking mode waits for data in the blocking hook, like a connect.
        socket = WaitUntilReady(s, socket->fd, false);
        if (socket == nullptr) return SOCKET_ERROR;
        received = platform::net::Receive(socket->fd, buffer, length, flags);
    }
    if (received == 0 && length > 0) socket->endOfDataSeen = true;
    platform::sockets::ReceiveMade(*socket);
    if (received >= 0) {
        if (auto* observer = platform::sockets::ObserverInUse()) observer->Received(received);
        return static_cast<int>(received);
    }
    return Fail(platform::WinsockErrorOf(static_cast<int>(-received)));
}

int shutdown(SOCKET s, int how) {
    platform::sockets::Socket* socket = Usable(s);
    if (socket == nullptr) return SOCKET_ERROR;
    if (how < 0 || how > SHUTDOWN_BOTH) return Fail(WSAEINVAL);
    // Sides already shut need no call: sends that we shut before, receives that we shut or
    // whose end of data the peer has sent and a receive has seen.
    const bool sends = how != 0;
    const bool receives = how != 1;
    const bool receivesDone = socket->receivesShutDown || socket->endOfDataSeen;
    if ((!sends || socket->sendsShutDown) && (!receives || receivesDone)) return 0;
    const int result = platform::net::Shutdown(socket->fd, how);
    if (result < 0) return Fail(platform::WinsockErrorOf(-result));
    if (sends) socket->sendsShutDown = true;
    if (receives) socket->receivesShutDown = true;
    return 0;
}

int setsockopt(SOCKET s, int level, int option, const char* value, int length) {
    if (Usable(s) == nullptr) return SOCKET_ERROR;
    if (level != SOL_SOCKET) return Fail(WSAEINVAL);
    if (option != SO_DONTLINGER && option != SO_LINGER) return Fail(WSAENOPROTOOPT);
    if (value == nullptr || length < 4) return Fail(WSAEFAULT);
    // Either way the close stays graceful and returns at once: a Linux linger with a time-out
    // would hold the one thread inside close until the peer had taken every byte.
    return 0;
}

int closesocket(SOCKET s) {
    if (Usable(s) == nullptr) return SOCKET_ERROR;
    platform::blocking::CancelFor(s);
    const int fd = platform::sockets::Remove(s);
    const int closed = platform::net::CloseDescriptor(fd);
    if (closed < 0) return Fail(platform::WinsockErrorOf(-closed));
    return 0;
}

int WSAAsyncSelect(SOCKET s, HWND window, UINT message, long events) {
    platform::sockets::Socket* socket = Usable(s);
    if (socket == nullptr) return SOCKET_ERROR;
    if ((events & ~KNOWN_EVENTS) != 0) return Fail(WSAEINVAL);
    if (events != 0 && platform::FindWindowObject(window) == nullptr) return Fail(WSAEINVAL);
    // The descriptor never blocks; the socket now answers as it does.
    socket->nonBlocking = true;
    platform::sockets::Select(*socket, window, message, events);
    return 0;
}
