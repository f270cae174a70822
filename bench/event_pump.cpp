// The benchmarks' event loop.
#include "event_pump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "measure.h"

namespace bench {

namespace {

// The end of the wait in progress (microseconds of the steady clock), 0 when none waits; the
// watcher thread wakes the loop once it has passed. It looks once a second only: its own
// wake-ups count in the process's processor time and system calls, on every side alike, and
// a wait that ends late only when a reply never came needs no finer clock.
std::atomic<double> waitEnds{0};
std::atomic<bool> timeUp{false};

void WatchWaits(QAbstractEventDispatcher* loop) {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double ends = waitEnds.load();
        if (ends > 0 && NowMicroseconds() > ends && !timeUp.exchange(true)) loop->wakeUp();
    }
}

}  // namespace

bool PumpUntil(const std::function<bool()>& done, int maxMilliseconds) {
    static std::once_flag watching;
    std::call_once(watching,
                   [] { std::thread(WatchWaits, QAbstractEventDispatcher::instance()).detach(); });
    timeUp = false;
    waitEnds = NowMicroseconds() + maxMilliseconds * 1000.0;
    while (!done()) {
        if (timeUp) {
            waitEnds = 0;
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    waitEnds = 0;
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

void Click(QWidget* widget) {
    const QPointF centre = QRectF(widget->rect()).center();
    const QPointF onScreen = widget->mapToGlobal(centre);
    if (widget->focusPolicy() & Qt::ClickFocus) widget->setFocus(Qt::MouseFocusReason);
    QMouseEvent press(QEvent::MouseButtonPress, centre, onScreen, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, onScreen, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

}  // namespace bench
