// DayTime, Quote and Users against loopback servers: the text shown, its colour, the Received
// count, and replies that are not plain text reaching the result line as their bytes.
#include <ostream>

#include "platform/windows/strings.h"
#include "probe_fixture.h"
#include "probes/services.h"

namespace {

using testsupport::Behaviour;
using testsupport::LoopbackServer;

// Function pointers let one test body drive all three services through the same open, read and
// close order.
struct Service {
    const char* name;
    std::uint16_t port;
    BOOL (*open)(const char*);
    BOOL (*read)();
    void (*close)();
};

const Service dayTime{"DayTime", testsupport::DAYTIME_PORT, OpenDayTime, ReadDayTimeReply,
                      CloseDayTime};
const Service quote{"Quote", testsupport::QUOTE_PORT, OpenQuote, ReadQuoteReply, CloseQuote};
const Service users{"Users", testsupport::USERS_PORT, OpenUsers, ReadUsersReply, CloseUsers};

struct TextCase {
    const char* name;
    // The row holds a reference, so it must name one of the namespace-scope services above, which
    // outlive the copies of the row that the test framework makes.
    const Service& service;
    Behaviour server;
    bool resetAfterOpen;  // the server resets the connection once it is up
    BOOL errorBefore;     // the flag of the last ShowResult before the probe
    std::string expectedText;
    BOOL expectedError;
    int expectedReceived;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failures.
// Without it the raw bytes of the struct would be shown.
void PrintTo(const TextCase& row, std::ostream* out) {
    *out << row.name;
}

const std::string daytimeLine = "Sunday, July 1, 1996 12:00\r\n";
const std::string longQuote = std::string(300, 'q');
const std::string resetText =
    "Recv Winsock error #10054 CONNECTION RESET BY HOST; service "
    "probably not running";

class TextReplyRows : public ProbeTest, public ::testing::WithParamInterface<TextCase> {};

// The server must be finished before the single read, so the whole reply, the close or the reset
// is already waiting and the outcome doesn't depend on timing. Rows that send no data wait for
// FD_READ as well, since the end or reset of a connection is reported through that event.
TEST_P(TextReplyRows, ShowTheReplyWithTheHostAndCountIt) {
    const TextCase& row = GetParam();
    LoopbackServer server(row.service.port, row.server);
    ASSERT_TRUE(server.listening()) << server.error();
    // Setting the flag first separates services that set it from those that leave it. DayTime
    // turns TRUE into FALSE on success, while Quote keeps whatever it finds, even after a reset.
    ShowResult("before", row.errorBefore);
    ASSERT_TRUE(row.service.open(LOOPBACK)) << resultLine();
    if (row.resetAfterOpen) {
        // The connection has to be accepted before it can be reset, or the server would have
        // nothing to act on.
        ASSERT_TRUE(server.waitForAccepted(1));
        server.resetConnections();
    }
    ASSERT_TRUE(server.waitForFinished(1));
    ASSERT_TRUE(dialog.waitForEvent(static_cast<WORD>(FD_READ)));
    row.service.read();
    row.service.close();

    EXPECT_EQ(resultLine(), row.expectedText);
    EXPECT_EQ(resultIsError, row.expectedError);
    const COLORREF colour =
        row.expectedError ? testsupport::ERROR_COLOUR : testsupport::RESULT_COLOUR;
    EXPECT_EQ(dialog.resultColour(colour), colour);
    // The count is of replies, not bytes: 300 characters of quote count as 1, an empty reply also
    // counts as 1, and a reset counts as 0.
    EXPECT_EQ(receivedCount, row.expectedReceived);
    EXPECT_EQ(dialog.text(IDC_RECEIVED), std::to_string(row.expectedReceived));
}

// The quote of 300 characters is cut to 255, and that limit excludes the "Quote from" prefix. The
// zero-byte row gives its length, 5, explicitly, so that "cd" really is sent and the cut after
// "ab" happens in the program. Bytes such as 0xE9 and 0xFF must arrive unconverted.
INSTANTIATE_TEST_SUITE_P(
    Rows, TextReplyRows,
    ::testing::Values(
        TextCase{"DayTimeLineInBlue", dayTime, Behaviour::SendThenClose(daytimeLine), false, TRUE,
                 "Time from 127.0.0.1: " + daytimeLine, FALSE, 1},
        TextCase{"DayTimeClosedAtOnceShowsEmptyReply", dayTime, Behaviour::CloseAtOnce(), false,
                 FALSE, "Time from 127.0.0.1: ", FALSE, 1},
        TextCase{"DayTimeResetInRed", dayTime, Behaviour::NeverAnswer(), true, FALSE, resetText,
                 TRUE, 0},
        TextCase{"QuoteOver255ShowsFirst255InLastColour", quote,
                 Behaviour::SendThenClose(longQuote), false, TRUE,
                 "Quote from 127.0.0.1: " + longQuote.substr(0, 255), TRUE, 1},
        TextCase{"QuoteClosedAtOnceShowsEmptyReply", quote, Behaviour::CloseAtOnce(), false, FALSE,
                 "Quote from 127.0.0.1: ", FALSE, 1},
        TextCase{"QuoteResetInLastColour", quote, Behaviour::NeverAnswer(), true, FALSE, resetText,
                 FALSE, 0},
        TextCase{"UsersList", users, Behaviour::SendThenClose("alice\r\nbob\r\n"), false, FALSE,
                 "Users from 127.0.0.1: alice\r\nbob\r\n", FALSE, 1},
        TextCase{"UsersResetSaysUserRecv", users, Behaviour::NeverAnswer(), true, TRUE,
                 "User " + resetText, TRUE, 0},
        TextCase{"MarkupShownAsItIs", quote, Behaviour::SendThenClose("<b>x</b> &amp;"), false,
                 FALSE, "Quote from 127.0.0.1: <b>x</b> &amp;", FALSE, 1},
        TextCase{"ZeroByteEndsTheText", dayTime, Behaviour::SendThenClose(std::string("ab\0cd", 5)),
                 false, FALSE, "Time from 127.0.0.1: ab", FALSE, 1},
        TextCase{"NonUtf8BytesKept", users, Behaviour::SendThenClose("caf\xE9 \xFF\xFE"), false,
                 FALSE, "Users from 127.0.0.1: caf\xE9 \xFF\xFE", FALSE, 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct WouldBlockCase {
    const char* name;
    const Service& service;
    const char* earlierResultText;  // what a service formatted last; null: nothing yet
    std::string expectedText;
};

void PrintTo(const WouldBlockCase& row, std::ostream* out) {
    *out << row.name;
}

class NothingYetRows : public ProbeTest, public ::testing::WithParamInterface<WouldBlockCase> {};

TEST_P(NothingYetRows, ShowReadingOrTheLastText) {
    const WouldBlockCase& row = GetParam();
    LoopbackServer server(row.service.port, Behaviour::NeverAnswer());
    // A null row leaves resultText alone and expects an empty line, so it relies on that buffer
    // being empty when the test starts.
    if (row.earlierResultText != nullptr) lstrcpy(resultText, row.earlierResultText);
    ShowResult("before", TRUE);
    ASSERT_TRUE(row.service.open(LOOPBACK)) << resultLine();
    // A silent server never causes FD_READ, so the test waits for FD_WRITE, which shows that the
    // connection is up, and then reads with nothing there.
    ASSERT_TRUE(dialog.waitForEvent(static_cast<WORD>(FD_WRITE)));
    row.service.read();
    row.service.close();
    EXPECT_EQ(resultLine(), row.expectedText);
    EXPECT_TRUE(resultIsError);
    EXPECT_EQ(receivedCount, 0);
}

// DayTime leaves "Reading" in place even when resultText holds an older text. Quote and Users show
// resultText as it stands, whichever service wrote it, so Users can display a line that begins
// "Time from b". The flag and the count stay untouched in each row.
INSTANTIATE_TEST_SUITE_P(
    Rows, NothingYetRows,
    ::testing::Values(WouldBlockCase{"DayTimeKeepsReading", dayTime, "Quote from a: earlier",
                                     "Reading"},
                      WouldBlockCase{"QuoteShowsEmptyTextAtFirst", quote, nullptr, ""},
                      WouldBlockCase{"QuoteShowsTheLastText", quote, "Quote from a: earlier",
                                     "Quote from a: earlier"},
                      WouldBlockCase{"UsersShowsTheLastText", users, "Time from b: earlier",
                                     "Time from b: earlier"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
