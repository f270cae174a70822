// Posted and sent messages. A posted message travels as a Qt event, so that it is delivered
// first in, first out, by whatever event loop is running: the modal dialog's or the nested
// loop of a blocking socket call.
#include "platform/windows/messages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <utility>
#include <vector>

#include "platform/windows/window_registry.h"
#include "platform/windows/window_system.h"

namespace platform {
namespace {

const QEvent::Type postedMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type endOfMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Posted messages that wait: neither delivered (nor being delivered) nor dropped.
int waitingPosted = 0;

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

class PostedMessage : public QEvent {
   public:
    PostedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                  std::function<bool()> delivered)
        : QEvent(postedMessageEvent),
          window(window),
          message(message),
          wParam(wParam),
          lParam(lParam),
          delivered(std::move(delivered)) {
        ++waitingPosted;
    }
    ~PostedMessage() override { stopWaiting(); }
    PostedMessage(const PostedMessage&) = delete;
    PostedMessage& operator=(const PostedMessage&) = delete;
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::function<bool()> delivered;

    void stopWaiting() {
        if (waiting_) --waitingPosted;
        waiting_ = false;
    }

   private:
    bool waiting_ = true;
};

class Dispatcher : public QObject {
   protected:
    bool event(QEvent* event) override {
        if (event->type() == endOfMessageEvent) {
            RunEndOfMessageTasks();
            return true;
        }
        if (event->type() != postedMessageEvent) return QObject::event(event);
        auto* posted = static_cast<PostedMessage*>(event);
        posted->stopWaiting();
        if (posted->delivered && !posted->delivered()) return true;
        SendMessage(posted->window, posted->message, posted->wParam, posted->lParam);
        return true;
    }
};

Dispatcher& dispatcher() {
    static Dispatcher instance;
    return instance;
}

}  // namespace

bool PostWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                       std::function<bool()> beforeDelivery) {
    if (FindWindowObject(window) == nullptr || QCoreApplication::instance() == nullptr)
        return false;
    QCoreApplication::postEvent(&dispatcher(), new PostedMessage(window, message, wParam, lParam,
                                                                 std::move(beforeDelivery)));
    return true;
}

bool AtEndOfMessage(std::function<void()> task) {
    if (handling().depth == 0) return false;
    // Delivered only if the handler runs an event loop before it returns; otherwise the
    // tasks have run by then and it finds nothing left.
    if (handling().atEnd.empty() && QCoreApplication::instance() != nullptr)
        QCoreApplication::postEvent(&dispatcher(), new QEvent(endOfMessageEvent));
    handling().atEnd.push_back(std::move(task));
    return true;
}

void DropPostedMessages() {
    QCoreApplication::removePostedEvents(&dispatcher(), postedMessageEvent);
}

void EndMessageHandlingNow() {
    RunEndOfMessageTasks();
}

void DeliverPostedMessages() {
    // Bounded, so that a message that posts itself again cannot keep the ending from ending.
    constexpr int MOST_ROUNDS = 16;
    for (int round = 0; waitingPosted > 0 && round < MOST_ROUNDS; ++round)
        QCoreApplication::sendPostedEvents(&dispatcher(), postedMessageEvent);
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
