// The Time service against loopback RFC 868 servers on port 37: what reaches the result line,
// the clock recorder, the Received count and the program's TZ.
#include <optional>
#include <ostream>

#include "platform/system/clock.h"
#include "platform/system/environment.h"
#include "platform/windows/testing/hooks.h"
#include "probe_fixture.h"
#include "probes/services.h"

namespace {

using testsupport::Behaviour;
using testsupport::LoopbackServer;

// Plays a server on loopback that sends chosen bytes, runs OpenTime, the reads and CloseTime
// against it, and compares everything the reply may change. The first table covers whole, cut and
// split replies and the date arithmetic; the second covers the clock's answer that arrives later
// as a message. The recorder from ProbeTest stands in for the clock: it notes each instant asked
// for and returns clockAnswer, so a test must set clockAnswer before the reply is read. The result
// line, error flag, counters and clockAsked are the program's own shared state.
constexpr std::uint32_t SECONDS_1900_TO_1970 = 2208988800u;
// The sum is 3045211200: it fits 32 unsigned bits but would overflow a signed int, so both terms
// must stay unsigned.
constexpr std::uint32_t JULY_1996 = 836222400u + SECONDS_1900_TO_1970;  // 1 Jul 1996 12:00 UTC
constexpr int EPERM_NUMBER = 1;

// Takes the bytes from TimeReply itself, so the cut, split and lengthened replies share their
// encoding with the whole ones.
std::string FourBytes(std::uint32_t value) {
    return Behaviour::TimeReply(value).bytes;
}

// One reply and everything it should leave behind. A row whose reply is unusable expects NOT_IN,
// the error flag, no clock setting, a count of 0 and the old TZ, all together.
struct TimeCase {
    const char* name;
    Behaviour server;
    // Typed into the zone field before the probe. It alters the date shown and TZ, but not the
    // instant set: 836222400 is recorded under PST8PDT and GMT0 alike.
    std::string zone;
    // What the recorder returns: 0 accepts the setting, and an error number adds a "Clock not set"
    // line under the date.
    int clockAnswer;
    std::string expectedText;  // after "Time from 127.0.0.1"
    // True only when no usable reply came. A refused clock or a date before 1980 still shows as an
    // ordinary result.
    bool expectedError;
    // Seconds since 1970. A reply with its top bit set counts from 1900; one with it clear has
    // wrapped and gains 2^32. So 1 becomes 1 + 4294967296 - 2208988800 = 2085978497, and
    // 0x80000000 becomes -61505152, in 1968. The later values exceed 31 bits, hence int64.
    std::vector<std::int64_t> expectedClock;
    // Counts replies that gave a date, whether or not the clock was then set.
    int expectedReceived;
    std::optional<std::string> expectedTz;  // nullopt: TZ absent
};

// Lets gtest show the row's name when it reports a parameter.
void PrintTo(const TimeCase& row, std::ostream* out) {
    *out << row.name;
}

// Follows the host directly, without the colon that comes before a date. Four zero bytes give this
// text as well: they are treated as no reply, although the value 1 is accepted.
const char* const NOT_IN = " didn't come in..";

// Reads the reply as the probe cycle does: one read a read event, until the read is over.
// Answers how many reads that took.
int ReadWholeReply(testsupport::ProbeDialog& dialog) {
    // The limit keeps a read that never reports its end from looping forever. A reply in two
    // pieces needs more than one pass.
    for (int reads = 1; reads <= 8; ++reads) {
        // A server that closes without sending must raise a read event too, or the NoBytes row
        // would end here with -1.
        if (!dialog.waitForEvent(static_cast<WORD>(FD_READ))) return -1;
        // Forgets the event just handled, so that the next wait needs a new one and does not
        // return at once on the old.
        dialog.events.clear();
        // True means the read is over, for good or ill; false means that more bytes are awaited.
        if (ReadTimeReply()) return reads;
    }
    return -1;
}

class TimeReplyRows : public ProbeTest, public ::testing::WithParamInterface<TimeCase> {};

// Runs one whole probe per row, then compares the line, the flag, the clock, the count and TZ. The
// counts are compared as absolute values, so each test must start from zero.
TEST_P(TimeReplyRows, ShowTheDateSetTheClockAndCount) {
    const TimeCase& row = GetParam();
    clockAnswer = row.clockAnswer;
    // Differs from every zone in the table, so a row that expects "JST-9" proves that an unusable
    // reply left TZ alone.
    PutEnvironment("TZ=JST-9");  // an earlier reply's zone
    LoopbackServer server(testsupport::TIME_PORT, row.server);
    ASSERT_TRUE(server.listening()) << server.error();
    dialog.setText(IDC_ZONE, row.zone);
    // The server must be listening by now, as the open connects at once and fails if it is
    // refused.
    ASSERT_TRUE(OpenTime(LOOPBACK)) << resultLine();
    ASSERT_GT(ReadWholeReply(dialog), 0) << "the read never ended";
    CloseTime();

    EXPECT_EQ(resultLine(), "Time from 127.0.0.1" + row.expectedText);
    EXPECT_EQ(resultIsError, row.expectedError ? TRUE : FALSE);
    // Compares the whole list, so a second request for the same instant fails as surely as a
    // missing one.
    EXPECT_EQ(clockSettings, row.expectedClock);
    EXPECT_EQ(receivedCount, row.expectedReceived);
    // The number on the dialog must follow the counter, not just the variable.
    EXPECT_EQ(dialog.text(IDC_RECEIVED), std::to_string(row.expectedReceived));
    const char* tz = GetEnvironment("TZ");
    // A null pointer means that TZ is absent, which is kept apart from a TZ that is present but
    // empty.
    EXPECT_EQ(tz ? std::optional<std::string>(tz) : std::nullopt, row.expectedTz);
}

// 4 + 33 + 3 = 40 characters. Cut to 39 it ends in "ED", and the row expects standard time: 12:00
// UTC is shown as 07:00 EST, not 08:00 EDT.
const std::string zone40 = "EST5" + std::string(33, ' ') + "EDT";

// Neighbouring rows pin down the edges. 61505151 and 61505152 fall on either side of 2^31 seconds
// since 1970, and 0x7FFFFFFF and 0x80000000 on either side of the era switch, from 2104 back to
// 1968. The 1980 limit is taken in local standard time: 315550799 is already 1980 in UTC but still
// 23:59:59 on 31 December 1979 in EST, so it is refused, and one second later is accepted.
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
        TimeCase{"FirstReplyFrom2038",
                 Behaviour::TimeReply(61505152),
                 "GMT0",
                 0,
                 ": Tue Jan 19 03:14:08 2038 GMT",
                 false,
                 {2147483648},
                 1,
                 "GMT0"},
        TimeCase{"June2040InDaylightTime",
                 Behaviour::TimeReply(136186304),
                 "PST8PDT",
                 0,
                 ": Fri Jun 01 05:00:00 2040 PDT",
                 false,
                 {2222164800},
                 1,
                 "PST8PDT"},
        TimeCase{"February2100HasNo29th",
                 Behaviour::TimeReply(2021520704),
                 "EST5EDT",
                 0,
                 ": Sun Feb 28 07:00:00 2100 EST",
                 false,
                 {4107499200},
                 1,
                 "EST5EDT"},
        TimeCase{"March2100FollowsThe28th",
                 Behaviour::TimeReply(2021607104),
                 "EST5EDT",
                 0,
                 ": Mon Mar 01 07:00:00 2100 EST",
                 false,
                 {4107585600},
                 1,
                 "EST5EDT"},
        TimeCase{"February2104",
                 Behaviour::TimeReply(2145763904),
                 "GMT0",
                 0,
                 ": Wed Feb 06 12:00:00 2104 GMT",
                 false,
                 {4231742400},
                 1,
                 "GMT0"},
        TimeCase{"LastValueBeforeTheTopBitFlipsIsTheLastMoment",
                 Behaviour::TimeReply(0x7FFFFFFFu),
                 "GMT0",
                 0,
                 ": Tue Feb 26 09:42:23 2104 GMT",
                 false,
                 {4233462143},
                 1,
                 "GMT0"},
        TimeCase{"TopBitSetIsTheFirstMoment",
                 Behaviour::TimeReply(0x80000000u),
                 "GMT0",
                 0,
                 ": Sat Jan 20 03:14:08 1968 GMT\r\nClock not set: time before 1980",
                 false,
                 {},
                 1,
                 "GMT0"},
        TimeCase{"LastValueOfTheFirstEra",
                 Behaviour::TimeReply(0xFFFFFFFFu),
                 "GMT0",
                 0,
                 ": Thu Feb 07 06:28:15 2036 GMT",
                 false,
                 {2085978495},
                 1,
                 "GMT0"},
        TimeCase{"In1975StillBefore1980",
                 Behaviour::TimeReply(2379844800u),
                 "EST5EDT",
                 0,
                 ": Sun Jun 01 08:00:00 1975 EDT\r\nClock not set: time before 1980",
                 false,
                 {},
                 1,
                 "EST5EDT"},
        TimeCase{"TwoPiecesWithAPauseAreOneReply",
                 Behaviour::InPieces(FourBytes(JULY_1996), {2, 2}, 150),
                 "PST8PDT",
                 0,
                 ": Mon Jul 01 05:00:00 1996 PDT",
                 false,
                 {836222400},
                 1,
                 "PST8PDT"},
        TimeCase{"OneByteThenThreeAreOneReply",
                 Behaviour::InPieces(FourBytes(JULY_1996), {1, 3}, 150),
                 "PST8PDT",
                 0,
                 ": Mon Jul 01 05:00:00 1996 PDT",
                 false,
                 {836222400},
                 1,
                 "PST8PDT"},
        TimeCase{"TwoBytesThenTheCloseDidNotComeIn",
                 Behaviour::InPieces(FourBytes(JULY_1996).substr(0, 2), {1, 1}, 150),
                 "PST8PDT",
                 0,
                 NOT_IN,
                 true,
                 {},
                 0,
                 "JST-9"},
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

// A fixture of its own name, since gtest does not allow TEST_F and TEST_P in one suite.
class TimeReplyTest : public ProbeTest {};

TEST_F(TimeReplyTest, ResetShowsTheReceiveError) {
    LoopbackServer server(testsupport::TIME_PORT, Behaviour::NeverAnswer());
    ASSERT_TRUE(OpenTime(LOOPBACK)) << resultLine();
    // There must be an accepted connection before there is anything to reset.
    ASSERT_TRUE(server.waitForAccepted(1));
    server.resetConnections();
    ASSERT_TRUE(server.waitForFinished(1));
    // The reset reaches the program as a read event; the error itself comes out only when the
    // receive is tried.
    ASSERT_TRUE(dialog.waitForEvent(static_cast<WORD>(FD_READ)));
    EXPECT_TRUE(ReadTimeReply()) << "a failed receive ends the probe";
    CloseTime();
    // The error replaces the whole line, with no "Time from" and host before it.
    EXPECT_EQ(resultLine(),
              "Recv Winsock error #10054 CONNECTION RESET BY HOST; service probably not running");
    EXPECT_TRUE(resultIsError);
    EXPECT_EQ(receivedCount, 0);
}

// Calls the read with no data there. It must end the probe without judging it: the text changes to
// "Reading" while the error flag stays as the earlier result left it.
TEST_F(TimeReplyTest, NothingYetLeavesReadingInThePreviousColour) {
    LoopbackServer server(testsupport::TIME_PORT, Behaviour::NeverAnswer());
    ShowResult("earlier", TRUE);
    ASSERT_TRUE(OpenTime(LOOPBACK)) << resultLine();
    // Waiting for the write event makes sure that the connection stands, so the read finds it open
    // but empty.
    ASSERT_TRUE(dialog.waitForEvent(static_cast<WORD>(FD_WRITE)));
    EXPECT_TRUE(ReadTimeReply()) << "nothing to read yet ends the probe";
    CloseTime();
    EXPECT_EQ(resultLine(), "Reading");
    EXPECT_TRUE(resultIsError);
    EXPECT_TRUE(clockSettings.empty());
    EXPECT_EQ(receivedCount, 0);
}

// The time service's answer comes after the reply, as WM_CLOCK_NOTIFY; here the test posts it
// in the service's place. What the line says meanwhile and after, row by row.
struct AnswerCase {
    const char* name;
    bool lineMovesOn;  // another result is shown before the answer comes
    // 0 for a clock that was set, an error number for a refusal, or one of the TIME_SERVICE
    // values.
    int answer;        // the answer's lParam
    std::string finalLine;
};

void PrintTo(const AnswerCase& row, std::ostream* out) {
    *out << row.name;
}

// 12:00 UTC less the seven hours of PDT. The waiting and refusal texts are added below this line,
// and an acceptance leaves it bare.
const std::string JULY_LINE = "Time from 127.0.0.1: Mon Jul 01 05:00:00 1996 PDT";

class ClockAnswerRows : public ProbeTest, public ::testing::WithParamInterface<AnswerCase> {};

// Checks the state twice: after the reply, with the question open, and after the posted answer,
// which may change the line only if it still shows that reply.
TEST_P(ClockAnswerRows, TheLineTellsTheAnswerOfTheReplyItShows) {
    const AnswerCase& row = GetParam();
    // Makes the recorder say that the request was passed on and its outcome will follow, so
    // clockAsked stays set after the read.
    clockAnswer = CLOCK_ASKED;
    LoopbackServer server(testsupport::TIME_PORT, Behaviour::TimeReply(JULY_1996));
    dialog.setText(IDC_ZONE, "PST8PDT");
    ASSERT_TRUE(OpenTime(LOOPBACK)) << resultLine();
    ASSERT_GT(ReadWholeReply(dialog), 0);
    CloseTime();
    EXPECT_EQ(resultLine(), JULY_LINE + "\r\nSetting the clock..");
    EXPECT_EQ(resultIsError, FALSE);
    EXPECT_EQ(receivedCount, 1) << "the reply counts when it is used, whatever the clock says";
    EXPECT_TRUE(clockAsked);

    // Takes the line away from the reply, so the answer no longer has a text it belongs to.
    if (row.lineMovesOn) ShowResult("Daytime from 127.0.0.1: later", FALSE);
    // Posted, not sent: it waits in the queue until waitForClockAnswer lets the dialog handle it.
    PostMessage(dialog.handle(), WM_CLOCK_NOTIFY, 0, row.answer);
    ASSERT_TRUE(dialog.waitForClockAnswer());
    EXPECT_EQ(resultLine(), row.finalLine);
    EXPECT_EQ(resultIsError, FALSE);
    // A dropped answer closes the question too; otherwise later replies could not ask again.
    EXPECT_FALSE(clockAsked);
    EXPECT_EQ(clockSettings, std::vector<std::int64_t>{836222400}) << "asked once";
}

// The last two rows send a refusal and an acceptance after the line has moved on; both must leave
// the newer text untouched.
INSTANTIATE_TEST_SUITE_P(
    Answers, ClockAnswerRows,
    ::testing::Values(AnswerCase{"SetAddsNothing", false, 0, JULY_LINE},
                      AnswerCase{"RefusalAddsItsWords", false, EPERM_NUMBER,
                                 JULY_LINE + "\r\nClock not set: Operation not permitted"},
                      AnswerCase{"NoServiceSaysSo", false, TIME_SERVICE_ABSENT,
                                 JULY_LINE + "\r\nClock not set: Operation not permitted (no time "
                                             "service on the system bus)"},
                      AnswerCase{"AnUnexpectedAnswerLeavesItUnknown", false, TIME_SERVICE_UNCLEAR,
                                 JULY_LINE + "\r\nClock setting unknown: the time service gave "
                                             "an unexpected answer"},
                      AnswerCase{"AnswerAfterAnotherResultIsDropped", true, EPERM_NUMBER,
                                 "Daytime from 127.0.0.1: later"},
                      AnswerCase{"SetAfterAnotherResultIsDroppedToo", true, 0,
                                 "Daytime from 127.0.0.1: later"}),
    [](const auto& info) { return std::string(info.param.name); });

// Opens a Time probe and reads its whole reply, as the cycle does at a due tick.
void ProbeAndRead(testsupport::ProbeDialog& dialog) {
    // A failed assertion leaves only this helper, so the caller wraps the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(OpenTime(LOOPBACK)) << dialog.text(IDC_RESULT);
    ASSERT_GT(ReadWholeReply(dialog), 0);
    CloseTime();
}

// A reply that comes while the service still thinks about an earlier one asks nothing more:
// the line shows the newer date, and the answer, when it comes, is told under it.
TEST_F(TimeReplyTest, OneQuestionAtATimeAndItsAnswerToldUnderTheLatestReply) {
    clockAnswer = CLOCK_ASKED;
    dialog.setText(IDC_ZONE, "PST8PDT");
    // Each server lives for one pass, which frees the port before the next one listens on it. The
    // second reply is a minute later, so 05:01:00 shows which one the line holds.
    for (const std::uint32_t reply : {JULY_1996, JULY_1996 + 60}) {
        LoopbackServer server(testsupport::TIME_PORT, Behaviour::TimeReply(reply));
        ASSERT_NO_FATAL_FAILURE(ProbeAndRead(dialog));
    }
    const std::string later = "Time from 127.0.0.1: Mon Jul 01 05:01:00 1996 PDT";
    EXPECT_EQ(resultLine(), later + "\r\nSetting the clock..");
    // Only the first instant was asked for; the second reply found the question open.
    EXPECT_EQ(clockSettings, std::vector<std::int64_t>{836222400}) << "asked once";
    EXPECT_EQ(receivedCount, 2);

    // The program's wait ends first: not known yet, and still asked.
    PostMessage(dialog.handle(), WM_CLOCK_NOTIFY, 0, TIME_SERVICE_SLOW);
    ASSERT_TRUE(dialog.waitForClockAnswer());
    EXPECT_EQ(resultLine(),
              later + "\r\nClock setting unknown: the time service has not answered in 2 minutes");
    // The slow notice changes the text but does not close the question, so the real answer can
    // still be taken.
    EXPECT_TRUE(clockAsked);

    PostMessage(dialog.handle(), WM_CLOCK_NOTIFY, 0, 0);
    // Waits for a count of two, because the slow notice is already in clockAnswers.
    ASSERT_TRUE(
        platform::testing::ProcessMessagesUntil([&] { return dialog.clockAnswers.size() == 2; }));
    // The answer replaces the "unknown" text and leaves the later date alone on the line.
    EXPECT_EQ(resultLine(), later) << "a late acceptance is still told";
    EXPECT_FALSE(clockAsked);
    EXPECT_EQ(resultIsError, FALSE);
}

// With no question open the message must be ignored, even though it carries a refusal.
TEST_F(TimeReplyTest, AnAnswerNobodyAskedForChangesNothing) {
    ShowResult("earlier", TRUE);
    PostMessage(dialog.handle(), WM_CLOCK_NOTIFY, 0, EPERM_NUMBER);
    ASSERT_TRUE(dialog.waitForClockAnswer());
    EXPECT_EQ(resultLine(), "earlier");
    EXPECT_TRUE(resultIsError);
}

// No server is started, so the connection is refused. The Time probe keeps its socket in
// dayTimeSocket, which must not hold a stale value after the failure.
TEST_F(TimeReplyTest, FailedOpenShowsWhyAndAnswersZero) {
    EXPECT_FALSE(OpenTime(LOOPBACK));
    EXPECT_EQ(dayTimeSocket, INVALID_SOCKET);
    EXPECT_TRUE(resultIsError);
}

}  // namespace
