// Posted messages arrive first in, first out; sent ones at once.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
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
