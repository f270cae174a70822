// Counters at the end of their range: the time on line, Sent and Received stop at their
// largest value rather than overflowing, and the due test is defined for every interval.
#include <climits>
#include <cstdint>
#include <memory>

#include "platform/dialogs/dialog_calls.h"
#include "platform/dialogs/testing/hooks.h"
#include "platform/system/seams.h"
#include "torvin_fixture.h"

namespace apptest {
namespace {

constexpr std::int32_t LARGEST = INT32_MAX;
constexpr const char* LARGEST_TEXT = "2147483647";

using CounterRange = TorvinTest;

TEST_F(CounterRange, TimeOnLineStopsAtItsLargestValue) {
    Open();
    SendDlgItemMessage(dialog, IDC_TOVO, BM_SETCHECK, BST_UNCHECKED, 0);  // no probes
    SetText(IDC_RATE, "3.60");
    GoByHand();
    secondsOnLine = LARGEST - 1;
    for (int tick = 0; tick < 3; ++tick) {
        ProbeTick();
        EXPECT_EQ(secondsOnLine, LARGEST);
        EXPECT_EQ(Text(IDC_TIME_ON_LINE), "596523:14:07");
        EXPECT_EQ(Text(IDC_CHARGE), "$2147483.50");
    }
}

// An Interval whose low 16 bits are -1 reads as -1: a probe is due on every tick, the last
// second of the range included.
TEST_F(CounterRange, IntervalOfMinusOneIsDueEvenAtTheLargestSecond) {
    for (const char* interval : {"-1", "65535"}) {
        ASSERT_NO_FATAL_FAILURE(OpenWithTovoListener());
        SetText(IDC_INTERVAL, interval);
        GoByHand();
        ASSERT_EQ(probeInterval, -1) << interval;
        secondsOnLine = LARGEST - 1;
        for (int tick = 0; tick < 2; ++tick) ProbeTick();
        EXPECT_EQ(sentCount, 3) << interval;
        Command(IDC_STOP);
        platform::testing::DestroyDialog(dialog);
        dialog = 0;
        tovoListener.reset();
    }
}

TEST_F(CounterRange, TheSmallestIntervalDividesEverySecond) {
    ASSERT_NO_FATAL_FAILURE(OpenWithTovoListener());
    SetText(IDC_INTERVAL, "-32768");
    GoByHand();
    ASSERT_EQ(probeInterval, SHRT_MIN);
    secondsOnLine = 32767;
    ProbeTick();
    EXPECT_EQ(sentCount, 2) << "32768 seconds is a whole interval";
}

TEST_F(CounterRange, SentAndReceivedStopAtTheirLargestValue) {
    ASSERT_NO_FATAL_FAILURE(OpenWithTovoListener());
    SetText(IDC_INTERVAL, "1");
    GoByHand();
    sentCount = LARGEST - 1;
    for (int tick = 0; tick < 3; ++tick) {
        ProbeTick();
        EXPECT_EQ(sentCount, LARGEST);
        EXPECT_EQ(Text(IDC_SENT), LARGEST_TEXT);
        EXPECT_EQ(Text(IDC_RECEIVED), LARGEST_TEXT) << "Tovo shows Sent as Received too";
    }
}

TEST_F(CounterRange, RepliesPastTheLargestCountStayCounted) {
    const testsupport::LoopbackServer finger(
        testsupport::FINGER_PORT, testsupport::Behaviour::ReadLineThenAnswer("Login: w\r\n"));
    ASSERT_TRUE(finger.listening()) << finger.error();
    Open();
    SetText(IDC_HOST, "127.0.0.1");
    SetText(IDC_INTERVAL, "1");
    Select(IDC_FINGER);
    GoByHand();
    ASSERT_TRUE(platform::testing::ProcessMessagesUntil([] { return fingerPending == 0; }));
    sentCount = LARGEST - 1;
    receivedCount = LARGEST - 1;
    for (int probe = 0; probe < 2; ++probe) {
        ProbeTick();  // the open and the query each count as sent
        ASSERT_TRUE(platform::testing::ProcessMessagesUntil([] { return fingerPending == 0; }));
        EXPECT_EQ(sentCount, LARGEST);
        EXPECT_EQ(receivedCount, LARGEST);
        EXPECT_EQ(Text(IDC_SENT), LARGEST_TEXT);
        EXPECT_EQ(Text(IDC_RECEIVED), LARGEST_TEXT);
    }
}

}  // namespace
}  // namespace apptest
