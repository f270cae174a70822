// A Time reply whose clock setting goes to the stand-in time service: the service's answer
// decides the result line, and the program above the clock is none the wiser.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/sockets/winsock.h"
#include "platform/system/testing.h"
#include "private_bus.h"
#include "probes/control_ids.h"
#include "probes/dialog.h"
#include "probes/probe_connection.h"
#include "probes/services.h"
#include "support/loopback_server.h"
#include "support/probe_dialog.h"

namespace desktoptest {
namespace {

constexpr std::uint32_t JULY_1996 = 836222400u + 2208988800u;  // 1 Jul 1996 12:00 UTC
const std::string DATE = "Time from 127.0.0.1: Mon Jul 01 05:00:00 1996 PDT";

struct ReplyCase {
    const char* name;
    const char* behaviour;
    std::string added;  // what follows the date in the result line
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
        ASSERT_EQ(WSAStartup(0x0101, &wsaData), 0);
    }
    void TearDown() override {
        WSACleanup();
        platform::testing::SetDirectClock({});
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
    dialog.setText(IDC_ZONE, "PST8PDT");
    ASSERT_TRUE(OpenTime("127.0.0.1")) << dialog.text(IDC_RESULT);
    ASSERT_TRUE(dialog.waitForEvent(static_cast<WORD>(FD_READ)));
    ReadTimeReply();
    CloseTime();

    EXPECT_EQ(dialog.text(IDC_RESULT), DATE + GetParam().added);
    EXPECT_EQ(resultIsError, FALSE) << "a reply used is a result, whatever the clock said";
    EXPECT_EQ(receivedCount, 1);
    EXPECT_EQ(bus.calls().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TimeReplyThroughTheService,
    ::testing::Values(ReplyCase{"SetAddsNothing", "set", ""},
                      ReplyCase{"TimeSynchronisationOn", "ntp",
                                "\r\nClock not set: Automatic time synchronization is enabled"},
                      ReplyCase{"PolkitSaysNo", "auth",
                                "\r\nClock not set: Interactive authentication required."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace desktoptest
