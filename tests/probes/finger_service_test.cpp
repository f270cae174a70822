// Finger against loopback servers: the query that goes out on the write event, the answer
// shown on the read event, and the counts.
#include <algorithm>
#include <ostream>

#include "probe_fixture.h"
#include "probes/services.h"

namespace {

using testsupport::Behaviour;
using testsupport::LoopbackServer;

// Drives the finger probe step by step against a loopback server, with the test itself calling
// what the events would trigger. The order is open, wait for the write event, send the query, wait
// for the read event, read, close. The table varies the user name and the server's behaviour,
// while the single tests leave out or break one step. The result line, its error flag and the two
// counts are the shared state checked after the steps.
struct FingerCase {
    const char* name;
    std::string user;
    Behaviour server;
    std::string expectedQuery;
    std::string expectedReply;  // the result line after the read
    bool expectedError;
    int expectedReceived;
};

void PrintTo(const FingerCase& row, std::ostream* out) {
    *out << row.name;
}

// The change of letter at 200 shows where a cut falls: the first 255 characters are 200 a's and 55
// b's.
const std::string longAnswer = std::string(200, 'a') + std::string(200, 'b');
// Fifty characters, of which the query keeps 39: all the u's and no v. With "\r\n" that makes 41
// bytes.
const std::string fiftyCharacters = std::string(39, 'u') + std::string(11, 'v');

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside ProbeTest's.
class FingerRows : public ProbeTest, public ::testing::WithParamInterface<FingerCase> {};

TEST_P(FingerRows, SendTheQueryThenShowTheAnswer) {
    const FingerCase& row = GetParam();
    LoopbackServer server(testsupport::FINGER_PORT, row.server);
    ASSERT_TRUE(server.listening()) << server.error();
    dialog.setText(IDC_USER, row.user);
    ASSERT_TRUE(OpenFinger(LOOPBACK)) << resultLine();
    ASSERT_TRUE(dialog.waitForEvent(static_cast<WORD>(FD_WRITE)));

    SendFingerQuery();
    // The size includes the line ending: "alice" is 5 + 2 = 7 bytes.
    EXPECT_EQ(resultLine(),
              "Sent " + std::to_string(row.expectedQuery.size()) + " bytes to 127.0.0.1");
    EXPECT_FALSE(resultIsError);
    EXPECT_EQ(sentCount, 1);
    EXPECT_EQ(dialog.text(IDC_SENT), "1");

    // ReadFingerReply is called just once, so the server is first given time to send its whole
    // answer and finish.
    ASSERT_TRUE(server.waitForFinished(1));
    ASSERT_TRUE(dialog.waitForEvent(static_cast<WORD>(FD_READ)));
    ReadFingerReply();
    CloseFinger();
    EXPECT_EQ(server.lines(), std::vector<std::string>{row.expectedQuery});
    EXPECT_EQ(resultLine(), row.expectedReply);
    EXPECT_EQ(resultIsError, row.expectedError ? TRUE : FALSE);
    // An orderly close without data still counts as a received reply, with nothing after "got "; a
    // reset counts 0.
    EXPECT_EQ(receivedCount, row.expectedReceived);
    EXPECT_EQ(dialog.text(IDC_RECEIVED), std::to_string(row.expectedReceived));
    // Only read events were asked for after the query.
    EXPECT_EQ(std::count(dialog.events.begin(), dialog.events.end(), FD_WRITE), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FingerRows,
    ::testing::Values(
        FingerCase{"FiveLetterUserSendsSevenBytes", "alice",
                   Behaviour::ReadLineThenAnswer("Login: alice\r\n"), "alice\r\n",
                   "Fingered 127.0.0.1, got Login: alice\r\n", false, 1},
        FingerCase{"EmptyUserAsksForTheList", "", Behaviour::ReadLineThenAnswer("bob\r\n"), "\r\n",
                   "Fingered 127.0.0.1, got bob\r\n", false, 1},
        FingerCase{"FiftyCharactersSend41Bytes", fiftyCharacters,
                   Behaviour::ReadLineThenAnswer("?"), std::string(39, 'u') + "\r\n",
                   "Fingered 127.0.0.1, got ?", false, 1},
        FingerCase{"AnswerOver255ShowsFirst255", "alice", Behaviour::ReadLineThenAnswer(longAnswer),
                   "alice\r\n", "Fingered 127.0.0.1, got " + longAnswer.substr(0, 255), false, 1},
        FingerCase{"ClosedWithoutAnswer", "alice", Behaviour::ReadLineThenAnswer(""), "alice\r\n",
                   "Fingered 127.0.0.1, got ", false, 1},
        FingerCase{
            "ResetInRed", "alice", Behaviour::ReadLineThenReset(), "alice\r\n",
            "Recv Winsock error #10054 CONNECTION RESET BY HOST; finger probably not running", true,
            0}),
    [](const auto& info) { return std::string(info.param.name); });

class FingerTest : public ProbeTest {};

// The server speaks without reading a line, and SendFingerQuery is never called; the server's
// empty received() confirms that opening and reading send nothing by themselves.
TEST_F(FingerTest, ReadBeforeTheWriteShowsTheAnswerWithoutAQuery) {
    LoopbackServer server(testsupport::FINGER_PORT, Behaviour::SendThenClose("early"));
    ASSERT_TRUE(OpenFinger(LOOPBACK)) << resultLine();
    ASSERT_TRUE(server.waitForFinished(1));
    ASSERT_TRUE(dialog.waitForEvent(static_cast<WORD>(FD_READ)));
    ReadFingerReply();
    CloseFinger();
    EXPECT_EQ(resultLine(), "Fingered 127.0.0.1, got early");
    EXPECT_EQ(sentCount, 0);
    EXPECT_EQ(receivedCount, 1);
    EXPECT_EQ(server.received(), "");
}

TEST_F(FingerTest, NothingYetShowsRecvIsBlockingInRed) {
    LoopbackServer server(testsupport::FINGER_PORT, Behaviour::NeverAnswer());
    ASSERT_TRUE(OpenFinger(LOOPBACK)) << resultLine();
    // The write event shows that the connection is made, so the read that follows fails for want
    // of data, not for want of a connection.
    ASSERT_TRUE(dialog.waitForEvent(static_cast<WORD>(FD_WRITE)));
    ReadFingerReply();
    CloseFinger();
    EXPECT_EQ(resultLine(), "Recv is blocking..");
    EXPECT_TRUE(resultIsError);
    EXPECT_EQ(receivedCount, 0);
}

TEST_F(FingerTest, FailedSendIsShownAndNotCounted) {
    LoopbackServer server(testsupport::FINGER_PORT, Behaviour::NeverAnswer());
    ASSERT_TRUE(OpenFinger(LOOPBACK)) << resultLine();
    ASSERT_TRUE(dialog.waitForEvent(static_cast<WORD>(FD_WRITE)));
    // closesocket gets a copy of the handle, so fingerSocket keeps its old value and
    // SendFingerQuery goes on to use a closed socket.
    const SOCKET s = fingerSocket;
    closesocket(s);  // the handle is no longer a socket
    SendFingerQuery();
    EXPECT_EQ(resultLine(), "Send Winsock error #10038 DESCRIPTOR NOT A SOCKET");
    EXPECT_TRUE(resultIsError);
    EXPECT_EQ(sentCount, 0);
}

}  // namespace
