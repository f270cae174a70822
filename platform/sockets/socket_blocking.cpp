// The blocking hook of the socket library: a blocking call waits in a nested event loop of its
// own, which a cancel ends at once.
#include "platform/sockets/socket_blocking.h"

#include <QEventLoop>

#include "platform/sockets/socket_watch.h"

namespace platform::blocking {

struct BlockingWait::State {
    unsigned int socket = 0;
    QEventLoop loop;
    int fd = -1;
    watch::Direction direction = watch::READ;
    bool running = false;
    bool finished = false;
    bool cancelled = false;

    void watchFor(int watched, watch::Direction wanted, BlockingWait* wait) {
        fd = watched;
        direction = wanted;
        watch::Arm(fd, direction, [wait] { wait->finish(); });
    }

    void stopWatching() {
        if (fd >= 0) watch::Disarm(fd, direction);
        fd = -1;
    }

    void end() {
        // The descriptor may be closed right after a cancel; stop watching it now.
        stopWatching();
        if (running) loop.exit();
    }
};

namespace {

// The wait in progress, if any. A cancelled wait is no longer in progress even while its loop
// still unwinds, so that the handler that cancelled it can go on with its sockets.
BlockingWait::State* current = nullptr;

}  // namespace

bool InProgress() {
    return current != nullptr;
}

bool Cancel() {
    if (current == nullptr) return false;
    BlockingWait::State* waiting = current;
    current = nullptr;
    waiting->cancelled = true;
    waiting->end();
    return true;
}

void CancelFor(unsigned int socket) {
    if (current != nullptr && current->socket == socket) Cancel();
}

BlockingWait::BlockingWait(unsigned int socket) : state_(std::make_unique<State>()) {
    state_->socket = socket;
}

BlockingWait::~BlockingWait() {
    if (current == state_.get()) current = nullptr;
    state_->stopWatching();
}

void BlockingWait::finishWhenWritable(int fd) {
    state_->watchFor(fd, watch::WRITE, this);
}

void BlockingWait::finishWhenReadable(int fd) {
    state_->watchFor(fd, watch::READ, this);
}

void BlockingWait::finish() {
    if (state_->finished || state_->cancelled) return;
    state_->finished = true;
    if (current == state_.get()) current = nullptr;
    state_->end();
}

bool BlockingWait::run() {
    if (!state_->finished && !state_->cancelled) {
        current = state_.get();
        state_->running = true;
        state_->loop.exec();
        state_->running = false;
    }
    if (current == state_.get()) current = nullptr;
    state_->stopWatching();
    return state_->finished;
}

}  // namespace platform::blocking
