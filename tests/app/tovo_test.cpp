// Tovo probes against a real listener on port 23, and a probe that fails.
#include <QTimer>

#include "platform/dialogs/dialog_calls.h"
#include "platform/dialogs/testing/hooks.h"
#include "platform/system/testing/hooks.h"
#include "platform/windows/testing/hooks.h"
#include "platform/windows/window_system.h"
#include "torvin_fixture.h"

namespace apptest {
namespace {

constexpr COLORREF RED = RGB(255, 0, 0);
constexpr COLORREF BLUE = RGB(0, 0, 255);

using TovoTest = TorvinTest;

TEST_F(TovoTest, SentAndReceivedShowTheSameNumberAfterEveryProbe) {
    ASSERT_NO_FATAL_FAILURE(OpenWithTovoListener());
    SetText(IDC_INTERVAL, "1");
    GoByHand();
    for (int probe = 1; probe <= 3; ++probe) {
        // GoByHand has already sent the first probe, so only the second and third need a tick of
        // their own.
        if (probe > 1) ProbeTick();
        const std::string count = std::to_string(probe);
        EXPECT_EQ(Text(IDC_SENT), count);
        EXPECT_EQ(Text(IDC_RECEIVED), count);
        EXPECT_EQ(sentCount, probe);
        EXPECT_EQ(receivedCount, 0) << "a Tovo probe receives nothing";
    }
    // The dialog's counters show its own side alone; this checks that three connections really
    // reached the listener.
    EXPECT_TRUE(tovoListener->waitForAccepted(3));
    EXPECT_EQ(platform::testing::BeepCount(), 0);
}

TEST_F(TovoTest, SecondGoKeepsShowingTheLastRunsCountsUntilTheyChange) {
    ASSERT_NO_FATAL_FAILURE(OpenWithTovoListener());
    GoByHand();
    ASSERT_EQ(Text(IDC_SENT), "1");
    Command(IDC_STOP);

    // With no service selected, the second run's ticks send nothing and so never rewrite the two
    // count texts.
    SendDlgItemMessage(dialog, IDC_TOVO, BM_SETCHECK, BST_UNCHECKED, 0);  // no probes now
    GoByHand();
    EXPECT_EQ(sentCount, 0) << "Go resets the counter";
    EXPECT_EQ(Text(IDC_SENT), "1") << "but leaves its text";
    EXPECT_EQ(Text(IDC_RECEIVED), "1");
    EXPECT_EQ(Text(IDC_TIME_ON_LINE), "00:00:01") << "the first tick starts from 0 again";
}

TEST_F(TovoTest, RefusedConnectionStopsOnceAndShowsTheReasonInRed) {
    Open();  // nothing listens on port 23 in the test's namespace
    SetText(IDC_HOST, "127.0.0.1");
    GoByHand();
    // The failed probe posts its Stop, and the result line still has to be painted; both need the
    // message loop before the checks below.
    platform::testing::ProcessMessages(500);

    EXPECT_EQ(platform::testing::BeepCount(), 1) << "one posted Stop, one beep";
    EXPECT_EQ(sentCount, 0);
    EXPECT_EQ(Text(IDC_SENT), "0");
    EXPECT_TRUE(resultIsError);
    EXPECT_NE(Text(IDC_RESULT).find("Couldn't connect socket"), std::string::npos)
        << Text(IDC_RESULT);
    EXPECT_EQ(platform::testing::LastTextColour(GetDlgItem(dialog, IDC_RESULT)), RED);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_GO))) << "Stop enables Go again";
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_TOVO)));
}

TEST_F(TovoTest, FailureWhileMinimisedRestoresTheWindow) {
    // GoMin=0 is the setting under which Go minimises the window, as the IsIconic check after Go
    // confirms. Nothing listens on the port, so the first tick fails.
    WriteSettings("[Default]\nGoMin=0\nHost=127.0.0.1\n");
    Open();
    // GoByHand would not do here: it also runs the first tick, whose failure restores the window
    // before the minimised state could be seen.
    Command(IDC_GO);
    EXPECT_TRUE(IsIconic(dialog));
    KillTimer(dialog, timerId);
    platform::testing::ProcessMessages(1000);
    EXPECT_FALSE(IsIconic(dialog));
    EXPECT_EQ(platform::testing::BeepCount(), 1);
}

TEST_F(TovoTest, TickDueWhileAnOpenWaitsCountsItsSecondButSendsNothing) {
    // Leaves the connection attempt waiting instead of accepting or refusing it, so that a second
    // tick can arrive in the middle of the first.
    testsupport::HangingPort hanging(testsupport::TOVO_PORT);
    ASSERT_TRUE(hanging.ready());
    Open();
    SetText(IDC_HOST, "127.0.0.1");
    SetText(IDC_INTERVAL, "1");  // every tick is due

    // While the first tick's connect waits: one more tick, then the wait is cancelled.
    std::int32_t secondsDuringWait = 0;
    bool waited = false;
    // Both timers must be set before GoByHand, because the connect waits inside that call.
    // Messages are still handled during the wait, which is how this tick gets in.
    QTimer::singleShot(100, [&] { PostMessage(dialog, WM_TIMER, 1, 0); });
    QTimer::singleShot(400, [&] {
        // Read before the cancel: the waiting tick has counted second 1 and the nested one second
        // 2.
        secondsDuringWait = secondsOnLine;
        waited = true;
        // Ends the waiting connect with an error, which then takes the same path as a refused
        // connection. The check avoids a cancel when no call is blocking.
        if (WSAIsBlocking()) WSACancelBlockingCall();
    });
    GoByHand();
    // The timers hold references to local variables, so the later one must have fired before the
    // test ends. The processing after it lets the posted Stop run.
    platform::testing::ProcessMessagesUntil([&] { return waited; }, 3000);
    platform::testing::ProcessMessages(500);

    ASSERT_TRUE(waited);
    EXPECT_EQ(secondsDuringWait, 2) << "the nested tick counts its second";
    EXPECT_EQ(Text(IDC_TIME_ON_LINE), "00:00:02");
    EXPECT_EQ(sentCount, 0);
    // A second beep would mean that the nested tick had tried to open a connection too.
    EXPECT_EQ(platform::testing::BeepCount(), 1) << "only the cancelled open stops the cycle";
    EXPECT_NE(Text(IDC_RESULT).find("Couldn't connect socket"), std::string::npos)
        << Text(IDC_RESULT);
}

TEST_F(TovoTest, ResultLineIsBlueForAResultAndRedForAFailure) {
    Open();
    const HWND resultLine = GetDlgItem(dialog, IDC_RESULT);
    ShowResult("Time from here: now", FALSE);
    // LastTextColour reports the colour of the last painting, so the loop must repaint the line
    // after each ShowResult.
    platform::testing::ProcessMessages(200);
    EXPECT_EQ(platform::testing::LastTextColour(resultLine), BLUE);
    ShowResult("Had to Stop", TRUE);
    platform::testing::ProcessMessages(200);
    EXPECT_EQ(platform::testing::LastTextColour(resultLine), RED);
}

}  // namespace
}  // namespace apptest
