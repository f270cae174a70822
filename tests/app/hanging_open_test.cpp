// A tick whose lookup or connect hangs: Stop ends the open at once, and a failure that belongs to
// the stopped cycle is never told and stops nothing; a host that drops connection requests is
// told as a timed-out connect once the socket library gives up, and the cycle stops.
#include <QElapsedTimer>
#include <QTimer>
#include <memory>

#include "hanging_resolver.h"
#include "platform/dialogs/dialog_calls.h"
#include "platform/sockets/seams.h"
#include "platform/system/testing/hooks.h"
#include "platform/windows/blocking_wait.h"
#include "platform/windows/testing/hooks.h"
#include "platform/windows/window_system.h"
#include "torvin_fixture.h"

namespace apptest {
namespace {

// Without the Stop the open would wait for the connect limit; past this the test ends it.
constexpr int RESCUE_MS = 3000;
constexpr int STOP_AFTER_MS = 200;
const std::string TIMED_OUT =
    "Had to Stop - Winsock error #10060 CONNECTION TIMED OUT:\n\rCouldn't connect socket\n\r"
    "Please connect first";

struct StopCase {
    const char* name;
    bool inLookup;  // the tick waits in a name lookup rather than in a connect
};

void PrintTo(const StopCase& row, std::ostream* out) {
    *out << row.name;
}

class StopWhileAnOpenHangs : public TorvinTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopWhileAnOpenHangs, EndsItAtOnceAndItsFailureIsNeverTold) {
    testsupport::HangingPort hanging(testsupport::TOVO_PORT);
    ASSERT_TRUE(hanging.ready());
    std::unique_ptr<HangingResolver> resolver;
    if (GetParam().inLookup) {
        resolver = std::make_unique<HangingResolver>();
        if (!resolver->ready())
            GTEST_SKIP() << "no resolver of the test's own: " << resolver->error();
    }
    Open();
    SetText(IDC_HOST, GetParam().inLookup ? "hanging.example" : "127.0.0.1");
    SetText(IDC_RESULT, "before");

    bool stopped = false;
    bool waitingAtStop = false;
    QTimer::singleShot(STOP_AFTER_MS, [&] {
        stopped = true;
        waitingAtStop = platform::blocking::InProgress();
        PostMessage(dialog, WM_COMMAND, static_cast<WPARAM>(IDC_STOP), 0);
    });
    bool rescued = false;
    QTimer::singleShot(RESCUE_MS, [&] {
        rescued = true;
        if (WSAIsBlocking()) WSACancelBlockingCall();
    });
    Command(IDC_GO);
    KillTimer(dialog, timerId);
    platform::testing::ProcessMessagesUntil([&] { return stopped; }, RESCUE_MS);
    platform::testing::ProcessMessages(300);

    ASSERT_TRUE(stopped);
    EXPECT_TRUE(waitingAtStop) << "Stop came while the open waited";
    EXPECT_FALSE(rescued) << "the open still waited after Stop";
    EXPECT_FALSE(platform::blocking::InProgress());
    EXPECT_EQ(Text(IDC_RESULT), "before") << "the stopped cycle's failure is not told";
    EXPECT_EQ(sentCount, 0);
    EXPECT_EQ(platform::testing::BeepCount(), 1) << "Stop's own beep, and no second Stop";
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_GO)));

    // Another host that answers, and Go: probed at once.
    testsupport::LoopbackServer daytime(testsupport::DAYTIME_PORT,
                                        testsupport::Behaviour::SendThenClose("now\r\n"));
    ASSERT_TRUE(daytime.listening()) << daytime.error();
    Select(IDC_DAYTIME);
    SetText(IDC_HOST, "127.0.0.1");
    GoByHand();
    EXPECT_EQ(sentCount, 1);
    EXPECT_EQ(Text(IDC_SENT), "1");
    EXPECT_TRUE(daytime.waitForAccepted(1));
    EXPECT_EQ(platform::testing::BeepCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Waits, StopWhileAnOpenHangs,
                         ::testing::Values(StopCase{"InConnect", false},
                                           StopCase{"InLookup", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The socket library gives up on a host that drops connection requests (its limit is
// shortened here): the open fails as any failed connect does, and the cycle stops.
TEST_F(TorvinTest, AConnectNobodyAnswersIsToldAsTimedOutAndStopsTheCycle) {
    testsupport::HangingPort hanging(testsupport::TOVO_PORT);
    ASSERT_TRUE(hanging.ready());
    platform::testing::SetConnectLimit(std::chrono::milliseconds{500});
    Open();
    SetText(IDC_HOST, "127.0.0.1");
    Command(IDC_GO);
    KillTimer(dialog, timerId);
    const bool told = platform::testing::ProcessMessagesUntil(
        [&] { return platform::testing::BeepCount() == 1; }, RESCUE_MS);
    platform::testing::SetConnectLimit(std::chrono::milliseconds{0});

    ASSERT_TRUE(told) << Text(IDC_RESULT);
    EXPECT_EQ(Text(IDC_RESULT), TIMED_OUT);
    EXPECT_TRUE(resultIsError);
    EXPECT_EQ(sentCount, 0);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_GO))) << "Stop ran";
}

}  // namespace
}  // namespace apptest
