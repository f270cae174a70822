// Posted and sent messages. Posted messages wait in a queue of their own and are delivered,
// first in, first out, by whatever event loop is running (the modal dialog's, or the nested
// loop of a blocking socket call): each time the loop looks for work, before it waits and once
// it has handled what woke it, so that a message posted while the loop works is delivered in
// the same pass, and posting costs the loop no wake-up of its own. A message that a delivery
// posts waits for the loop's next look, which a wake-up then brings at once.
#include "platform/windows/messages.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <deque>
#include <utility>
#include <vector>

#include "platform/windows/window_registry.h"
#include "platform/windows/window_system.h"

namespace platform {
namespace {

const QEvent::Type deliverEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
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
    void post(PostedMessage message) {
        watchLoop();
        messages_.push_back(std::move(message));
    }

    // Delivers the messages waiting now; answers whether there were any.
    bool deliver() {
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
        if (!messages_.empty() && !wakeUpPosted_ && QCoreApplication::instance() != nullptr) {
            wakeUpPosted_ = true;
            QCoreApplication::postEvent(this, new QEvent(deliverEvent));
        }
        return any;
    }

    void drop() { messages_.clear(); }
    bool empty() const { return messages_.empty(); }

   protected:
    bool event(QEvent* event) override {
        if (event->type() == endOfMessageEvent) {
            RunEndOfMessageTasks();
            return true;
        }
        if (event->type() != deliverEvent) return QObject::event(event);
        wakeUpPosted_ = false;
        deliver();
        return true;
    }

   private:
    // Before each wait, and each time the loop has handled what woke it or looks without
    // waiting.
    void watchLoop() {
        QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
        if (loop == nullptr || loop == watched_) return;
        watched_ = loop;
        // A wake-up posted under a loop that has gone went with it.
        wakeUpPosted_ = false;
        const auto look = [this] {
            if (!messages_.empty()) deliver();
        };
        QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, look);
        QObject::connect(loop, &QAbstractEventDispatcher::awake, this, look);
    }

    std::deque<PostedMessage> messages_;
    QPointer<QAbstractEventDispatcher> watched_;
    bool wakeUpPosted_ = false;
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
