// One epoll set for all the library's descriptors, each registered one-shot: the kernel
// disarms a descriptor when it reports it, so a fired watch needs no call to end it. The set's
// own descriptor is watched by one socket notifier for the whole life of the event loop.
#include "platform/sockets/detail/socket_watch.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <map>

namespace platform::watch {
namespace {

struct Watched {
    std::function<void()> onRead;
    std::function<void()> onWrite;
    unsigned armed = 0;     // directions wanted
    unsigned inKernel = 0;  // directions the kernel's registration reports
    bool registered = false;
};

constexpr unsigned READ_EVENTS = EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR;
constexpr unsigned WRITE_EVENTS = EPOLLOUT | EPOLLHUP | EPOLLERR;
constexpr int BATCH = 16;

class Watch {
   public:
    void arm(int fd, Direction direction, std::function<void()> ready) {
        Watched& watched = descriptors_[fd];
        (direction == READ ? watched.onRead : watched.onWrite) = std::move(ready);
        watched.armed |= direction;
        // Told to the kernel just before the loop next waits, so that a watch ended or armed
        // again meanwhile (a receive, then the close) costs nothing.
        if (QAbstractEventDispatcher::instance() == nullptr) sync(fd, watched);
    }

    void disarm(int fd, Direction direction) {
        auto found = descriptors_.find(fd);
        if (found == descriptors_.end()) return;
        // A watch left in the kernel fires at most once more, and finds nothing armed.
        found->second.armed &= ~static_cast<unsigned>(direction);
        (direction == READ ? found->second.onRead : found->second.onWrite) = nullptr;
    }

    void open() { start(); }

    void close() {
        delete notifier_.data();
        if (epoll_ >= 0) ::close(epoll_);
        epoll_ = -1;
        descriptors_.clear();
    }

    void forget(int fd) {
        // Closing the descriptor takes it out of the epoll set.
        descriptors_.erase(fd);
    }

   private:
    void start() {
        if (epoll_ < 0) epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
        QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
        if (notifier_ || QCoreApplication::instance() == nullptr || loop == nullptr) return;
        notifier_ =
            new QSocketNotifier(epoll_, QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier_.data(), &QSocketNotifier::activated, [this] { dispatch(); });
        // Before each wait, and before each pass that does not wait.
        QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, notifier_.data(),
                         [this] { syncAll(); });
        QObject::connect(loop, &QAbstractEventDispatcher::awake, notifier_.data(),
                         [this] { syncAll(); });
    }

    void syncAll() {
        for (auto& [fd, watched] : descriptors_) sync(fd, watched);
    }

    // Asks the kernel for the directions wanted that it does not watch yet.
    void sync(int fd, Watched& watched) {
        if ((watched.armed & ~watched.inKernel) == 0) return;
        start();
        epoll_event event{};
        event.events = EPOLLONESHOT | (watched.armed & READ ? READ_EVENTS : 0u) |
                       (watched.armed & WRITE ? WRITE_EVENTS : 0u);
        event.data.fd = fd;
        // A descriptor closed behind the watch's back and made anew is not in the set any more.
        if (!watched.registered || ::epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &event) != 0)
            watched.registered = ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) == 0;
        watched.inKernel = watched.armed;
    }

    void dispatch() {
        epoll_event events[BATCH];
        const int count = ::epoll_wait(epoll_, events, BATCH, 0);
        for (int i = 0; i < count; ++i) {
            const int fd = events[i].data.fd;
            auto found = descriptors_.find(fd);
            if (found == descriptors_.end()) continue;
            found->second.inKernel = 0;  // one-shot: the kernel has disarmed it
            const unsigned reported = events[i].events;
            unsigned fired = 0;
            if ((reported & READ_EVENTS) && (found->second.armed & READ)) fired |= READ;
            if ((reported & WRITE_EVENTS) && (found->second.armed & WRITE)) fired |= WRITE;
            found->second.armed &= ~fired;
            // Each callback may arm, disarm or forget any descriptor, this one too.
            if (fired & WRITE) call(fd, WRITE);
            if (fired & READ) call(fd, READ);
        }
    }

    void call(int fd, Direction direction) {
        auto found = descriptors_.find(fd);
        if (found == descriptors_.end()) return;
        std::function<void()> ready =
            std::move(direction == READ ? found->second.onRead : found->second.onWrite);
        if (ready) ready();
    }

    int epoll_ = -1;
    QPointer<QSocketNotifier> notifier_;
    std::map<int, Watched> descriptors_;
};

Watch& watch() {
    static Watch instance;
    return instance;
}

}  // namespace

void Open() {
    watch().open();
}

void Close() {
    watch().close();
}

void Arm(int fd, Direction direction, std::function<void()> ready) {
    watch().arm(fd, direction, std::move(ready));
}

void Disarm(int fd, Direction direction) {
    watch().disarm(fd, direction);
}

void Forget(int fd) {
    watch().forget(fd);
}

}  // namespace platform::watch
