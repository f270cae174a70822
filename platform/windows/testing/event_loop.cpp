// Running the event loop for tests.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

#include "platform/windows/messages.h"
#include "platform/windows/testing/hooks.h"

namespace platform::testing {
namespace {

// How long the loop must stay quiet before nothing is taken to be left: long enough for an
// answer already on its way from another thread.
constexpr int quietMilliseconds = 20;

bool ProcessWaitingEvents() {
    QCoreApplication::sendPostedEvents();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    // Posted messages are delivered as the loop looks; those delivered count as handled.
    bool handled = platform::DeliverPostedMessages();
    handled =
        (dispatcher != nullptr && dispatcher->processEvents(QEventLoop::AllEvents)) || handled;
    QCoreApplication::sendPostedEvents();
    return platform::DeliverPostedMessages() || handled;
}

}  // namespace

void ProcessMessages(int maxMilliseconds) {
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer quiet;
    quiet.start();
    while (clock.elapsed() < maxMilliseconds) {
        if (ProcessWaitingEvents()) {
            quiet.restart();
        } else if (quiet.elapsed() >= quietMilliseconds) {
            return;
        } else {
            QThread::msleep(1);
        }
    }
}

bool ProcessMessagesUntil(const std::function<bool()>& condition, int maxMilliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() >= maxMilliseconds) return false;
        if (!ProcessWaitingEvents()) QThread::msleep(1);
    }
    return true;
}

}  // namespace platform::testing
