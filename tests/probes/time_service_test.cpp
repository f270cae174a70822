// The Time service against loopback RFC 868 servers on port 37: what reaches the result line,
// the clock recorder, the Received count and the program's TZ.
#include <optional>
#include <ostream>

#include "platform/system/environment.h"
#include "probe_fixture.h"
#include "probes/services.h"

namespace {

using testsupport::Behaviour;
using testsupport::LoopbackServer;

constexpr std::uint32_t SECONDS_1900_TO_1970 = 2208988800u;
constexpr std::uint32_t JULY_1996 = 836222400u + SECONDS_1900_TO_1970;  // 1 Jul 1996 12:00 UTC
constexpr int EPERM_NUMBER = 1;

std::string FourBytes(std::uint32_t value) {
    return Behaviour::TimeReply(value).bytes;
}

struct TimeCase {
    const char* name;
    Behaviour server;
    std::string zone;
    int clockAnswer;
    std::string expectedText;  // after "Time from 127.0.0.1"
    bool expectedError;
    std::vector<std::int64_t> expectedClock;
    int expectedReceived;
    std::optional<std::string> expectedTz;  // nullopt: TZ absent
};

void PrintTo(const TimeCase& row, std::ostream* out) {
    *out << row.name;
}

const char* const NOT_IN = " didn't come in..";

class TimeReplyRows : public ProbeTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(TimeReplyRows, ShowTheDateSetTheClockAndCount) {
    const TimeCase& row = GetParam();
    clockAnswer = row.clockAnswer;
    PutEnvironment("TZ=JST-9");  // an earlier reply's zone
    LoopbackServer server(testsupport::TIME_PORT, row.server);
    ASSERT_TRUE(server.listening()) << server.error();
    dialog.setText(IDC_ZONE, row.zone);
    ASSERT_TRUE(OpenTime(LOOPBACK)) << resultLine();
    ASSERT_TRUE(dialog.waitForEvent(static_cast<WORD>(FD_READ)));
    ReadTimeReply();
    CloseTime();

