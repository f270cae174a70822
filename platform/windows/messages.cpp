// Posted and sent messages. A posted message travels as a Qt event, so that it is delivered
// first in, first out, by whatever event loop is running: the modal dialog's or the nested
// loop of a blocking socket call.
#include "platform/windows/messages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include "platform/windows/window_registry.h"
#include "platform/windows/window_system.h"

namespace platform {
namespace {

const QEvent::Type postedMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class PostedMessage : public QEvent {
   public:
    PostedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                  std::function<bool()> delivered)
        : QEvent(postedMessageEvent),
          window(window),
          message(message),
          wParam(wParam),
          lParam(lParam),
          delivered(std::move(delivered)) {}
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::function<bool()> delivered;
};

class Dispatcher : public QObject {
   protected:
    bool event(QEvent* event) override {
        if (event->type() != postedMessageEvent) return QObject::event(event);
        auto* posted = static_cast<PostedMessage*>(event);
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

}  // namespace platform

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return platform::PostWindowMessage(window, message, wParam, lParam, {}) ? TRUE : FALSE;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    platform::WindowObject* target = platform::FindWindowObject(window);
    return target == nullptr ? 0 : target->handleMessage(message, wParam, lParam);
}
