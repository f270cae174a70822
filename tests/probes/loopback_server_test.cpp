// The loopback servers that the tests stand on answer as their behaviour says, seen from a
// plain C library client.
#include "support/loopback_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>
#include <string>

namespace {

using testsupport::Behaviour;
using testsupport::HangingPort;
using testsupport::LoopbackServer;

// Checks the test servers themselves with a client built on plain sockets, so that faults in them
// are not taken for faults in the probes. Talk connects, sends a query and gathers the bytes and
// the way the connection ended into an Exchange. The table compares that with each behaviour, and
// also with what the server says it accepted and read. The remaining tests cover connections kept
// open, fixed and busy ports, and a port where connecting hangs.
enum class Ending { EndOfData, Reset, StillOpen };

// StillOpen is the starting value, so it also stands for a connection that could not be made.
struct Exchange {
    std::string bytes;
    Ending ending = Ending::StillOpen;
};

// Returns a connected, blocking socket that the caller must close, or -1. A failed socket() takes
// the same way out, since connect on -1 fails too.
int ConnectTo(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends the query, then reads until the end of data, a reset, or a quiet spell.
Exchange Talk(std::uint16_t port, const std::string& query, int quietMs = 300) {
    Exchange exchange;
    const int fd = ConnectTo(port);
    if (fd < 0) return exchange;
    // The server may have closed or reset already; without MSG_NOSIGNAL the send could then raise
    // SIGPIPE and end the test program.
    if (!query.empty()) ::send(fd, query.data(), query.size(), MSG_NOSIGNAL);
    char buffer[4096];
    for (;;) {
        pollfd poll{fd, POLLIN, 0};
        // The limit applies to each wait, not to the whole talk, so a slow answer in pieces is
        // read to its end as long as no single pause reaches quietMs.
        if (::poll(&poll, 1, quietMs) == 0) break;
        const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
        if (count > 0) {
            exchange.bytes.append(buffer, static_cast<std::size_t>(count));
            continue;
        }
        // recv gives 0 for an orderly close and -1 for an error; errors other than a reset are
        // left as StillOpen.
        exchange.ending = count == 0            ? Ending::EndOfData
                          : errno == ECONNRESET ? Ending::Reset
                                                : Ending::StillOpen;
        break;
    }
    ::close(fd);
    return exchange;
}

struct BehaviourCase {
    const char* name;
    Behaviour behaviour;
    std::string query;
    std::string expectedBytes;
    Ending expectedEnding;
    std::string expectedLine;  // for a server that reads a line first
};

void PrintTo(const BehaviourCase& row, std::ostream* out) {
    *out << row.name;
}

// Takes the expected bytes from the behaviour itself, so the flood row checks that they all
// arrive, not what they are.
std::string Flooded(std::size_t kilobytes) {
    return Behaviour::Flood(kilobytes).bytes;
}

class LoopbackServerBehaviour : public ::testing::TestWithParam<BehaviourCase> {};

TEST_P(LoopbackServerBehaviour, AnswersAsItsBehaviourSays) {
    const BehaviourCase& row = GetParam();
    // Port 0 lets the system pick a free port, which server.port() then reports.
    LoopbackServer server(0, row.behaviour);
    ASSERT_TRUE(server.listening()) << server.error();
    // A row that ends waits for its ending however busy the machine is; only a row that stays
    // open is judged by a quiet spell.
    const int quietMs = row.expectedEnding == Ending::StillOpen ? 300 : 5000;
    const Exchange exchange = Talk(server.port(), row.query, quietMs);
    EXPECT_EQ(exchange.bytes, row.expectedBytes);
    EXPECT_EQ(exchange.ending, row.expectedEnding);
    EXPECT_EQ(server.acceptedCount(), 1);
    // Talk has closed its end by now, so a server that was waiting on the client can finish as
    // well.
    EXPECT_TRUE(server.waitForFinished(1));
    if (row.behaviour.readLineFirst) {
        ASSERT_EQ(server.lines().size(), 1u);
        EXPECT_EQ(server.lines()[0], row.expectedLine);
    }
    EXPECT_EQ(server.received(), row.query);
}

// The time row expects the most significant byte first: 0xBC1D3A80 arrives as BC, 1D, 3A, 80. The
// explicit length of 4 makes the string independent of a terminator.
INSTANTIATE_TEST_SUITE_P(
    Rows, LoopbackServerBehaviour,
    ::testing::Values(
        BehaviourCase{"CloseAtOnce", Behaviour::CloseAtOnce(), "", "", Ending::EndOfData, ""},
        BehaviourCase{"SendThenClose", Behaviour::SendThenClose("hello\r\n"), "", "hello\r\n",
                      Ending::EndOfData, ""},
        BehaviourCase{"FingerReadsLineThenAnswers", Behaviour::ReadLineThenAnswer("Login: alice"),
                      "alice\r\n", "Login: alice", Ending::EndOfData, "alice\r\n"},
        BehaviourCase{"ResetAtOnce", Behaviour::Reset(), "", "", Ending::Reset, ""},
        BehaviourCase{"ResetAfterLine", Behaviour::ReadLineThenReset(), "bob\r\n", "",
                      Ending::Reset, "bob\r\n"},
        BehaviourCase{"SlowInPieces", Behaviour::AnswerSlowly("abcdefgh", 3, 20), "", "abcdefgh",
                      Ending::EndOfData, ""},
        BehaviourCase{"FloodOf64KB", Behaviour::Flood(64), "", Flooded(64), Ending::EndOfData, ""},
        BehaviourCase{"TimeReplyInNetworkOrder", Behaviour::TimeReply(0xBC1D3A80u), "",
                      std::string("\xBC\x1D\x3A\x80", 4), Ending::EndOfData, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoopbackServer, KeepsOpenConnectionsOpenAndCountsThem) {
    LoopbackServer quiet(0, Behaviour::NeverAnswer());
    LoopbackServer talker(0, Behaviour::SendAndKeepOpen("hi"));
    const Exchange silent = Talk(quiet.port(), "");
    EXPECT_EQ(silent.bytes, "");
    EXPECT_EQ(silent.ending, Ending::StillOpen);
    const Exchange open = Talk(talker.port(), "");
    EXPECT_EQ(open.bytes, "hi");
    EXPECT_EQ(open.ending, Ending::StillOpen);
    // Only the connection matters here, so the quiet spell is short and the result is dropped;
    // with the earlier Talk it makes two accepted.
    Talk(talker.port(), "", 50);
    EXPECT_TRUE(talker.waitForAccepted(2));
    // Our side closing ends the server's side too.
    EXPECT_TRUE(talker.waitForFinished(2));
}

TEST(LoopbackServer, TheServicesPortsCanBeBound) {
    for (const std::uint16_t port :
         {testsupport::TOVO_PORT, testsupport::DAYTIME_PORT, testsupport::TIME_PORT,
          testsupport::QUOTE_PORT, testsupport::FINGER_PORT, testsupport::USERS_PORT}) {
        // Each server is destroyed at the end of its turn, freeing the port again for the tests
        // that bind it by number.
        LoopbackServer server(port, Behaviour::CloseAtOnce());
        ASSERT_TRUE(server.listening()) << server.error();
        EXPECT_EQ(server.port(), port);
    }
}

TEST(LoopbackServer, ABusyPortIsReportedNotHidden) {
    LoopbackServer first(0, Behaviour::CloseAtOnce());
    // The first server is still alive and holds the port, so this bind has to fail.
    LoopbackServer second(first.port(), Behaviour::CloseAtOnce());
    EXPECT_FALSE(second.listening());
    EXPECT_NE(second.error(), "");
}

TEST(HangingPort, AFurtherConnectNeitherCompletesNorIsRefused) {
    HangingPort hanging(0);
    ASSERT_TRUE(hanging.ready());
    // Non-blocking, so that connect returns at once with EINPROGRESS instead of holding up the
    // test.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(hanging.port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), -1);
    EXPECT_EQ(errno, EINPROGRESS);
    pollfd poll{fd, POLLOUT, 0};
    // A completed or a refused connect would both wake poll, which would then return 1; 0 after
    // 500 ms means that neither happened.
    EXPECT_EQ(::poll(&poll, 1, 500), 0);
    ::close(fd);
}

}  // namespace
