// A Time reply whose clock setting goes to the stand-in time service, read through the probe
// cycle's own dispatcher from a server that closes after its four bytes, as RFC 868 servers
// do: one request a reply, and the service's answer decides the result line whatever else
// the connection does meanwhile.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "app/probe_cycle.h"
#include "platform/sockets/winsock.h"
#include "platform/system/seams.h"
#include "platform/windows/testing/hooks.h"
#include "private_bus.h"
#include "probes/dialog_state.h"
#include "probes/probe_connection.h"
#include "probes/services.h"
#include "resources/control_ids.h"
#include "support/loopback_server.h"
#include "support/program/probe_dialog.h"

namespace desktoptest {
namespace {

constexpr std::uint32_t JULY_1996 = 836222400u + 2208988800u;  // 1 Jul 1996 12:00 UTC
const std::string DATE = "Time from 127.0.0.1: Mon Jul 01 05:00:00 1996 PDT";
const QString CALL = QStringLiteral("xbb 836222400000000 false true may-ask");
constexpr int SHORT_TIMEOUT_MS = 1500;  // beyond the slow stand-in's half second

struct ReplyCase {
    const char* name;
    const char* behaviour;
    std::string added;  // what follows the date in the result line once the service answered
};

void PrintTo(const ReplyCase& row, std::ostream* out) {
    *out << row.name;
}

class TimeReplyThroughTheService : public ::testing::TestWithParam<ReplyCase> {
   protected:
    void SetUp() override {
        ASSERT_TRUE(bus.start()) << bus.errors().toStdString();
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().toLocal8Bit().constData(), 1);
        platform::testing::SetDirectClock([](std::int64_t) { return EPERM; });
        platform::testing::SetTimeServiceTimeout(SHORT_TIMEOUT_MS);
        ASSERT_EQ(WSAStartup(0x0101, &wsaData), 0);
        // The socket events go to the probe cycle, as the main dialog hands them on.
        dialog.onSocketNotify = [](WORD event) { DispatchSocketNotify(event); };
    }
    void TearDown() override {
        ClosePendingProbes();
        WSACleanup();
        platform::testing::SetDirectClock({});
        platform::testing::SetTimeServiceTimeout(0);
    }

    // Opens a Time probe of the loopback server as a due tick does.
    void Probe() {
        dialog.setText(IDC_ZONE, "PST8PDT");
        ASSERT_TRUE(OpenTime("127.0.0.1")) << dialog.text(IDC_RESULT);
        timePending = 1;
    }

    PrivateBus bus;
    WSADATA wsaData{};
    testsupport::ProbeDialog dialog;
};

TEST_P(TimeReplyThroughTheService, ShowsTheServicesAnswerAfterTheDate) {
    ASSERT_TRUE(bus.startTimeService(QString::fromLatin1(GetParam().behaviour)))
        << bus.errors().toStdString();
    testsupport::LoopbackServer server(testsupport::TIME_PORT,
                                       testsupport::Behaviour::TimeReply(JULY_1996));
    ASSERT_TRUE(server.listening()) << server.error();
    ASSERT_NO_FATAL_FAILURE(Probe());
    ASSERT_TRUE(dialog.waitForClockAnswer()) << dialog.text(IDC_RESULT);
    // The connection's end, and whatever else is queued, comes and goes.
    platform::testing::ProcessMessages(300);

    EXPECT_EQ(dialog.text(IDC_RESULT), DATE + GetParam().added);
    EXPECT_EQ(resultIsError, FALSE) << "a reply used is a result, whatever the clock said";
    EXPECT_EQ(receivedCount, 1);
    EXPECT_EQ(timePending, 0) << "the probe is over";
    EXPECT_FALSE(clockAsked);
    EXPECT_EQ(dialog.clockAnswers.size(), 1u);
    EXPECT_EQ(bus.calls(), QStringList{CALL}) << "one request a reply";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TimeReplyThroughTheService,
    ::testing::Values(ReplyCase{"SetAddsNothing", "set", ""},
                      ReplyCase{"SlowSetAddsNothing", "slow", ""},
                      ReplyCase{"TimeSynchronisationOn", "ntp",
                                "\r\nClock not set: Automatic time synchronization is enabled"},
                      ReplyCase{"PolkitSaysNo", "auth",
                                "\r\nClock not set: Interactive authentication required."},
                      ReplyCase{"NoAnswerInTime", "silent",
                                "\r\nClock not set: the time service gave no answer in time"}),
    [](const auto& info) { return std::string(info.param.name); });

// Stop closes the probe; the answer that comes after it is still told on the line.
TEST_F(TimeReplyThroughTheService, AnAnswerAfterStopIsStillTold) {
    ASSERT_TRUE(bus.startTimeService(QStringLiteral("ntp"))) << bus.errors().toStdString();
    testsupport::LoopbackServer server(testsupport::TIME_PORT,
                                       testsupport::Behaviour::TimeReply(JULY_1996));
    ASSERT_NO_FATAL_FAILURE(Probe());
    ASSERT_TRUE(platform::testing::ProcessMessagesUntil([] { return receivedCount == 1; }));
    ClosePendingProbes();
    ASSERT_TRUE(dialog.waitForClockAnswer());
    EXPECT_EQ(dialog.text(IDC_RESULT),
              DATE + "\r\nClock not set: Automatic time synchronization is enabled");
}

}  // namespace
}  // namespace desktoptest
