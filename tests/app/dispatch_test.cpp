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

// A host that accepts and never answers. The first due tick that finds the probe waiting lets
// it be, so that a reply slower than the interval is still shown; the next due tick gives it
// up, tells it in red and probes again.
struct SilentCase {
    const char* name;
    const char* interval;
    int ticksBetweenDue;  // ticks between two due ones, which leave the probe alone
};

void PrintTo(const SilentCase& row, std::ostream* out) {
    *out << row.name;
}

class SilentHost : public DispatchTest, public ::testing::WithParamInterface<SilentCase> {
   protected:
    void TicksUpToTheNextDue() {
        for (int tick = 0; tick < GetParam().ticksBetweenDue; ++tick) ProbeTick();
        ProbeTick();
    }
};

TEST_P(SilentHost, IsToldAtTheSecondDueTickThatFindsItWaitingWhichProbesAgain) {
    ASSERT_NO_FATAL_FAILURE(OpenWithSilentDayTimeServer());
    SetText(IDC_INTERVAL, GetParam().interval);
    SetText(IDC_RESULT, "Daytime from 127.0.0.1: an earlier reply");
    GoByHand();
    ASSERT_EQ(sentCount, 1);
    ASSERT_TRUE(dayTimePending);

    TicksUpToTheNextDue();
    EXPECT_EQ(sentCount, 1) << "a reply slower than the interval is waited for";
    EXPECT_EQ(Text(IDC_SENT), "1");
    EXPECT_EQ(Text(IDC_RESULT), "Daytime from 127.0.0.1: an earlier reply");
    EXPECT_TRUE(dayTimePending);

    TicksUpToTheNextDue();
    EXPECT_EQ(Text(IDC_RESULT), "No reply from 127.0.0.1");
    EXPECT_TRUE(resultIsError);
    EXPECT_EQ(receivedCount, 0);
    EXPECT_EQ(sentCount, 2) << "the due tick probes again";
    EXPECT_EQ(Text(IDC_SENT), "2");
    EXPECT_TRUE(dayTimePending);
    EXPECT_TRUE(silent->waitForAccepted(2));
    EXPECT_TRUE(silent->waitForFinished(1)) << "the old probe was closed";
    EXPECT_EQ(platform::testing::BeepCount(), 0) << "the cycle goes on: no Stop";

    // The new probe is waited for over one due tick again, not given up at once.
    TicksUpToTheNextDue();
    EXPECT_EQ(sentCount, 2);
    TicksUpToTheNextDue();
    EXPECT_EQ(sentCount, 3);
}

INSTANTIATE_TEST_SUITE_P(Intervals, SilentHost,
                         ::testing::Values(SilentCase{"EverySecond", "1", 0},
                                           SilentCase{"EveryFiveSeconds", "5", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// A reply that comes after the first skipped due tick is shown and counted, and the probe
// after it goes out at the next due tick.
TEST_F(DispatchTest, AReplySlowerThanTheIntervalIsShown) {
    const std::string words = "Mon Jul  1 12:00:00 1996\r\n";
    testsupport::LoopbackServer server(
        testsupport::DAYTIME_PORT, testsupport::Behaviour::InPieces(words, {words.size()}, 1500));
    ASSERT_TRUE(server.listening()) << server.error();
    Open();
    SetText(IDC_HOST, "127.0.0.1");
    SetText(IDC_INTERVAL, "1");
    Select(IDC_DAYTIME);
    GoByHand();
    ProbeTick();  // due, skipped
    ASSERT_EQ(sentCount, 1);
    ASSERT_TRUE(dayTimePending);

    // The server's words come after the skipped tick: the read event ends the probe.
    ASSERT_TRUE(platform::testing::ProcessMessagesUntil([] { return receivedCount == 1; }));
    EXPECT_FALSE(dayTimePending);
    EXPECT_EQ(Text(IDC_RESULT).rfind("Time from 127.0.0.1: Mon Jul  1", 0), 0u) << Text(IDC_RESULT);
    EXPECT_FALSE(resultIsError);

    ProbeTick();
    EXPECT_EQ(sentCount, 2);
    EXPECT_TRUE(dayTimePending);
}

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

// A Time reply whose clock setting waits for the time service: the probing goes on meanwhile,
// and a reply that comes before the answer asks no second question. The answer is posted here
// in the service's place.
TEST_F(DispatchTest, DueTicksWhileTheClockAnswerIsAwaitedProbeOnAndAskNothingMore) {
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
    const std::string waiting =
        "Time from 127.0.0.1: Mon Jul 01 12:00:00 1996 GMT\r\nSetting the clock..";
    EXPECT_EQ(Text(IDC_RESULT), waiting);

    ProbeTick();
    EXPECT_EQ(sentCount, 2) << "the clock's answer holds back no probe";
    ASSERT_TRUE(platform::testing::ProcessMessagesUntil([] { return receivedCount == 2; }));
    EXPECT_EQ(Text(IDC_RESULT), waiting);
    EXPECT_EQ(settings, 1) << "one question to the service at a time";

    PostMessage(dialog, WM_CLOCK_NOTIFY, 0, 0);
    platform::testing::ProcessMessages(300);
    EXPECT_EQ(Text(IDC_RESULT), "Time from 127.0.0.1: Mon Jul 01 12:00:00 1996 GMT");
    EXPECT_FALSE(clockAsked);
    ProbeTick();
    ASSERT_TRUE(platform::testing::ProcessMessagesUntil([] { return receivedCount == 3; }));
    EXPECT_EQ(settings, 2) << "once answered, the next reply asks again";
}

// Stop while the clock's answer is awaited, then Go: the first tick probes at once.
TEST_F(DispatchTest, GoAfterStopProbesAtOnceWhileTheClockAnswerIsAwaited) {
    testsupport::LoopbackServer server(testsupport::TIME_PORT,
                                       testsupport::Behaviour::TimeReply(2208988800u + 836222400u));
    ASSERT_TRUE(server.listening()) << server.error();
    platform::testing::SetClockRecorder([](std::int64_t) { return CLOCK_ASKED; });
    Open();
    SetText(IDC_HOST, "127.0.0.1");
    SetText(IDC_INTERVAL, "60");
    Select(IDC_TIME);
    GoByHand();
    ASSERT_TRUE(platform::testing::ProcessMessagesUntil([] { return receivedCount == 1; }));
    ASSERT_TRUE(clockAsked);

    Command(IDC_STOP);
    GoByHand();
    EXPECT_EQ(sentCount, 1) << "Go's first tick probes";
    EXPECT_TRUE(platform::testing::ProcessMessagesUntil([] { return receivedCount == 1; }));
    EXPECT_EQ(server.acceptedCount(), 2);
}

}  // namespace
}  // namespace apptest
