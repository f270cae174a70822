// Socket events as posted messages: each socket's readiness is watched with notifiers that are
// switched off once an event has been posted, and on again when the rules allow it.
#include "platform/sockets/socket_notify.h"

#include <QSocketNotifier>

#include "platform/sockets/net_posix.h"
#include "platform/sockets/socket_errors.h"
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

void ReadReady(Socket& socket) {
    socket.readable->setEnabled(false);
    const int found = net::Peek(socket.fd);
    if (found == -EAGAIN) {
        socket.readable->setEnabled(true);
        return;
    }
    if (socket.events & FD_READ) Post(socket, FD_READ, 0);
    if (found <= 0 && (socket.events & FD_CLOSE) && !socket.closeReported) {
        socket.closeReported = true;
        Post(socket, FD_CLOSE, found == 0 ? 0 : WinsockErrorOf(-found));
    }
}

void WriteReady(Socket& socket) {
    socket.writable->setEnabled(false);
    Post(socket, FD_WRITE, 0);
}

}  // namespace

void Select(Socket& socket, HWND window, UINT message, long events) {
    socket.readable.reset();
    socket.writable.reset();
    socket.selection = events == 0 ? 0 : ++lastSelection;
    socket.window = window;
    socket.message = message;
    socket.events = events;
    socket.closeReported = false;
    if (events == 0) return;

    Socket* watched = &socket;
    if (events & (FD_READ | FD_CLOSE)) {
        socket.readable = std::make_unique<QSocketNotifier>(socket.fd, QSocketNotifier::Read);
        QObject::connect(socket.readable.get(), &QSocketNotifier::activated,
                         [watched] { ReadReady(*watched); });
    }
    if (events & FD_WRITE) {
        socket.writable = std::make_unique<QSocketNotifier>(socket.fd, QSocketNotifier::Write);
        QObject::connect(socket.writable.get(), &QSocketNotifier::activated,
                         [watched] { WriteReady(*watched); });
    }
}

void ReceiveMade(Socket& socket) {
    // Once a receive has found the end of data, that end has been told; telling it again after
    // every receive would only repeat it.
    if (socket.readable && !socket.endOfDataSeen) socket.readable->setEnabled(true);
}

void SendWouldBlock(Socket& socket) {
    if (socket.writable) socket.writable->setEnabled(true);
}

}  // namespace platform::sockets
