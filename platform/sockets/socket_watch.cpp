// Each watched direction of a descriptor is a socket notifier of the event loop's own, so the
// descriptor joins the wait the loop makes anyway. A notifier is switched on when its watch is
// armed, and stays on when the watch fires or is ended: a watch armed again after it fired (a
// read event, then a receive) then costs nothing, and a notifier that fires with no watch
// armed goes off then, so it wakes the loop at most once for nothing. A watch armed while its
// notifier was on does not believe the notifier's next firing, which may tell of readiness the
// loop found before the arming; a notifier is level-triggered, so readiness that lasts is told
// again. A descriptor about to be closed has its notifiers switched off at once, since a
// closed descriptor may not be polled, and kept, off, for the next socket of that number: the
// next socket most often gets the same one.
#include "platform/sockets/detail/socket_watch.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <map>
#include <memory>

namespace platform::watch {
namespace {

struct Side {
    std::unique_ptr<QSocketNotifier> notifier;
    std::function<void()> ready;
    bool armed = false;
    // Armed while its notifier was on: what the loop last found may be older than the arming
    // (data found, then received), so the notifier's next firing is not believed.
    bool stale = false;
};

struct Watched {
    Side read, write;
    Side& side(Direction direction) { return direction == READ ? read : write; }
};

class Watch {
   public:
    void arm(int fd, Direction direction, std::function<void()> ready) {
        Side& side = descriptors_[fd].side(direction);
        side.ready = std::move(ready);
        side.armed = true;
        // With no event loop there is nothing that could fire.
        if (!side.notifier && QAbstractEventDispatcher::instance() != nullptr)
            side.notifier = make(fd, direction);
        if (!side.notifier) return;
        if (side.notifier->isEnabled()) {
            side.stale = true;
        } else {
            side.notifier->setEnabled(true);
        }
    }

    void disarm(int fd, Direction direction) {
        auto found = descriptors_.find(fd);
        if (found == descriptors_.end()) return;
        // The notifier stays on: it fires at most once more, for nothing, and goes off then.
        end(found->second.side(direction));
    }

    // The notifiers stay, off, for the next socket of this descriptor number.
    void forget(int fd) {
        auto found = descriptors_.find(fd);
        if (found == descriptors_.end()) return;
        for (Side* side : {&found->second.read, &found->second.write}) {
            end(*side);
            // Off now: the descriptor is closed next, and a closed one may not be polled.
            if (side->notifier && side->notifier->isEnabled()) side->notifier->setEnabled(false);
        }
    }

    void close() {
        for (auto& [fd, watched] : descriptors_) {
            drop(std::move(watched.read.notifier));
            drop(std::move(watched.write.notifier));
        }
        descriptors_.clear();
    }

   private:
    static void end(Side& side) {
        side.armed = false;
        side.stale = false;
        side.ready = nullptr;
    }

    std::unique_ptr<QSocketNotifier> make(int fd, Direction direction) {
        // Made off: arming switches it on.
        auto notifier = std::make_unique<QSocketNotifier>(
            direction == READ ? QSocketNotifier::Read : QSocketNotifier::Write);
        notifier->setSocket(fd);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                         [this, fd, direction] { fire(fd, direction); });
        return notifier;
    }

    // A notifier may be closed from inside its own signal: it goes once that has returned.
    static void drop(std::unique_ptr<QSocketNotifier> notifier) {
        if (!notifier) return;
        notifier->setEnabled(false);
        if (QCoreApplication::instance() != nullptr) notifier.release()->deleteLater();
    }

    void fire(int fd, Direction direction) {
        auto found = descriptors_.find(fd);
        if (found == descriptors_.end()) return;
        Side& side = found->second.side(direction);
        if (!side.armed) {
            // Nobody waits for this: off until the next watch is armed.
            side.notifier->setEnabled(false);
            return;
        }
        if (side.stale) {
            // The notifier stays on: if the descriptor is still ready, the loop's next look,
            // made after the arming, finds it so again.
            side.stale = false;
            return;
        }
        // The callback may arm, disarm or forget any descriptor, this one too.
        const std::function<void()> ready = std::move(side.ready);
        end(side);
        if (ready) ready();
    }

    std::map<int, Watched> descriptors_;  // each descriptor number watched so far
};

// Never destroyed: a notifier may not outlive the event loop's own state at exit.
Watch& watch() {
    static Watch* instance = new Watch;
    return *instance;
}

}  // namespace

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
