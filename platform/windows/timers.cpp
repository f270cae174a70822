// Window timers. Each timer posts WM_TIMER with its id; while one of its WM_TIMER messages
// waits, further expiries merge into it, and killing the timer drops the one that waits.
#include <QTimer>
#include <map>
#include <memory>
#include <utility>

#include "platform/windows/messages.h"
#include "platform/windows/window_system.h"

namespace {

struct WindowTimer {
    QTimer timer;
    bool waiting = false;
};

using TimerKey = std::pair<HWND, UINT>;

std::map<TimerKey, std::shared_ptr<WindowTimer>>& timers() {
    static std::map<TimerKey, std::shared_ptr<WindowTimer>> table;
    return table;
}

}  // namespace

UINT SetTimer(HWND window, UINT id, UINT milliseconds, TIMERPROC) {
    if (id == 0 || milliseconds == 0) return 0;
    KillTimer(window, id);
    auto entry = std::make_shared<WindowTimer>();
    std::weak_ptr<WindowTimer> weak = entry;
    QObject::connect(&entry->timer, &QTimer::timeout, [window, id, weak] {
        auto timer = weak.lock();
        if (!timer || timer->waiting) return;
        timer->waiting = platform::PostWindowMessage(window, WM_TIMER, id, 0, [weak] {
            auto stillThere = weak.lock();
            if (!stillThere) return false;
            stillThere->waiting = false;
            return true;
        });
    });
    entry->timer.start(milliseconds);
    timers()[{window, id}] = std::move(entry);
    return id;
}

BOOL KillTimer(HWND window, UINT id) {
    return timers().erase({window, id}) != 0 ? TRUE : FALSE;
}