    EXPECT_EQ(resultLine(), "Time from 127.0.0.1" + row.expectedText);
    EXPECT_EQ(resultIsError, row.expectedError ? TRUE : FALSE);
    EXPECT_EQ(clockSettings, row.expectedClock);
    EXPECT_EQ(receivedCount, row.expectedReceived);
    EXPECT_EQ(dialog.text(IDC_RECEIVED), std::to_string(row.expectedReceived));
    const char* tz = GetEnvironment("TZ");
    EXPECT_EQ(tz ? std::optional<std::string>(tz) : std::nullopt, row.expectedTz);
}

const std::string zone40 = "EST5" + std::string(33, ' ') + "EDT";

INSTANTIATE_TEST_SUITE_P(
    Rows, TimeReplyRows,
    ::testing::Values(
        TimeCase{"FourGoodBytes",
                 Behaviour::TimeReply(JULY_1996),
                 "PST8PDT",
                 0,
                 ": Mon Jul 01 05:00:00 1996 PDT",
                 false,
                 {836222400},
                 1,
                 "PST8PDT"},
        TimeCase{"OnlyFourBytesAreRead",
                 Behaviour::SendThenClose(FourBytes(JULY_1996) + "trailing bytes"),
                 "GMT0",
                 0,
                 ": Mon Jul 01 12:00:00 1996 GMT",
                 false,
                 {836222400},
                 1,
                 "GMT0"},
        TimeCase{"EmptyZoneRemovesTzAndTakesDefaults",
                 Behaviour::TimeReply(JULY_1996),
                 "",
                 0,
                 ": Mon Jul 01 08:00:00 1996 EDT",
                 false,
                 {836222400},
                 1,
                 std::nullopt},
        TimeCase{"ZoneOf40CharactersUsesFirst39",
                 Behaviour::TimeReply(JULY_1996),
                 zone40,
                 0,
                 ": Mon Jul 01 07:00:00 1996 EST",
                 false,
                 {836222400},
                 1,
                 zone40.substr(0, 39)},
        TimeCase{"NoBytes", Behaviour::CloseAtOnce(), "PST8PDT", 0, NOT_IN, true, {}, 0, "JST-9"},
        TimeCase{"ThreeBytes",
                 Behaviour::SendThenClose(FourBytes(JULY_1996).substr(0, 3)),
                 "PST8PDT",
                 0,
                 NOT_IN,
                 true,
                 {},
                 0,
                 "JST-9"},
        TimeCase{"FourZeroBytesAreTheWrapMomentRefused",
                 Behaviour::TimeReply(0),
                 "PST8PDT",
                 0,
                 NOT_IN,
                 true,
                 {},
                 0,
                 "JST-9"},
        TimeCase{"ClockRefused",
                 Behaviour::TimeReply(JULY_1996),
                 "PST8PDT",
                 EPERM_NUMBER,
                 ": Mon Jul 01 05:00:00 1996 PDT\r\nClock not set: Operation not permitted",
                 false,
                 {836222400},
                 1,
                 "PST8PDT"},
        TimeCase{"FirstReplyAfterWrap",
                 Behaviour::TimeReply(1),
                 "GMT0",
                 0,
                 ": Thu Feb 07 06:28:17 2036 GMT",
                 false,
                 {2085978497},
                 1,
                 "GMT0"},
        TimeCase{"LastReplyBefore2038",
                 Behaviour::TimeReply(61505151),
                 "GMT0",
                 0,
                 ": Tue Jan 19 03:14:07 2038 GMT",
                 false,
                 {2147483647},
                 1,
                 "GMT0"},
        TimeCase{"Before1970NeverSetsTheClock",
                 Behaviour::TimeReply(SECONDS_1900_TO_1970 - 1),
                 "GMT0",
                 0,
                 ": Wed Dec 31 23:59:59 1969 GMT\r\nClock not set: time before 1980",
                 false,
                 {},
                 1,
                 "GMT0"},
        TimeCase{"LastSecondBefore1980LocalStandardTime",
                 Behaviour::TimeReply(315550799u + SECONDS_1900_TO_1970),
                 "EST5EDT",
                 0,
                 ": Mon Dec 31 23:59:59 1979 EST\r\nClock not set: time before 1980",
                 false,
                 {},
                 1,
                 "EST5EDT"},
        TimeCase{"First1980SecondLocalStandardTime",
                 Behaviour::TimeReply(315550800u + SECONDS_1900_TO_1970),
                 "EST5EDT",
                 0,
                 ": Tue Jan 01 00:00:00 1980 EST",
                 false,
                 {315550800},
                 1,
                 "EST5EDT"}),
    [](const auto& info) { return std::string(info.param.name); });

class TimeReplyTest : public ProbeTest {};

TEST_F(TimeReplyTest, ResetShowsTheReceiveError) {
    LoopbackServer server(testsupport::TIME_PORT, Behaviour::NeverAnswer());
    ASSERT_TRUE(OpenTime(LOOPBACK)) << resultLine();
    ASSERT_TRUE(server.waitForAccepted(1));
    server.resetConnections();
    ASSERT_TRUE(server.waitForFinished(1));
    ASSERT_TRUE(dialog.waitForEvent(static_cast<WORD>(FD_READ)));
    ReadTimeReply();
    CloseTime();
    EXPECT_EQ(resultLine(),
              "Recv Winsock error #10054 CONNECTION RESET BY HOST; service probably not running");
    EXPECT_TRUE(resultIsError);
    EXPECT_EQ(receivedCount, 0);
}

TEST_F(TimeReplyTest, NothingYetLeavesReadingInThePreviousColour) {
    LoopbackServer server(testsupport::TIME_PORT, Behaviour::NeverAnswer());
    ShowResult("earlier", TRUE);
    ASSERT_TRUE(OpenTime(LOOPBACK)) << resultLine();
    ASSERT_TRUE(dialog.waitForEvent(static_cast<WORD>(FD_WRITE)));
    ReadTimeReply();
    CloseTime();
    EXPECT_EQ(resultLine(), "Reading");
    EXPECT_TRUE(resultIsError);
    EXPECT_TRUE(clockSettings.empty());
    EXPECT_EQ(receivedCount, 0);
}

TEST_F(TimeReplyTest, FailedOpenShowsWhyAndAnswersZero) {
    EXPECT_FALSE(OpenTime(LOOPBACK));
    EXPECT_EQ(dayTimeSocket, INVALID_SOCKET);
    EXPECT_TRUE(resultIsError);
}

}  // namespace
