// Opening and closing probe connections against loopback servers, and the failures of an open
// as the result line shows them.
#include <chrono>
#include <thread>

#include "platform/dialogs/dialog_calls.h"
#include "platform/dialogs/testing/hooks.h"
#include "platform/sockets/testing/hooks.h"
#include "platform/windows/testing/hooks.h"
#include "platform/windows/window_system.h"
#include "probe_fixture.h"
#include "support/descriptors.h"

namespace {

using testsupport::Behaviour;
using testsupport::LoopbackServer;

class ProbeOpenTest : public ProbeTest {};

// With a numeric address the host is parsed directly, so the lookup counter must not move. It is
// compared with a baseline read just before the open, because lookups made earlier in the same
// process may already have raised it.
TEST_F(ProbeOpenTest, DottedAddressIsUsedWithoutALookup) {
    LoopbackServer server(testsupport::TOVO_PORT, Behaviour::NeverAnswer());
    const int lookups = platform::testing::LookupCount();
    const SOCKET s = ProbeOpen(LOOPBACK, testsupport::TOVO_PORT);
    ASSERT_NE(s, INVALID_SOCKET) << resultLine();
    EXPECT_EQ(platform::testing::LookupCount(), lookups);
    EXPECT_TRUE(server.waitForAccepted(1));
    EXPECT_STREQ(currentHost, LOOPBACK);
    EXPECT_EQ(ProbeClose(s), 0);
}

TEST_F(ProbeOpenTest, AllOnesAddressGoesToTheLookup) {
    const int lookups = platform::testing::LookupCount();
    const SOCKET s = ProbeOpen("255.255.255.255", testsupport::TOVO_PORT);
    EXPECT_EQ(platform::testing::LookupCount(), lookups + 1);
    // Whether the lookup succeeds is left open here. A socket that did open is still closed, so
    // the test leaves no connection behind.
    if (s != INVALID_SOCKET) ProbeClose(s);
}

// The two dots in a row make an empty label, which no valid host name has, so the failure doesn't
// depend on which names the network knows.
TEST_F(ProbeOpenTest, UnknownHostShowsTheLookupFailureInRed) {
    const SOCKET s = ProbeOpen("no..such.host", testsupport::TOVO_PORT);
    EXPECT_EQ(s, INVALID_SOCKET);
    EXPECT_EQ(resultLine(),
              "Had to Stop - Winsock error #11001 HOST NOT FOUND:\n\rCouldn't resolve host name or "
              "address no..such.host\n\rPlease connect first");
    EXPECT_TRUE(resultIsError);
    // The host is recorded even though the open failed, so currentHost names the last host tried
    // and not the last one connected.
    EXPECT_STREQ(currentHost, "no..such.host");
    EXPECT_EQ(dialog.resultColour(testsupport::ERROR_COLOUR), testsupport::ERROR_COLOUR);
}

TEST_F(ProbeOpenTest, LongestHostFitsTheLookupFailure) {
    // Four characters of "no.." and 251 of 'h' make 255. The whole name must come through both in
    // currentHost and inside the longer failure text, so a buffer sized for the host alone would
    // not hold the message.
    const std::string host = "no.." + std::string(251, 'h');
    ASSERT_EQ(host.size(), 255u);
    EXPECT_EQ(ProbeOpen(host.c_str(), testsupport::TOVO_PORT), INVALID_SOCKET);
    EXPECT_EQ(resultLine(),
              "Had to Stop - Winsock error #11001 HOST NOT FOUND:\n\rCouldn't resolve host name or "
              "address " +
                  host + "\n\rPlease connect first");
    EXPECT_EQ(std::string(currentHost), host);
}

// No LoopbackServer is created, so nothing listens on the port and the connect is refused. A
// server left running on that port would break this test.
TEST_F(ProbeOpenTest, RefusedPortShowsTheThreeLineConnectFailure) {
    EXPECT_EQ(ProbeOpen(LOOPBACK, testsupport::TOVO_PORT), INVALID_SOCKET);
    EXPECT_EQ(resultLine(),
              "Had to Stop - Winsock error #10061 CONNECTION REFUSED BY HOST:\n\rCouldn't connect "
              "socket\n\rPlease connect first");
    EXPECT_TRUE(resultIsError);
}

// The first open runs before the baseline, so descriptors the library allocates once and keeps are
// not counted as leaks. It also passes INVALID_SOCKET to ProbeClose, which has to accept it. After
// that the count must match exactly, so a single descriptor lost in 10000 failures is enough to
// fail.
TEST_F(ProbeOpenTest, FailedOpensLeaveNoDescriptorsBehind) {
    ProbeClose(ProbeOpen(LOOPBACK, testsupport::TOVO_PORT));  // first-use allocations
    const int before = testsupport::OpenDescriptorCount();
    for (int i = 0; i < 10000; ++i) {
        ASSERT_EQ(ProbeOpen(LOOPBACK, testsupport::TOVO_PORT), INVALID_SOCKET) << i;
    }
    EXPECT_EQ(testsupport::OpenDescriptorCount(), before);
}

TEST_F(ProbeOpenTest, ConnectionReportsWriteAtOnceAndReadOnceTheServerWrites) {
    LoopbackServer server(testsupport::DAYTIME_PORT, Behaviour::AnswerSlowly("late", 4, 300));
    const SOCKET s = ProbeOpen(LOOPBACK, testsupport::DAYTIME_PORT);
    ASSERT_NE(s, INVALID_SOCKET) << resultLine();
    ASSERT_TRUE(dialog.waitForEvent(static_cast<WORD>(FD_WRITE)));
    // Comparing the whole list, and not just looking for FD_WRITE, proves that no FD_READ was
    // reported while the server was still silent.
    EXPECT_EQ(dialog.events, std::vector<WORD>{static_cast<WORD>(FD_WRITE)});
    ASSERT_TRUE(dialog.waitForEvent(static_cast<WORD>(FD_READ)));
    EXPECT_EQ(dialog.events,
              (std::vector<WORD>{static_cast<WORD>(FD_WRITE), static_cast<WORD>(FD_READ)}));
    // Eight zeroed bytes for a four-byte answer leave a terminator after "late", which the string
    // comparison needs because recv adds none.
    char reply[8] = {};
    EXPECT_EQ(recv(s, reply, sizeof reply, 0), 4);
    EXPECT_STREQ(reply, "late");
    ProbeClose(s);
}

// The outer connect hangs and runs a message loop while it waits. That loop delivers the posted
// message, whose handler tries a second open, gets error 10036, then cancels the outer call, which
// ends with 10004. Without the cancel the outer open would go on waiting for the hanging port.
TEST_F(ProbeOpenTest, OpenDuringABlockingCallFailsAtOnce) {
    testsupport::HangingPort hanging(testsupport::TOVO_PORT);
    ASSERT_TRUE(hanging.ready());
    std::string nestedText;
    // Zero differs from INVALID_SOCKET, so the check below fails if the handler never ran.
    SOCKET nested = 0;
    dialog.onSocketNotify = [&](WORD) {
        EXPECT_TRUE(WSAIsBlocking());
        nested = ProbeOpen(LOOPBACK, testsupport::FINGER_PORT);
        // The text is copied at once because the outer open's own failure overwrites the result
        // line afterwards.
        nestedText = resultLine();
        WSACancelBlockingCall();
    };
    // Delivered by the blocking connect's own loop.
    PostMessage(dialog.handle(), WM_SOCKET_NOTIFY, 0, 0);
    EXPECT_EQ(ProbeOpen(LOOPBACK, testsupport::TOVO_PORT), INVALID_SOCKET);
    EXPECT_EQ(nested, INVALID_SOCKET);
    EXPECT_EQ(nestedText,
              "Had to Stop - Winsock error #10036 BLOCKING CALL IN PROGRESS:\n\rCouldn't create "
              "socket.");
    EXPECT_EQ(resultLine(),
              "Had to Stop - Winsock error #10004 BLOCKING CALL CANCELED:\n\rCouldn't connect "
              "socket\n\rPlease connect first");
}

class ProbeCloseTest : public ProbeTest {};

TEST_F(ProbeCloseTest, PeerThatHasClosedEndsTheDrainAtOnce) {
    LoopbackServer server(testsupport::DAYTIME_PORT, Behaviour::SendThenClose("x"));
    const SOCKET s = ProbeOpen(LOOPBACK, testsupport::DAYTIME_PORT);
    ASSERT_NE(s, INVALID_SOCKET) << resultLine();
    ASSERT_TRUE(dialog.waitForEvent(static_cast<WORD>(FD_READ)));
    char reply[4] = {};
    ASSERT_EQ(recv(s, reply, sizeof reply, 0), 1);
    // The peer must have finished before the close is measured. Otherwise ProbeClose might still
    // have to wait for the end of the stream.
    ASSERT_TRUE(server.waitForFinished(1));
    // A marker in the shared reply buffer shows whether the close wrote over its first byte.
    replyBuffer[0] = '?';
    const long long before = platform::testing::ReceivedByteCount();
    EXPECT_EQ(ProbeClose(s), 0);
    EXPECT_EQ(platform::testing::ReceivedByteCount(), before);  // nothing was left to drain
    EXPECT_EQ(replyBuffer[0], '?');  // and the reply read before stays where it was
}

TEST_F(ProbeCloseTest, DataStillArrivingIsDrainedAndDropped) {
    LoopbackServer server(testsupport::QUOTE_PORT, Behaviour::Flood(256));
    const SOCKET s = ProbeOpen(LOOPBACK, testsupport::QUOTE_PORT);
    ASSERT_NE(s, INVALID_SOCKET) << resultLine();
    // Waiting for the read event guarantees that some data has arrived before the baseline is
    // taken, so the drain has something to count.
    ASSERT_TRUE(dialog.waitForEvent(static_cast<WORD>(FD_READ)));
    const long long before = platform::testing::ReceivedByteCount();
    EXPECT_EQ(ProbeClose(s), 0);
    EXPECT_GT(platform::testing::ReceivedByteCount(), before);  // the flood was read and dropped
    EXPECT_TRUE(server.waitForFinished(1));
    // Closed means closed: the handle is no longer the library's.
    EXPECT_EQ(closesocket(s), SOCKET_ERROR);
}

// A peer that never stops sending gets at most 64 KiB read from it at each close, however much
// it has piled up by then; the close then resets the connection rather than waiting it out.
TEST_F(ProbeCloseTest, ServerThatNeverStopsSendingCostsEachCloseAtMost64KiB) {
    constexpr long long DRAIN_LIMIT = 64 * 1024;
    LoopbackServer server(testsupport::QUOTE_PORT, Behaviour::Endless());
    ASSERT_TRUE(server.listening()) << server.error();
    constexpr int PROBES = 5;
    for (int probe = 0; probe < PROBES; ++probe) {
        const SOCKET s = ProbeOpen(LOOPBACK, testsupport::QUOTE_PORT);
        ASSERT_NE(s, INVALID_SOCKET) << resultLine();
        // The dialog keeps its events from one probe to the next. An FD_READ left from the
        // previous connection could otherwise satisfy the wait below before this one has data.
        dialog.events.clear();
        ASSERT_TRUE(dialog.waitForEvent(static_cast<WORD>(FD_READ)));
        // Let the stream pile up in the connection well past the limit.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const long long before = platform::testing::ReceivedByteCount();
        EXPECT_EQ(ProbeClose(s), 0);
        const long long drained = platform::testing::ReceivedByteCount() - before;
        // A close that read nothing would pass the upper limit without testing it, so the drain
        // must also be more than zero.
        ASSERT_GT(drained, 0) << "the close drained nothing";
        EXPECT_LE(drained, DRAIN_LIMIT) << "probe " << probe << " read past the limit";
    }
    EXPECT_TRUE(server.waitForFinished(PROBES));
}

TEST(ShowResult, FlagDecidesTheColourOfLaterDirectWritesToo) {
    testsupport::ProbeDialog dialog;
    const HWND line = GetDlgItem(dialog.handle(), IDC_RESULT);
    // TRUE, FALSE, TRUE covers the change in both directions, so a colour that sticks after its
    // first use is caught.
    for (const BOOL isError : {TRUE, FALSE, TRUE}) {
        const COLORREF colour = isError ? testsupport::ERROR_COLOUR : testsupport::RESULT_COLOUR;
        ShowResult("result", isError);
        EXPECT_EQ(resultIsError, isError);
        EXPECT_EQ(dialog.text(IDC_RESULT), "result");
        EXPECT_EQ(dialog.resultColour(colour), colour);
        // This write goes around ShowResult. The line must still be painted in the colour of the
        // last flag, and the messages are processed next so that the repaint happens before the
        // colour is read.
        SetWindowText(line, "Reading");
        platform::testing::ProcessMessages(200);
        EXPECT_EQ(platform::testing::LastTextColour(line), colour);
    }
}

}  // namespace
