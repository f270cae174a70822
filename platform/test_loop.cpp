// Running the event loop for tests.
#include "platform/testing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

namespace platform::testing {

// Both helpers pump Qt events in short slices with a 1 ms sleep between, one for a set time and at
// least once, the other until a condition holds.
void ProcessMessages(int maxMilliseconds)
{
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents();
        QThread::msleep(1);
    } while (clock.elapsed() < maxMilliseconds);
}

bool ProcessMessagesUntil(const std::function<bool()>& condition, int maxMilliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        // Reached only after the condition failed, so one already true succeeds even with a limit
        // of 0.
        if (clock.elapsed() >= maxMilliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

}  // namespace platform::testing
