// The blocking hook: a blocking call waits in a nested event loop of its own, which a cancel
// ends at once.
#include "platform/windows/blocking_wait.h"

#include <QEventLoop>
#include <QTimer>
#include <utility>

namespace platform::blocking {

struct BlockingWait::State {
    unsigned int owner = 0;
    QEventLoop loop;
    std::function<void()> ended;
    bool running = false;
    bool finished = false;
    bool cancelled = false;
    bool timedOut = false;
    std::chrono::milliseconds limit{-1};  // none

    void letGo() {
        if (!ended) return;
        const std::function<void()> task = std::move(ended);
        ended = nullptr;
        task();
    }

    void end() {
        letGo();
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

void CancelFor(unsigned int owner) {
    if (current != nullptr && current->owner == owner) Cancel();
}

BlockingWait::BlockingWait(unsigned int owner) : state_(std::make_unique<State>()) {
    state_->owner = owner;
}

BlockingWait::~BlockingWait() {
    if (current == state_.get()) current = nullptr;
    state_->letGo();
}

void BlockingWait::whenEnded(std::function<void()> ended) {
    state_->ended = std::move(ended);
}

void BlockingWait::finish() {
    if (state_->finished || state_->cancelled || state_->timedOut) return;
    state_->finished = true;
    if (current == state_.get()) current = nullptr;
    state_->end();
}

void BlockingWait::limitTo(std::chrono::milliseconds limit) {
    state_->limit = limit;
}

bool BlockingWait::run() {
    if (!state_->finished && !state_->cancelled) {
        current = state_.get();
        State* state = state_.get();
        QTimer timer;
        if (state->limit.count() >= 0) {
            timer.setSingleShot(true);
            timer.setTimerType(Qt::PreciseTimer);
            QObject::connect(&timer, &QTimer::timeout, [state] {
                if (state->finished || state->cancelled) return;
                state->timedOut = true;
                if (current == state) current = nullptr;
                state->end();
            });
            timer.start(state->limit);
        }
        state->running = true;
        state->loop.exec();
        state->running = false;
    }
    if (current == state_.get()) current = nullptr;
    state_->letGo();
    return state_->finished;
}

bool BlockingWait::timedOut() const {
    return state_->timedOut;
}

}  // namespace platform::blocking
