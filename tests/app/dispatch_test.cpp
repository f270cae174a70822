// How the probe cycle routes socket events to the pending service, and what a tick that falls
// due while a probe still waits for its reply does.
#include <memory>

#include "platform/dialogs/dialog_calls.h"
#include "platform/system/clock.h"
#include "platform/system/testing/hooks.h"
#include "probes/services.h"
#include "torvin_fixture.h"

namespace apptest {
namespace {

class DispatchTest : public TorvinTest {
   protected:
    // A clock recorder a test sets may capture its locals; it is gone before they are, however
    // the test ends.
    void TearDown() override {
        platform::testing::SetClockRecorder(nullptr);
        TorvinTest::TearDown();
    }

    // DayTime every second against a server that accepts and never answers, so that each
    // probe stays pending until its read event comes or Stop closes it.
    void OpenWithSilentDayTimeServer() {
        silent = std::make_unique<testsupport::LoopbackServer>(
            testsupport::DAYTIME_PORT, testsupport::Behaviour::NeverAnswer());
        ASSERT_TRUE(silent->listening()) << silent->error();
        Open();
        SetText(IDC_HOST, "127.0.0.1");
        SetText(IDC_INTERVAL, "1");
        Select(IDC_DAYTIME);
    }

    std::unique_ptr<testsupport::LoopbackServer> silent;
};

// A host that accepts and never answers: the ticks between two due ones leave the pending
// probe alone; at the next due tick the old probe is given up, told in red, and a new one goes
// out, so that a silent host never leaves an old reply on the line.
struct SilentCase {
    const char* name;
    const char* interval;
    int ticksBeforeDue;  // ticks after the first that are not due
};

void PrintTo(const SilentCase& row, std::ostream* out) {
    *out << row.name;
}

class SilentHost : public DispatchTest, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SilentHost, IsToldAtTheNextDueProbeWhichGoesOutAgain) {
    const SilentCase& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenWithSilentDayTimeServer());
    SetText(IDC_INTERVAL, row.interval);
    SetText(IDC_RESULT, "Daytime from 127.0.0.1: an earlier reply");
    GoByHand();
    ASSERT_EQ(sentCount, 1);
    ASSERT_TRUE(dayTimePending);

    for (int tick = 0; tick < row.ticksBeforeDue; ++tick) ProbeTick();
    EXPECT_EQ(sentCount, 1) << "a reply that is merely slow is waited for";
    EXPECT_EQ(Text(IDC_RESULT), "Daytime from 127.0.0.1: an earlier reply");

    ProbeTick();  // due
    EXPECT_EQ(Text(IDC_RESULT), "No reply from 127.0.0.1");
    EXPECT_TRUE(resultIsError);
    EXPECT_EQ(receivedCount, 0);
    EXPECT_EQ(sentCount, 2) << "the due tick probes again";
    EXPECT_EQ(Text(IDC_SENT), "2");
    EXPECT_TRUE(dayTimePending);
    EXPECT_TRUE(silent->waitForAccepted(2));
    EXPECT_TRUE(silent->waitForFinished(1)) << "the old probe was closed";
    EXPECT_EQ(platform::testing::BeepCount(), 0) << "the cycle goes on: no Stop";
}

