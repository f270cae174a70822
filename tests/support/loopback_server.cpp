// Loopback test servers: one poll loop per server on a thread of its own, with a state per
// connection (reading the line, sending, waiting out a pause, kept open).
#include "support/loopback_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>

namespace testsupport {

// The named behaviours start from the struct's defaults and change only what differs: no line read
// first, no bytes, no pause, an orderly close. With all the defaults kept, sendTo finds nothing to
// send and finishes the connection as soon as it is accepted.
Behaviour Behaviour::CloseAtOnce() {
    return {};
}

Behaviour Behaviour::SendThenClose(std::string bytes) {
    Behaviour behaviour;
    behaviour.bytes = std::move(bytes);
    return behaviour;
}

Behaviour Behaviour::SendAndKeepOpen(std::string bytes) {
    Behaviour behaviour = SendThenClose(std::move(bytes));
    behaviour.end = End::KeepOpen;
    return behaviour;
}

Behaviour Behaviour::ReadLineThenAnswer(std::string answer) {
    Behaviour behaviour = SendThenClose(std::move(answer));
    behaviour.readLineFirst = true;
    return behaviour;
}

Behaviour Behaviour::Reset() {
    Behaviour behaviour;
    behaviour.end = End::Reset;
    return behaviour;
}

Behaviour Behaviour::ReadLineThenReset() {
    Behaviour behaviour = Reset();
    behaviour.readLineFirst = true;
    return behaviour;
}

// With no bytes to send, sendTo moves the connection straight to Open, where it stays until the
// peer closes, a reset is asked for or the server goes.
Behaviour Behaviour::NeverAnswer() {
    Behaviour behaviour;
    behaviour.end = End::KeepOpen;
    return behaviour;
}

Behaviour Behaviour::AnswerSlowly(std::string bytes, std::size_t pieceSize, int pieceDelayMs) {
    Behaviour behaviour = SendThenClose(std::move(bytes));
    behaviour.pieceSize = pieceSize;
    behaviour.pieceDelayMs = pieceDelayMs;
    return behaviour;
}

Behaviour Behaviour::InPieces(std::string bytes, std::vector<std::size_t> pieces, int pauseMs) {
    Behaviour behaviour = SendThenClose(std::move(bytes));
    behaviour.pieces = std::move(pieces);
    behaviour.pieceDelayMs = pauseMs;
    return behaviour;
}

Behaviour Behaviour::Flood(std::size_t kilobytes) {
    std::string bytes(kilobytes * 1024, 'x');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('A' + i % 26);
    return SendThenClose(std::move(bytes));
}

Behaviour Behaviour::Endless() {
    Behaviour behaviour;
    behaviour.endless = true;
    return behaviour;
}

// Builds whole records from the one that holds `from`, then cuts off the front. For from 20 and
// count 10, record is 1 and skip is 4: the record is thirteen zeros, 16 and a line feed, and the
// answer is its characters 4 to 13, "0000000001".
std::string EndlessText(std::size_t from, std::size_t count) {
    std::string text;
    std::size_t record = from / ENDLESS_RECORD_SIZE;
    const std::size_t skip = from % ENDLESS_RECORD_SIZE;
    while (text.size() < count + skip) {
        char digits[ENDLESS_RECORD_SIZE + 1];
        // Fifteen digits and the line feed make up the 16 bytes of a record; the extra place in
        // the buffer takes snprintf's terminating zero, which is not appended.
        std::snprintf(digits, sizeof digits, "%015zu\n", record * ENDLESS_RECORD_SIZE);
        text.append(digits, ENDLESS_RECORD_SIZE);
        ++record;
    }
    return text.substr(skip, count);
}

// The text may begin in the middle of a record, so records are found by their line feeds and not
// by position. For 28 bytes taken from stream offset 20, the line feed at index 11 has too few
// bytes before it, while the one at index 27 closes the digits at 12 to 26, which read 32.
long long EndlessOffset(const char* bytes, std::size_t count) {
    long long highest = -1;
    for (std::size_t end = ENDLESS_RECORD_SIZE - 1; end < count; ++end) {
        if (bytes[end] != '\n') continue;
        long long offset = 0;
        bool whole = true;
        for (std::size_t i = end + 1 - ENDLESS_RECORD_SIZE; i < end; ++i) {
            if (bytes[i] < '0' || bytes[i] > '9') whole = false;
            offset = offset * 10 + (bytes[i] - '0');
        }
        if (whole) highest = std::max(highest, offset);
    }
    return highest;
}

Behaviour Behaviour::TimeReply(std::uint32_t value) {
    const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    // The length is given because a reply may hold zero bytes, at which a string made from a plain
    // char pointer would end.
    return SendThenClose(std::string(bytes, 4));
}

namespace {

// The loopback address at a port, and its length.
socklen_t LoopbackAddress(Loopback on, std::uint16_t port, sockaddr_storage* address) {
    *address = {};
    if (on == Loopback::IPv6) {
        auto* ipv6 = reinterpret_cast<sockaddr_in6*>(address);
        ipv6->sin6_family = AF_INET6;
        ipv6->sin6_port = htons(port);
        ipv6->sin6_addr = in6addr_loopback;
        return sizeof *ipv6;
    }
    auto* ipv4 = reinterpret_cast<sockaddr_in*>(address);
    ipv4->sin_family = AF_INET;
    ipv4->sin_port = htons(port);
    ipv4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return sizeof *ipv4;
}

int FamilyOf(Loopback on) {
    return on == Loopback::IPv6 ? AF_INET6 : AF_INET;
}

}  // namespace

int OpenListener(std::uint16_t port, int backlog, Loopback on) {
    const int fd = ::socket(FamilyOf(on), SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // Lets a fixed port be bound again while connections of an earlier server on it still sit in
    // TIME_WAIT.
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_storage address;
    const socklen_t length = LoopbackAddress(on, port, &address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) < 0 ||
        ::listen(fd, backlog) < 0) {
        // close may overwrite errno, and the caller is promised the error of bind or listen.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

namespace {

using Clock = std::chrono::steady_clock;

// Asks the kernel for the port, since a listener opened on port 0 learns its number only when it
// is bound.
std::uint16_t BoundPort(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    // The port lies at the same place in the addresses of both families.
    return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
}

// The loops in readFrom, sendTo and finish run until the socket has no more to give or take; on a
// blocking socket they would stall the one thread that serves all connections.
void SetNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// One accepted connection, used by the server thread alone while that runs. After finish it is
// Done with fd -1, but it stays in the list until the end of the round, because run() still holds
// pointers to it.
struct Connection {
    enum class Phase { ReadingLine, Sending, Open, Done };
    int fd = -1;
    Phase phase = Phase::Sending;
    std::size_t sent = 0;
    Clock::time_point nextPiece;
    std::string line;
    // Set once recv has reported the end of the peer's data. That end stays readable, so polling
    // for input any longer would wake the loop without pause.
    bool peerClosed = false;
};

// How much of the piece that holds byte `sent` is still to go.
std::size_t PieceLeft(const Behaviour& behaviour, std::size_t sent) {
    // `end` is the running sum of the piece sizes. With pieces {3, 5} and 10 bytes, sent 4 lies in
    // the second piece, which ends at 8, so 4 are left; sent 8 lies past the list, so the
    // remaining 2 bytes go as a last piece.
    std::size_t end = 0;
    for (const std::size_t piece : behaviour.pieces) {
        end += piece;
        if (sent < end) return end - sent;
    }
    return behaviour.bytes.size() - sent;
}

}  // namespace

// Shared by the server thread and the test's threads. The behaviour, descriptors, port and error
// are set before the thread starts and only read while it runs; the two flags are atomic; the
// counts, received bytes and lines are guarded by the mutex. The connections belong to the server
// thread until it has been joined.
struct LoopbackServer::State {
    Behaviour behaviour;
    int listener = -1;
    int wake = -1;
    std::atomic<bool> stopping{false};
    std::atomic<bool> resetRequested{false};
    std::uint16_t port = 0;
    std::string error;
    std::thread thread;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    int accepted = 0;
    int finished = 0;
    std::string received;
    std::vector<std::string> lines;

    std::list<Connection> connections;

    void run();
    void startConnection(int fd);
    void readFrom(Connection& connection);
    void lineRead(Connection& connection);
    void sendTo(Connection& connection);
    void finish(Connection& connection, Behaviour::End end);
    void record(const char* bytes, std::size_t count);
    template <typename Predicate>
    bool waitFor(Predicate predicate, int maxMilliseconds) const;
};

void LoopbackServer::State::record(const char* bytes, std::size_t count) {
    std::lock_guard lock(mutex);
    received.append(bytes, count);
}

void LoopbackServer::State::startConnection(int fd) {
    SetNonBlocking(fd);
    Connection connection;
    connection.fd = fd;
    connection.phase =
        behaviour.readLineFirst ? Connection::Phase::ReadingLine : Connection::Phase::Sending;
    // The first piece waits out the pause too, counted from the accept, or from the end of the
    // line when one is read first.
    connection.nextPiece = Clock::now() + std::chrono::milliseconds(behaviour.pieceDelayMs);
    connections.push_back(connection);
    {
        std::lock_guard lock(mutex);
        ++accepted;
    }
    changed.notify_all();
    // Works on the element in the list, not on the local copy, since sendTo may close the
    // descriptor and mark the connection Done. For a connection still reading its line the call
    // does nothing.
    sendTo(connections.back());
}

// Reads what has arrived; the line of a Finger-like server ends at CR LF or when the peer
// stops sending.
void LoopbackServer::State::readFrom(Connection& connection) {
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::recv(connection.fd, buffer, sizeof buffer, 0);
        if (count > 0) {
            record(buffer, static_cast<std::size_t>(count));
            // Outside the line phase the bytes are only recorded; reading goes on so that the
            // socket is drained.
            if (connection.phase != Connection::Phase::ReadingLine) continue;
            connection.line.append(buffer, static_cast<std::size_t>(count));
            // Searches all that has been gathered, so a CR and LF that arrive in separate reads
            // are still found. Bytes after them are cut from the line but remain in `received`.
            const std::size_t end = connection.line.find("\r\n");
            if (end == std::string::npos) continue;
            connection.line.resize(end + 2);
            lineRead(connection);
            // A short answer may already have been sent and the connection closed within lineRead,
            // which leaves no descriptor to read from.
            if (connection.phase == Connection::Phase::Done) return;
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (count < 0) {
            finish(connection, Behaviour::End::Close);
            return;
        }
        // The peer has stopped sending but may still be reading: an unfinished line counts as
        // complete and is answered, and a connection in the Sending phase carries on. Only one
        // kept open with nothing left to send ends here.
        connection.peerClosed = true;
        if (connection.phase == Connection::Phase::ReadingLine) {
            lineRead(connection);
        } else if (connection.phase == Connection::Phase::Open) {
            finish(connection, Behaviour::End::Close);
        }
        return;
    }
}

void LoopbackServer::State::lineRead(Connection& connection) {
    {
        std::lock_guard lock(mutex);
        lines.push_back(connection.line);
    }
    changed.notify_all();
    connection.phase = Connection::Phase::Sending;
    connection.nextPiece = Clock::now() + std::chrono::milliseconds(behaviour.pieceDelayMs);
    sendTo(connection);
}

// Sends as much as the socket takes and the pauses allow, then returns; run() calls again when
// there is room or the pause is over. `sent` is the only record of progress, so a partial send
// resumes at the next byte.
void LoopbackServer::State::sendTo(Connection& connection) {
    constexpr std::size_t ENDLESS_CHUNK = 64 * 1024;
    while (connection.phase == Connection::Phase::Sending && behaviour.endless) {
        const std::string chunk = EndlessText(connection.sent, ENDLESS_CHUNK);
        // MSG_NOSIGNAL turns a send to a closed peer into an error; otherwise SIGPIPE would by
        // default end the whole test process.
        const ssize_t written = ::send(connection.fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
        if (written < 0) {
            if (errno != EAGAIN && errno != EINTR) finish(connection, Behaviour::End::Close);
            return;
        }
        connection.sent += static_cast<std::size_t>(written);
    }
    while (connection.phase == Connection::Phase::Sending) {
        const std::string& bytes = behaviour.bytes;
        // Tested before the pause, so the end follows the last piece without another wait, and
        // empty bytes end at once whatever the delay.
        if (connection.sent >= bytes.size()) {
            if (behaviour.end == Behaviour::End::KeepOpen) {
                connection.phase = Connection::Phase::Open;
            } else {
                finish(connection, behaviour.end);
            }
            return;
        }
        if (behaviour.pieceDelayMs > 0 && Clock::now() < connection.nextPiece) return;
        // The smallest limit wins. Ten bytes with a pieceSize of 4 go as 4, 4 and 2, provided the
        // socket takes each piece whole.
        std::size_t count = bytes.size() - connection.sent;
        if (behaviour.pieceSize > 0) count = std::min(count, behaviour.pieceSize);
        if (!behaviour.pieces.empty())
            count = std::min(count, PieceLeft(behaviour, connection.sent));
        const ssize_t written =
            ::send(connection.fd, bytes.data() + connection.sent, count, MSG_NOSIGNAL);
        if (written < 0) {
            if (errno == EAGAIN || errno == EINTR) return;
            finish(connection, Behaviour::End::Close);
            return;
        }
        connection.sent += static_cast<std::size_t>(written);
        // Without piece sizes the pause applies only before the first byte; what a full socket
        // left over goes out as soon as there is room.
        if (behaviour.pieceSize > 0 || !behaviour.pieces.empty()) {
            connection.nextPiece = Clock::now() + std::chrono::milliseconds(behaviour.pieceDelayMs);
        }
    }
}

void LoopbackServer::State::finish(Connection& connection, Behaviour::End end) {
    // One round of run() may try to end a connection more than once, for instance by a reset and
    // then by a hang-up; this keeps it from being closed and counted twice.
    if (connection.phase == Connection::Phase::Done) return;
    if (end == Behaviour::End::Reset) {
        // Lingering switched on with a time of zero makes close drop unsent data and send a reset.
        const linger abort{1, 0};
        ::setsockopt(connection.fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    } else {
        // Unread bytes at close would turn the close into a reset: take them first.
        char buffer[4096];
        ssize_t count;
        while ((count = ::recv(connection.fd, buffer, sizeof buffer, 0)) > 0) {
            record(buffer, static_cast<std::size_t>(count));
        }
    }
    ::close(connection.fd);
    connection.fd = -1;
    connection.phase = Connection::Phase::Done;
    {
        std::lock_guard lock(mutex);
        // Counted after the close, so a test woken by waitForFinished knows that the server's
        // descriptor is already closed.
        ++finished;
    }
    changed.notify_all();
}

void LoopbackServer::State::run() {
    std::vector<pollfd> polls;
    // Pointers into the list, which stay valid when startConnection appends to it. Entry i belongs
    // to polls[i + 2], after the wake and listener entries; a connection accepted in this round is
    // first polled in the next.
    std::vector<Connection*> polled;
    for (;;) {
        polls.assign({{wake, POLLIN, 0}, {listener, POLLIN, 0}});
        polled.clear();
        int timeout = -1;
        const auto now = Clock::now();
        for (Connection& connection : connections) {
            short events = connection.peerClosed ? 0 : POLLIN;
            if (connection.phase == Connection::Phase::Sending) {
                // During a pause POLLOUT is left out, as a writable socket would end the poll at
                // once; the timeout ends it instead. The wait is rounded up: 0.4 ms cut to 0 would
                // make the loop spin until the piece is due.
                if (behaviour.pieceDelayMs > 0 && now < connection.nextPiece) {
                    const auto wait =
                        std::chrono::ceil<std::chrono::milliseconds>(connection.nextPiece - now)
                            .count();
                    timeout = timeout < 0 ? static_cast<int>(wait)
                                          : std::min(timeout, static_cast<int>(wait));
                } else {
                    events |= POLLOUT;
                }
            }
            polls.push_back({connection.fd, events, 0});
            polled.push_back(&connection);
        }
        if (::poll(polls.data(), polls.size(), timeout) < 0 && errno != EINTR) return;
        if (polls[0].revents != 0) {
            std::uint64_t count;
            // Reading sets the eventfd's counter back to zero; otherwise each later poll would
            // return immediately.
            [[maybe_unused]] const auto got = ::read(wake, &count, sizeof count);
            if (stopping) return;
            if (resetRequested.exchange(false)) {
                for (Connection& connection : connections)
                    finish(connection, Behaviour::End::Reset);
            }
        }
        // Takes one connection a round; if more are queued, the next poll reports the listener
        // again.
        if (polls[1].revents & POLLIN) {
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) startConnection(fd);
        }
        for (std::size_t i = 0; i < polled.size(); ++i) {
            Connection& connection = *polled[i];
            const short revents = polls[i + 2].revents;
            if (revents & (POLLIN | POLLHUP | POLLERR)) readFrom(connection);
            // Both directions are down: nothing more can be sent.
            if (revents & POLLHUP) finish(connection, Behaviour::End::Close);
            // Runs whatever the poll reported, because a pause that has ended shows only as a
            // timeout.
            if (connection.phase == Connection::Phase::Sending) sendTo(connection);
        }
        // Done connections are removed only here, when the pointers in `polled` are no longer
        // used.
        connections.remove_if([](const Connection& connection) {
            return connection.phase == Connection::Phase::Done;
        });
    }
}

template <typename Predicate>
bool LoopbackServer::State::waitFor(Predicate predicate, int maxMilliseconds) const {
    std::unique_lock lock(mutex);
    // The predicate runs with the mutex held and is tested before waiting, so a count already
    // reached answers true at once; on a timeout the answer is its last result.
    return changed.wait_for(lock, std::chrono::milliseconds(maxMilliseconds), predicate);
}

LoopbackServer::LoopbackServer(std::uint16_t port, Behaviour behaviour, Loopback on)
    : state_(std::make_unique<State>()) {
    state_->behaviour = std::move(behaviour);
    state_->listener = OpenListener(port, 16, on);
    if (state_->listener < 0) {
        state_->error = std::string("cannot listen on ") +
                        (on == Loopback::IPv6 ? "[::1]:" : "127.0.0.1:") + std::to_string(port) +
                        ": " + std::strerror(errno);
        return;
    }
    // A connection may vanish between poll and accept; a blocking listener would then hold up the
    // loop.
    SetNonBlocking(state_->listener);
    state_->port = BoundPort(state_->listener);
    state_->wake = ::eventfd(0, EFD_CLOEXEC);
    // Started last, because run() reads the fields set above without a lock. It is given the State
    // and not the server object.
    state_->thread = std::thread([state = state_.get()] { state->run(); });
}

// A server that failed to listen has no thread. Otherwise the flag is set before the wake-up, so
// that the thread sees it, and the join comes before the descriptors it uses are closed.
LoopbackServer::~LoopbackServer() {
    if (state_->thread.joinable()) {
        state_->stopping = true;
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(state_->wake, &one, sizeof one);
        state_->thread.join();
    }
    for (Connection& connection : state_->connections) {
        if (connection.fd >= 0) ::close(connection.fd);
    }
    if (state_->wake >= 0) ::close(state_->wake);
    if (state_->listener >= 0) ::close(state_->listener);
}

// Only asks the server thread and returns without waiting for it; waitForFinished tells when the
// connections have been ended.
void LoopbackServer::resetConnections() {
    state_->resetRequested = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(state_->wake, &one, sizeof one);
}

bool LoopbackServer::listening() const {
    return state_->listener >= 0;
}
const std::string& LoopbackServer::error() const {
    return state_->error;
}
std::uint16_t LoopbackServer::port() const {
    return state_->port;
}

int LoopbackServer::acceptedCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->accepted;
}

int LoopbackServer::finishedCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->finished;
}

// Answers a copy made under the lock, as the server thread may append to the original at any
// moment.
std::string LoopbackServer::received() const {
    std::lock_guard lock(state_->mutex);
    return state_->received;
}

std::vector<std::string> LoopbackServer::lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

bool LoopbackServer::waitForAccepted(int count, int maxMilliseconds) const {
    return state_->waitFor([&] { return state_->accepted >= count; }, maxMilliseconds);
}

bool LoopbackServer::waitForFinished(int count, int maxMilliseconds) const {
    return state_->waitFor([&] { return state_->finished >= count; }, maxMilliseconds);
}

// With a backlog of 0 the kernel queues one finished handshake and then drops further
// handshakes without answering; fillers take the queue until a connect no longer completes.
HangingPort::HangingPort(std::uint16_t port, Loopback on) {
    listener_ = OpenListener(port, 0, on);
    if (listener_ < 0) return;
    port_ = BoundPort(listener_);
    sockaddr_storage address;
    // Uses the port actually bound, since the one asked for may be 0.
    const socklen_t length = LoopbackAddress(on, port_, &address);
    constexpr int MAX_FILLERS = 16;
    constexpr int CONNECT_WAIT_MS = 200;
    for (int i = 0; i < MAX_FILLERS; ++i) {
        const int fd = ::socket(FamilyOf(on), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) return;
        const int result = ::connect(fd, reinterpret_cast<sockaddr*>(&address), length);
        if (result < 0 && errno != EINPROGRESS) {
            ::close(fd);
            return;
        }
        pollfd poll{fd, POLLOUT, 0};
        // A connect that is still unanswered after 200 ms shows that the queue is full. Those that
        // end sooner are kept in fillers_, so that they go on holding their places; if all 16 do,
        // ready() stays false.
        if (result < 0 && ::poll(&poll, 1, CONNECT_WAIT_MS) == 0) {
            // This one hangs: the queue is full.
            ::close(fd);
            ready_ = true;
            return;
        }
        fillers_.push_back(fd);
    }
}

HangingPort::~HangingPort() {
    for (const int fd : fillers_) ::close(fd);
    if (listener_ >= 0) ::close(listener_);
}

bool HangingPort::ready() const {
    return ready_;
}
std::uint16_t HangingPort::port() const {
    return port_;
}

}  // namespace testsupport
