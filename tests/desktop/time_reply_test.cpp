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
constexpr int SHORT_WAIT_MS = 1500;  // beyond the slow stand-in's half second

struct ReplyCase {
    const char* name;
    const char* behaviour;
    std::string added;  // what follows the date in the result line once the service answered
};

void PrintTo(const ReplyCase& row, std::ostream* out) {
    *out << row.name;
}

// A private system bus with the stand-in on it, and the probe cycle's dispatcher.
class ServiceBus : public ::testing::Test {
   protected:
    void SetUp() override {
        ASSERT_TRUE(bus.start()) << bus.errors().toStdString();
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().toLocal8Bit().constData(), 1);
        platform::testing::SetDirectClock([](std::int64_t) { return EPERM; });
        platform::testing::SetTimeServiceWait(SHORT_WAIT_MS);
        ASSERT_EQ(WSAStartup(0x0101, &wsaData), 0);
        // The socket events go to the probe cycle, as the main dialog hands them on.
        dialog.onSocketNotify = [](WORD event) { DispatchSocketNotify(event); };
    }
    void TearDown() override {
        ClosePendingProbes();
        WSACleanup();
        platform::testing::SetDirectClock({});
        platform::testing::SetTimeServiceWait(0);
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

class TimeReplyThroughTheService : public ServiceBus,
                                   public ::testing::WithParamInterface<ReplyCase> {};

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
                      ReplyCase{"PolkitCannotAsk", "auth",
                                "\r\nClock not set: Interactive authentication required."}),
    [](const auto& info) { return std::string(info.param.name); });

// A service that does not answer within the program's wait: the line says that whether the
// clock was set is not known, and the question stays out for its answer.
TEST_F(TimeReplyThroughTheService, NoAnswerWithinTheWaitIsToldAsNotKnown) {
    ASSERT_TRUE(bus.startTimeService(QStringLiteral("silent"))) << bus.errors().toStdString();
    testsupport::LoopbackServer server(testsupport::TIME_PORT,
                                       testsupport::Behaviour::TimeReply(JULY_1996));
    ASSERT_NO_FATAL_FAILURE(Probe());
    ASSERT_TRUE(dialog.waitForClockAnswer()) << dialog.text(IDC_RESULT);
    EXPECT_EQ(dialog.text(IDC_RESULT),
              DATE + "\r\nClock setting unknown: the time service has not answered in 2 minutes");
    EXPECT_EQ(resultIsError, FALSE);
    EXPECT_TRUE(clockAsked) << "the answer may still come";
}

// A refusal is the run's answer: the replies after it are told it without asking again, and
// the next Go asks again. A refusal because the clock is kept by a network time service asked
// nobody, and is asked again at every reply.
struct RefusalCase {
    const char* name;
    const char* behaviour;
    std::string added;
    int callsForTwoReplies;
};

void PrintTo(const RefusalCase& row, std::ostream* out) {
    *out << row.name;
}

class RefusalsInARun : public ServiceBus, public ::testing::WithParamInterface<RefusalCase> {
   protected:
    // One probe of the loopback server, read to its end and its answer awaited.
    void ProbeAndAwait() {
        testsupport::LoopbackServer server(testsupport::TIME_PORT,
                                           testsupport::Behaviour::TimeReply(JULY_1996));
        ASSERT_TRUE(server.listening()) << server.error();
        const std::int32_t received = receivedCount;
        ASSERT_NO_FATAL_FAILURE(Probe());
        ASSERT_TRUE(platform::testing::ProcessMessagesUntil(
            [&] { return receivedCount == received + 1 && !clockAsked; }));
        platform::testing::ProcessMessages(200);
    }
};

TEST_P(RefusalsInARun, AreRememberedUntilTheNextGo) {
    const RefusalCase& row = GetParam();
    ASSERT_TRUE(bus.startTimeService(QString::fromLatin1(row.behaviour)))
        << bus.errors().toStdString();
    ASSERT_NO_FATAL_FAILURE(ProbeAndAwait());
    EXPECT_EQ(dialog.text(IDC_RESULT), DATE + row.added);
    ASSERT_NO_FATAL_FAILURE(ProbeAndAwait());
    EXPECT_EQ(dialog.text(IDC_RESULT), DATE + row.added) << "the same words";
    EXPECT_EQ(bus.calls().size(), row.callsForTwoReplies);

    ForgetClockRefusal();  // as Go does
    ASSERT_NO_FATAL_FAILURE(ProbeAndAwait());
    EXPECT_EQ(dialog.text(IDC_RESULT), DATE + row.added);
    EXPECT_EQ(bus.calls().size(), row.callsForTwoReplies + 1) << "a new run asks again";
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusalsInARun,
    ::testing::Values(RefusalCase{"PolkitCannotAsk", "auth",
                                  "\r\nClock not set: Interactive authentication required.", 1},
                      RefusalCase{"TimeSynchronisationOn", "ntp",
                                  "\r\nClock not set: Automatic time synchronization is enabled",
                                  2}),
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