INSTANTIATE_TEST_SUITE_P(Intervals, SilentHost,
                         ::testing::Values(SilentCase{"EverySecond", "1", 0},
                                           SilentCase{"EveryFiveSeconds", "5", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DispatchTest, ReadEventWithNothingToReadStillEndsTheProbe) {
    ASSERT_NO_FATAL_FAILURE(OpenWithSilentDayTimeServer());
    GoByHand();
    ASSERT_TRUE(dayTimePending);

    DispatchSocketNotify(static_cast<WORD>(FD_READ));
    EXPECT_FALSE(dayTimePending);
    EXPECT_EQ(Text(IDC_RESULT), "Reading") << "DayTime keeps Reading when nothing came";
    EXPECT_EQ(receivedCount, 0);
    EXPECT_TRUE(silent->waitForFinished(1)) << "the connection was closed";

    ProbeTick();
    EXPECT_EQ(sentCount, 2) << "the next due tick opens a new probe";
    EXPECT_TRUE(dayTimePending);
}

TEST_F(DispatchTest, EventsNoPendingServiceWantsChangeNothing) {
    ASSERT_NO_FATAL_FAILURE(OpenWithSilentDayTimeServer());
    GoByHand();
    SetText(IDC_RESULT, "unchanged");

    // DayTime has no write operation; Finger, which has, is not pending; close events and
    // unknown codes have no branch.
    for (const long event : {FD_WRITE, FD_CLOSE, 7L})
        DispatchSocketNotify(static_cast<WORD>(event));
    EXPECT_TRUE(dayTimePending);
    EXPECT_FALSE(fingerPending);
    EXPECT_EQ(Text(IDC_RESULT), "unchanged");
    EXPECT_EQ(sentCount, 1);
    EXPECT_EQ(receivedCount, 0);
}

TEST_F(DispatchTest, StopClosesThePendingProbe) {
    ASSERT_NO_FATAL_FAILURE(OpenWithSilentDayTimeServer());
    GoByHand();
    ASSERT_TRUE(dayTimePending);

    Command(IDC_STOP);
    EXPECT_FALSE(dayTimePending);
    EXPECT_TRUE(silent->waitForFinished(1));
    DispatchSocketNotify(static_cast<WORD>(FD_READ));
    EXPECT_EQ(receivedCount, 0) << "a late read event finds no probe";
}

TEST_F(DispatchTest, DueTickWithNoServiceSelectedSendsNoProbe) {
    Open();
    SendDlgItemMessage(dialog, IDC_TOVO, BM_SETCHECK, BST_UNCHECKED, 0);
    GoByHand();
    ProbeTick();
    EXPECT_EQ(sentCount, 0);
    EXPECT_EQ(Text(IDC_TIME_ON_LINE), "00:00:02");
    EXPECT_EQ(platform::testing::BeepCount(), 0) << "no failed open, so no Stop";
}

// A Time reply whose clock setting waits for the time service: the Time probe is closed, but
// the due ticks that come before the answer send no second one, as while a reply is awaited.
// The answer is posted here in the service's place.
TEST_F(DispatchTest, DueTicksWhileTheClockAnswerIsAwaitedSendNoTimeProbe) {
    testsupport::LoopbackServer server(testsupport::TIME_PORT,
                                       testsupport::Behaviour::TimeReply(2208988800u + 836222400u));
    ASSERT_TRUE(server.listening()) << server.error();
    int settings = 0;
    platform::testing::SetClockRecorder([&](std::int64_t) {
        ++settings;
        return CLOCK_ASKED;
    });
    Open();
    SetText(IDC_HOST, "127.0.0.1");
    SetText(IDC_INTERVAL, "1");
    SetText(IDC_ZONE, "GMT0");
    Select(IDC_TIME);
    GoByHand();
    ASSERT_TRUE(platform::testing::ProcessMessagesUntil([] { return receivedCount == 1; }));
    EXPECT_FALSE(timePending);
    EXPECT_TRUE(clockAsked);

    for (int tick = 0; tick < 3; ++tick) ProbeTick();
    EXPECT_EQ(sentCount, 1) << "no Time probe while the clock's answer is awaited";
    EXPECT_EQ(Text(IDC_TIME_ON_LINE), "00:00:04") << "the seconds still count";
    EXPECT_EQ(server.acceptedCount(), 1);

    PostMessage(dialog, WM_CLOCK_NOTIFY, 0, 0);
    platform::testing::ProcessMessages(500);
    EXPECT_EQ(Text(IDC_RESULT), "Time from 127.0.0.1: Mon Jul 01 12:00:00 1996 GMT");
    ProbeTick();
    EXPECT_EQ(sentCount, 2) << "once answered, the next due tick probes again";
    EXPECT_EQ(settings, 1);
}

}  // namespace
}  // namespace apptest
