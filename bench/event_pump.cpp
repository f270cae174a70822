// The benchmarks' event loop.
#include "event_pump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

namespace bench {

bool PumpUntil(const std::function<bool()>& done, int maxMilliseconds) {
    QElapsedTimer clock;
    clock.start();
    // Wakes the wait now and then, so that a reply that never comes ends it.
    QTimer watchdog;
    watchdog.start(100);
    while (!done()) {
        if (clock.elapsed() > maxMilliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void FlushEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void RunFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void After(int milliseconds, std::function<void()> function) {
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, QCoreApplication::instance(),
                       std::move(function));
}

namespace {

// Watches every event for the first paint of a window; a paint pass paints a window and its
// controls in one go, so once the loop is back the whole frame is there.
class FirstFrame : public QObject {
   public:
    explicit FirstFrame(std::function<void()> function) : function_(std::move(function)) {}

   protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            seen_ = true;
            QTimer::singleShot(0, QCoreApplication::instance(), function_);
        }
        return false;
    }

   private:
    std::function<void()> function_;
    bool seen_ = false;
};

}  // namespace

void OnFirstFrame(std::function<void()> function) {
    QCoreApplication::instance()->installEventFilter(new FirstFrame(std::move(function)));
}

}  // namespace bench
