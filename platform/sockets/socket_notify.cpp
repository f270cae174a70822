// Socket events as posted messages: each socket's readiness is watched one event at a time,
// and watched again when the rules allow it.
#include "platform/sockets/detail/socket_notify.h"

#include "platform/sockets/detail/net_posix.h"
#include "platform/sockets/detail/socket_watch.h"
#include "platform/sockets/detail/winsock_errors.h"
#include "platform/sockets/winsock.h"
#include "platform/windows/messages.h"

namespace platform::sockets {
namespace {

std::uint64_t lastSelection = 0;

void Post(const Socket& socket, long event, int error) {
    const unsigned int handle = socket.handle;
    const std::uint64_t selection = socket.selection;
    // By the time the notice is handled the socket may be closed or selected anew; either
    // way the notice is stale.
    PostWindowMessage(socket.window, socket.message, LOWORD(static_cast<LPARAM>(handle)),
                      MAKELONG(static_cast<WORD>(event), static_cast<WORD>(error)),
                      [handle, selection] {
                          const Socket* now = Find(handle);
                          return now != nullptr && now->selection == selection;
                      });
}

void WatchReads(Socket& socket);
void WatchWrites(Socket& socket);

// The watches find the socket again by its handle: it may be gone, or selected anew.
Socket* Selected(unsigned int handle, std::uint64_t selection) {
    Socket* socket = Find(handle);
    return socket != nullptr && socket->selection == selection ? socket : nullptr;
}

void ReadReady(Socket& socket) {
    // The kernel reported the socket readable just now: data, the end of data or an error is
    // there. Which one matters only to a close event.
    if ((socket.events & FD_CLOSE) == 0 || socket.closeReported) {
        if (socket.events & FD_READ) Post(socket, FD_READ, 0);
        return;
    }
    const int found = net::Peek(socket.fd);
    if (found == -EAGAIN) {
        WatchReads(socket);
        return;
    }
    // The look took the connection's error; the next receive is to report it.
    if (found < 0) socket.pendingError = -found;
    if (socket.events & FD_READ) Post(socket, FD_READ, 0);
    if (found <= 0 && (socket.events & FD_CLOSE) && !socket.closeReported) {
        socket.closeReported = true;
        Post(socket, FD_CLOSE, found == 0 ? 0 : WinsockErrorOf(-found));
    }
}

void WatchReads(Socket& socket) {
    const unsigned int handle = socket.handle;
    const std::uint64_t selection = socket.selection;
    watch::Arm(socket.fd, watch::READ, [handle, selection] {
        if (Socket* now = Selected(handle, selection)) ReadReady(*now);
    });
}

void WatchWrites(Socket& socket) {
    const unsigned int handle = socket.handle;
    const std::uint64_t selection = socket.selection;
    watch::Arm(socket.fd, watch::WRITE, [handle, selection] {
        if (Socket* now = Selected(handle, selection)) {
            now->writable = true;
            Post(*now, FD_WRITE, 0);
        }
    });
}

}  // namespace

void Select(Socket& socket, HWND window, UINT message, long events) {
    watch::Disarm(socket.fd, watch::READ);
    watch::Disarm(socket.fd, watch::WRITE);
    socket.selection = events == 0 ? 0 : ++lastSelection;
    socket.window = window;
    socket.message = message;
    socket.events = events;
    socket.closeReported = false;
    if (events == 0) return;
    if (events & (FD_READ | FD_CLOSE)) WatchReads(socket);
    if (events & FD_WRITE) {
        // A socket known to have room needs no look to be told so.
        if (socket.writable) {
            Post(socket, FD_WRITE, 0);
        } else {
            WatchWrites(socket);
        }
    }
}

void ReceiveMade(Socket& socket) {
    // Once a receive has found the end of data, that end has been told; telling it again after
    // every receive would only repeat it.
    if ((socket.events & (FD_READ | FD_CLOSE)) && !socket.endOfDataSeen) WatchReads(socket);
}

void SendWouldBlock(Socket& socket) {
    socket.writable = false;
    if (socket.events & FD_WRITE) WatchWrites(socket);
}

}  // namespace platform::sockets
