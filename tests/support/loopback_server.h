// Small TCP servers on 127.0.0.1 (or ::1) for the tests: each answers its connections in a way
// chosen when it is made (as a real service does, or as a broken or hostile one), on its own
// thread. Uses the C library's sockets, so it never meets platform/winsock.h in one file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// The services' well-known ports.
inline constexpr std::uint16_t TOVO_PORT = 23;
inline constexpr std::uint16_t DAYTIME_PORT = 13;
inline constexpr std::uint16_t TIME_PORT = 37;
inline constexpr std::uint16_t QUOTE_PORT = 17;
inline constexpr std::uint16_t FINGER_PORT = 79;
inline constexpr std::uint16_t USERS_PORT = 11;

// What a server does with each connection it accepts, in this order: optionally reads a line
// (up to and including CR LF, or until the peer stops sending), sends `bytes` (at once, or in
// pieces with a pause before each piece), then ends the connection as `end` says. It reads and
// records whatever the peer sends throughout.
struct Behaviour {
    enum class End {
        Close,     // an orderly close
        Reset,     // SO_LINGER 0, then close: the peer sees a reset
        KeepOpen,  // leave it open until the peer closes or the server goes
    };

    bool readLineFirst = false;
    std::string bytes;
    std::size_t pieceSize = 0;        // 0: all bytes at once
    std::vector<std::size_t> pieces;  // or pieces of these sizes, one after the other
    int pieceDelayMs = 0;             // pause before each piece
    End end = End::Close;
    bool endless = false;  // sends EndlessText for as long as the peer takes it; bytes unused

    static Behaviour CloseAtOnce();
    static Behaviour SendThenClose(std::string bytes);
    static Behaviour SendAndKeepOpen(std::string bytes);
    // A Finger server: reads the query line, answers, closes.
    static Behaviour ReadLineThenAnswer(std::string answer);
    // Resets at once, which can reach the peer before its connect has completed; see
    // LoopbackServer::resetConnections for a reset of an established connection.
    static Behaviour Reset();
    static Behaviour ReadLineThenReset();
    static Behaviour NeverAnswer();
    static Behaviour AnswerSlowly(std::string bytes, std::size_t pieceSize, int pieceDelayMs);
    // Sends the bytes in pieces of the sizes given, with a pause before each, then closes.
    static Behaviour InPieces(std::string bytes, std::vector<std::size_t> pieces, int pauseMs);
    // Many kilobytes of printable text, then an orderly close.
    static Behaviour Flood(std::size_t kilobytes);
    // A server that never stops sending: EndlessText, as fast as the peer takes it.
    static Behaviour Endless();
    // An RFC 868 server: the four bytes of a reply value, most significant first.
    static Behaviour TimeReply(std::uint32_t value);
};

// The endless server's text: records of ENDLESS_RECORD_SIZE bytes, each its own offset in the
// stream as decimal digits and a line feed, so that any whole record a peer holds tells how far
// into the stream the peer has read. EndlessOffset answers the highest offset in a text, or -1.
inline constexpr std::size_t ENDLESS_RECORD_SIZE = 16;
std::string EndlessText(std::size_t from, std::size_t count);
long long EndlessOffset(const char* bytes, std::size_t count);

// The loopback address a server listens on.
enum class Loopback { IPv4, IPv6 };  // 127.0.0.1, ::1

// Binds and listens on 127.0.0.1:port (or [::1]:port); answers the descriptor, or -1 with
// errno set.
int OpenListener(std::uint16_t port, int backlog, Loopback on = Loopback::IPv4);

// A listening server; it stops and closes every connection when destroyed.
class LoopbackServer {
   public:
    // Port 0 takes a free port; port() tells which.
    LoopbackServer(std::uint16_t port, Behaviour behaviour, Loopback on = Loopback::IPv4);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // False when the port could not be bound; error() then says why.
    bool listening() const;
    const std::string& error() const;
    std::uint16_t port() const;

    int acceptedCount() const;
    // Connections that the server has ended (or that the peer ended) so far.
    int finishedCount() const;
    // Every byte received, over all connections, in the order they came.
    std::string received() const;
    // The line read from each connection of a readLineFirst server, CR LF included.
    std::vector<std::string> lines() const;

    // Resets every connection still open, from the server's side: for a reset that must come
    // only after the peer's connect has completed.
    void resetConnections();

    // Waits on the calling thread (without running its event loop) for a count to be reached.
    bool waitForAccepted(int count, int maxMilliseconds = 5000) const;
    bool waitForFinished(int count, int maxMilliseconds = 5000) const;

   private:
    struct State;
    std::unique_ptr<State> state_;
};

// A port whose connections hang: a listener with a backlog of 0 that never accepts, whose
// queue is already filled, so a further connect gets no answer at all rather than a refusal.
class HangingPort {
   public:
    explicit HangingPort(std::uint16_t port, Loopback on = Loopback::IPv4);
    ~HangingPort();
    HangingPort(const HangingPort&) = delete;
    HangingPort& operator=(const HangingPort&) = delete;

    // False when the port could not be bound or its queue not be filled.
    bool ready() const;
    std::uint16_t port() const;

   private:
    int listener_ = -1;
    std::vector<int> fillers_;
    std::uint16_t port_ = 0;
    bool ready_ = false;
};

}  // namespace testsupport
