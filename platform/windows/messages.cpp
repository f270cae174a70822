// Posted and sent messages. Posted messages wait in a queue of their own and are delivered,
// first in, first out, by whatever event loop is running (the modal dialog's, or the nested
// loop of a blocking socket call). A post starts the queue's own timer of no delay, which
// keeps the loop from sleeping until the queue has been looked at, and fires in the loop's
// pass under way once the pass has handled what woke it: a notice posted by a socket's
// readiness is delivered in the pass that found it, under GLib's dispatcher and Qt's own
// alike. The loop also looks at the queue as it starts a pass and before it waits, so that
// what waits there goes out at once, and the timer is stopped once nothing waits. None of
// this costs a system call: a timer of the loop's own thread wakes nothing.
#include "platform/windows/messages.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <utility>
#include <vector>

#include "platform/windows/window_registry.h"
#include "platform/windows/window_system.h"

namespace platform {
namespace {

const QEvent::Type endOfMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// How deep the messages being handled are nested, and what is to run when the outermost ends.
struct Handling {
    int depth = 0;
    std::vector<std::function<void()>> atEnd;
};

Handling& handling() {
    static Handling state;
    return state;
}

void RunEndOfMessageTasks() {
    std::vector<std::function<void()>> tasks = std::move(handling().atEnd);
    handling().atEnd.clear();
    for (const auto& task : tasks) task();
}

struct PostedMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::function<bool()> delivered;
};

class PostedQueue : public QObject {
   public:
    PostedQueue() {
        look_.setSingleShot(true);
        look_.setInterval(0);
        QObject::connect(&look_, &QTimer::timeout, this, [this] { deliver(); });
    }

    void post(PostedMessage message) {
        watchLoop();
        messages_.push_back(std::move(message));
        lookSoon();
    }

    // Delivers the messages waiting now; answers whether there were any.
    bool deliver() {
        // Stopped first: a delivery may run a nested loop, in which a timer whose own
        // handler is under way never fires, while a timer started anew does.
        look_.stop();
        // One posted by a delivery waits for the next look, so that a message that posts
        // itself again cannot hold the loop here.
        std::size_t count = messages_.size();
        const bool any = count != 0;
        for (; count != 0 && !messages_.empty(); --count) {
            PostedMessage posted = std::move(messages_.front());
            messages_.pop_front();
            if (posted.delivered && !posted.delivered()) continue;
            SendMessage(posted.window, posted.message, posted.wParam, posted.lParam);
        }
        // The loop is not to wait while any is left.
        if (!messages_.empty()) lookSoon();
        return any;
    }

    void drop() {
        messages_.clear();
        look_.stop();
    }
    bool empty() const { return messages_.empty(); }

   protected:
    bool event(QEvent* event) override {
        if (event->type() != endOfMessageEvent) return QObject::event(event);
        RunEndOfMessageTasks();
        return true;
    }

   private:
    void lookSoon() {
        if (!look_.isActive() && QAbstractEventDispatcher::instance() != nullptr) look_.start();
    }

    // As a pass starts and before it waits.
    void watchLoop() {
        QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
        if (loop == nullptr || loop == watched_) return;
        watched_ = loop;
        const auto look = [this] {
            if (!messages_.empty()) deliver();
        };
        QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, look);
        QObject::connect(loop, &QAbstractEventDispatcher::awake, this, look);
    }

    std::deque<PostedMessage> messages_;
    QTimer look_;
    QPointer<QAbstractEventDispatcher> watched_;
};

PostedQueue& queue() {
    static PostedQueue instance;
    return instance;
}

}  // namespace

bool PostWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                       std::function<bool()> beforeDelivery) {
    if (FindWindowObject(window) == nullptr || QCoreApplication::instance() == nullptr)
        return false;
    queue().post({window, message, wParam, lParam, std::move(beforeDelivery)});
    return true;
}

bool AtEndOfMessage(std::function<void()> task) {
    if (handling().depth == 0) return false;
    // Delivered only if the handler runs an event loop before it returns; otherwise the
    // tasks have run by then and it finds nothing left.
    if (handling().atEnd.empty() && QCoreApplication::instance() != nullptr)
        QCoreApplication::postEvent(&queue(), new QEvent(endOfMessageEvent));
    handling().atEnd.push_back(std::move(task));
    return true;
}

void DropPostedMessages() {
    queue().drop();
}

void EndMessageHandlingNow() {
    RunEndOfMessageTasks();
}

bool DeliverPostedMessages() {
    // Bounded, so that a message that posts itself again cannot keep the ending from ending.
    constexpr int MOST_ROUNDS = 16;
    bool any = false;
    for (int round = 0; !queue().empty() && round < MOST_ROUNDS; ++round)
        any = queue().deliver() || any;
    return any;
}

}  // namespace platform

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return platform::PostWindowMessage(window, message, wParam, lParam, {}) ? TRUE : FALSE;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    platform::WindowObject* target = platform::FindWindowObject(window);
    if (target == nullptr) return 0;
    platform::Handling& handling = platform::handling();
    ++handling.depth;
    const LRESULT answer = target->handleMessage(message, wParam, lParam);
    if (--handling.depth == 0) platform::RunEndOfMessageTasks();
    return answer;
}
