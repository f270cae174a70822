// Posted messages arrive first in, first out; sent ones at once.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <vector>

#include "platform/windows/testing/hooks.h"
#include "platform/windows/window_registry.h"
#include "platform/windows/window_system.h"

namespace {

class Recorder : public platform::WindowObject {
   public:
    std::vector<UINT> seen;
    LRESULT handleMessage(UINT message, WPARAM, LPARAM) override {
        seen.push_back(message);
        return 7;
    }
};

// A window whose handler posts the next message of a chain, as a handler may.
class Chain : public platform::WindowObject {
   public:
    std::vector<UINT> seen;
    LRESULT handleMessage(UINT message, WPARAM, LPARAM) override {
        seen.push_back(message);
        if (message < WM_USER + 3) PostMessage(handle(), message + 1, 0, 0);
        return 0;
    }
};

// A loop that may wait for more events never waits while a posted message waits: one posted
// before it looks, nor one that a delivery posts. A timer ends a wait that should not be.
TEST(Messages, ALoopThatMayWaitDeliversWhatWaitsWithoutWaiting) {
    Chain window;
    PostMessage(window.handle(), WM_USER + 1, 0, 0);
    QTimer safety;
    safety.start(3000);
    QElapsedTimer clock;
    clock.start();
    for (int look = 0; look < 3 && window.seen.size() < 3; ++look)
        QAbstractEventDispatcher::instance()->processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_LT(clock.elapsed(), 1000) << "the loop waited with a message posted";
    EXPECT_EQ(window.seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
}

TEST(Messages, PostedMessagesArriveInOrderAndSentOnesAtOnce) {
    Recorder window;
    PostMessage(window.handle(), WM_USER + 1, 0, 0);
    PostMessage(window.handle(), WM_USER + 2, 0, 0);
    EXPECT_EQ(SendMessage(window.handle(), WM_USER + 3, 0, 0), 7);
    platform::testing::ProcessMessages(200);
    EXPECT_EQ(window.seen, (std::vector<UINT>{WM_USER + 3, WM_USER + 1, WM_USER + 2}));
}

TEST(Messages, KilledTimerDropsItsWaitingTick) {
    Recorder window;
    ASSERT_EQ(SetTimer(window.handle(), 1, 10, nullptr), 1);
    ASSERT_TRUE(platform::testing::ProcessMessagesUntil([&] { return !window.seen.empty(); }));
    KillTimer(window.handle(), 1);
    const auto count = window.seen.size();
    platform::testing::ProcessMessages(100);
    EXPECT_EQ(window.seen.size(), count);
}

}  // namespace

namespace {

// A loop that is busy for ten periods of a timer finds one WM_TIMER waiting, not ten.
TEST(Messages, LateTimerTicksMergeIntoOne) {
    Recorder window;
    ASSERT_EQ(SetTimer(window.handle(), 2, 5, nullptr), 2);
    QThread::msleep(50);
    ASSERT_TRUE(platform::testing::ProcessMessagesUntil([&] { return !window.seen.empty(); }));
    // Deliver whatever else is already queued, without letting the timer run again.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window.seen, (std::vector<UINT>{WM_TIMER}));
    KillTimer(window.handle(), 2);
}

}  // namespace
