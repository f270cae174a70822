// Blocking calls wait in a nested loop: the program's messages and timers go on, a cancel ends
// the call, and a second blocking call is refused while one waits.
#include <chrono>
#include <cstring>
#include <string>

#include "platform/sockets/testing/hooks.h"
#include "platform/windows/testing/hooks.h"
#include "platform/windows/window_system.h"
#include "socket_fixture.h"
#include "support/loopback_server.h"

namespace {

using platform::testing::LookupCount;
using platform::testing::ProcessMessages;
using sockettest::NoticeRecorder;

// The tests post this just before a blocking call and pump no messages in between, so a handler
// that sees it must be running inside that call's own loop.
constexpr UINT WM_PROBE = WM_USER + 7;
constexpr UINT TICK_TIMER = 1;
constexpr UINT TICK_MS = 10;
// With a tick about every 10 ms, the cancel falls roughly 30 ms into the wait, far ahead of the
// rescue at 5000 ms.
constexpr int TICKS_BEFORE_CANCEL = 3;
// Ends a test that would otherwise hang if cancelling failed.
constexpr UINT RESCUE_TIMER = 2;
constexpr UINT RESCUE_MS = 5000;

// What the handlers saw while the blocking call waited.
struct Observed {
    bool postedHandled = false;
    bool blockingWhenPosted = false;
    int ticks = 0;
    bool blockingWhenTicking = false;
    bool lookupRefused = false;
    bool connectRefused = false;
    // Neither 0 nor SOCKET_ERROR (-1), so a handler that never got as far as cancelling shows up
    // as a failed check.
    int cancelAnswer = -2;
    // Starts as true because the test expects false: the check can pass only if the handler really
    // stored an answer.
    bool blockingAfterCancel = true;
};

// A connect to the port of `hanging` stays pending, which gives each test a wait that something
// else has to end. Handlers run on the test's own thread, nested inside its connect, so they fill
// `seen` without a lock and the test reads it once connect has returned.
class HangingConnect : public sockettest::StartedLibrary {
   protected:
    void SetUp() override {
        // The library has to be started first, since the handlers and the test bodies call into
        // it. If the assertion after it fails, the test body is skipped but TearDown still runs.
        StartedLibrary::SetUp();
        ASSERT_TRUE(hanging.ready()) << "the listener's queue never filled";
        // The default handler; a test that needs other behaviour assigns its own to `onMessage`
        // before it blocks.
        window.onMessage = [this](const sockettest::Notice& notice) { handle(notice); };
    }
    void TearDown() override {
        // Not every test sets both timers, so one of these calls may name a timer that isn't
        // running. The rescue timer is stopped nowhere else.
        KillTimer(window.handle(), TICK_TIMER);
        KillTimer(window.handle(), RESCUE_TIMER);
        StartedLibrary::TearDown();
    }

    void handle(const sockettest::Notice& notice) {
        if (notice.message == WM_PROBE) {
            seen.postedHandled = true;
            seen.blockingWhenPosted = WSAIsBlocking() != FALSE;
        } else if (notice.message == WM_TIMER && notice.wParam == RESCUE_TIMER) {
            // A connect ended here also reports WSAEINTR, so the first test relies on the tick
            // count and the stored cancel answer to tell a rescue from the planned cancel.
            WSACancelBlockingCall();
        } else if (notice.message == WM_TIMER && ++seen.ticks == TICKS_BEFORE_CANCEL) {
            // The condition above counts each tick: the first two only raise the count, and the
            // third enters here. Stopping the timer first keeps the count at exactly 3, which the
            // test checks. The rescue timer is tested for earlier, so it never counts as a tick.
            KillTimer(window.handle(), TICK_TIMER);
            seen.blockingWhenTicking = WSAIsBlocking() != FALSE;
            // The error is read in the same expression, before the connect below can replace it.
            seen.lookupRefused =
                gethostbyname("localhost") == nullptr && WSAGetLastError() == WSAEINPROGRESS;
            const SOCKET second = socket(AF_INET, SOCK_STREAM, 0);
            const sockaddr_in address = LoopbackAddress(hanging.port());
            seen.connectRefused = connect(second, reinterpret_cast<const sockaddr*>(&address),
                                          sizeof address) == SOCKET_ERROR &&
                                  WSAGetLastError() == WSAEINPROGRESS;
            closesocket(second);
            // Cancelling comes last because everything above has to be observed while the outer
            // connect still waits.
            seen.cancelAnswer = WSACancelBlockingCall();
            // Read while still inside the handler: the library must stop reporting a blocking call
            // as soon as it is cancelled, before the outer connect has returned.
            seen.blockingAfterCancel = WSAIsBlocking() != FALSE;
        }
    }

    testsupport::HangingPort hanging{0};
    NoticeRecorder window;
    Observed seen;
};

TEST_F(HangingConnect, KeepsMessagesAndTimersGoingUntilCancelled) {
    EXPECT_EQ(WSAIsBlocking(), FALSE);
    EXPECT_EQ(WSACancelBlockingCall(), SOCKET_ERROR) << "nothing blocks yet";
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);

    const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_NE(s, INVALID_SOCKET);
    PostMessage(window.handle(), WM_PROBE, 0, 0);
    SetTimer(window.handle(), TICK_TIMER, TICK_MS, nullptr);
    SetTimer(window.handle(), RESCUE_TIMER, RESCUE_MS, nullptr);
    const sockaddr_in address = LoopbackAddress(hanging.port());
    const int answer = connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // Saved at once, so that no later call can change the code before it is checked.
    const int error = WSAGetLastError();

    EXPECT_EQ(answer, SOCKET_ERROR);
    EXPECT_EQ(error, WSAEINTR);
    EXPECT_TRUE(seen.postedHandled);
    EXPECT_TRUE(seen.blockingWhenPosted);
    EXPECT_EQ(seen.ticks, TICKS_BEFORE_CANCEL);
    EXPECT_TRUE(seen.blockingWhenTicking);
    EXPECT_TRUE(seen.lookupRefused) << "a lookup while the connect waits";
    EXPECT_TRUE(seen.connectRefused) << "a second blocking connect while the first waits";
    EXPECT_EQ(seen.cancelAnswer, 0);
    EXPECT_FALSE(seen.blockingAfterCancel);
    EXPECT_EQ(WSAIsBlocking(), FALSE);
    // Cancelling ends the call but not the socket: the handle is still valid and closes normally,
    // unlike in the next test.
    EXPECT_EQ(closesocket(s), 0);
}

TEST_F(HangingConnect, ClosingTheWaitingSocketEndsTheWait) {
    const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    // Replaces the fixture's handler, so nothing here cancels: the close alone must end the
    // connect, with the same WSAEINTR that a cancel gives.
    window.onMessage = [s](const sockettest::Notice& notice) {
        if (notice.message == WM_PROBE) closesocket(s);
    };
    PostMessage(window.handle(), WM_PROBE, 0, 0);
    SetTimer(window.handle(), RESCUE_TIMER, RESCUE_MS, nullptr);
    const sockaddr_in address = LoopbackAddress(hanging.port());
    EXPECT_EQ(connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address),
              SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINTR);
    EXPECT_EQ(WSAIsBlocking(), FALSE);
    EXPECT_EQ(closesocket(s), SOCKET_ERROR) << "closed already";
}

// A host that drops connection requests is given up after the library's limit, with the code
// for a connection that timed out; the loop runs on meanwhile.
TEST_F(HangingConnect, GivesUpAfterTheLimitAsTimedOut) {
    // Forty tick periods long, so ticks have time to arrive, yet far below the 5000 ms rescue, so
    // a rescue means that the limit did not work.
    constexpr std::chrono::milliseconds LIMIT{400};
    platform::testing::SetConnectLimit(LIMIT);
    bool rescued = false;
    window.onMessage = [&](const sockettest::Notice& notice) {
        if (notice.message != WM_TIMER) return;
        if (notice.wParam == RESCUE_TIMER) {
            rescued = true;
            WSACancelBlockingCall();
        } else {
            ++seen.ticks;
        }
    };
    SetTimer(window.handle(), TICK_TIMER, TICK_MS, nullptr);
    SetTimer(window.handle(), RESCUE_TIMER, RESCUE_MS, nullptr);
    const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = LoopbackAddress(hanging.port());
    const auto started = std::chrono::steady_clock::now();
    const int answer = connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int error = WSAGetLastError();
    const auto waited = std::chrono::steady_clock::now() - started;
    // TearDown does not touch the limit, so the test itself sets it back to zero.
    platform::testing::SetConnectLimit(std::chrono::milliseconds{0});

    EXPECT_EQ(answer, SOCKET_ERROR);
    EXPECT_EQ(error, WSAETIMEDOUT);
    EXPECT_FALSE(rescued);
    EXPECT_GE(waited, LIMIT) << "given up before the limit";
    EXPECT_GT(seen.ticks, 0) << "the loop ran while the connect waited";
    EXPECT_EQ(WSAIsBlocking(), FALSE);
    EXPECT_EQ(closesocket(s), 0);
}

// A connected socket in blocking mode.
class BlockingReceive : public sockettest::ConnectedLibrary {};

TEST_F(BlockingReceive, WaitsInTheLoopUntilDataComes) {
    bool blockingSeen = false;
    window.onMessage = [&](const sockettest::Notice&) {
        blockingSeen = WSAIsBlocking() != FALSE;
        // The peer writes only from this handler, so no data can be there when recv starts and it
        // has to wait.
        server.write("hi");
    };
    PostMessage(window.handle(), WM_PROBE, 0, 0);
    // recv adds no terminator; the zeros left after the two received bytes let the buffer be
    // compared as a string.
    char buffer[8] = {};
    EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), 2);
    EXPECT_STREQ(buffer, "hi");
    EXPECT_TRUE(blockingSeen);
    EXPECT_EQ(WSAIsBlocking(), FALSE);
}

// More than the connection can hold at once: the send waits in the loop, where the peer's
// timer takes the bytes, and returns once all of them have been taken.
TEST_F(BlockingReceive, SendWaitsInTheLoopUntilAllIsTaken) {
    long drained = 0;
    bool blockingSeen = false;
    window.onMessage = [&](const sockettest::Notice& notice) {
        if (notice.message != WM_TIMER) return;
        // Once true it stays true, whatever later ticks find.
        blockingSeen = blockingSeen || WSAIsBlocking() != FALSE;
        drained += server.drain();
    };
    SetTimer(window.handle(), TICK_TIMER, TICK_MS, nullptr);
    // 8 << 20 is 8,388,608 bytes, which still fits the int that send takes and returns.
    const std::string bytes(8 << 20, 'b');
    EXPECT_EQ(send(s, bytes.data(), static_cast<int>(bytes.size()), 0),
              static_cast<int>(bytes.size()));
    EXPECT_TRUE(blockingSeen) << "the send never had to wait";
    EXPECT_EQ(WSAIsBlocking(), FALSE);
    // Bytes still on their way at the close must reach the peer all the same. The fixture owns
    // `s`, so it must not keep the closed handle.
    closesocket(s);
    s = INVALID_SOCKET;
    // The timer handler and this condition both drain into one sum; each byte counts once, because
    // drain answers only what it has just taken.
    ASSERT_TRUE(platform::testing::ProcessMessagesUntil([&] {
        return (drained += server.drain()) == static_cast<long>(bytes.size());
    })) << drained;
    KillTimer(window.handle(), TICK_TIMER);
}

class Lookups : public sockettest::StartedLibrary {};

TEST_F(Lookups, LocalhostResolvesToLoopback) {
    // Only the difference matters, as other tests in the same process look names up too.
    const int before = LookupCount();
    const hostent* entry = gethostbyname("localhost");
    ASSERT_NE(entry, nullptr) << WSAGetLastError();
    EXPECT_EQ(LookupCount(), before + 1);
    EXPECT_EQ(entry->h_addrtype, AF_INET);
    EXPECT_EQ(entry->h_length, 4);
    ASSERT_NE(entry->h_addr_list, nullptr);
    ASSERT_NE(entry->h_addr_list[0], nullptr);
    EXPECT_EQ(static_cast<unsigned char>(entry->h_addr_list[0][0]), 127);
    // The list ends with a null pointer, so this says that there is exactly one address.
    EXPECT_EQ(entry->h_addr_list[1], nullptr);
    ASSERT_NE(entry->h_name, nullptr);
}

TEST_F(Lookups, DottedAddressResolvesNumerically) {
    const hostent* entry = gethostbyname("127.0.0.2");
    ASSERT_NE(entry, nullptr) << WSAGetLastError();
    u_long address = 0;
    // The entry holds four raw bytes in network order behind a char pointer, so they are copied
    // rather than read through a cast. inet_addr answers in the same order and the two compare
    // directly.
    std::memcpy(&address, entry->h_addr_list[0], 4);
    EXPECT_EQ(address, inet_addr("127.0.0.2"));
}

TEST_F(Lookups, UnknownNameIsHostNotFound) {
    // The empty label between the two dots makes the name invalid, so the result does not hang on
    // whether some host exists.
    EXPECT_EQ(gethostbyname("no..such.host"), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
}

TEST_F(Lookups, CancelEndsTheLookupAndItsLateAnswerLandsNowhere) {
    NoticeRecorder window;
    bool blockingSeen = false;
    window.onMessage = [&](const sockettest::Notice&) {
        blockingSeen = WSAIsBlocking() != FALSE;
        WSACancelBlockingCall();
    };
    // Posted before the lookup starts, so it is handled before any answer can come back.
    PostMessage(window.handle(), WM_PROBE, 0, 0);
    const int before = LookupCount();
    EXPECT_EQ(gethostbyname("localhost"), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSAEINTR);
    EXPECT_TRUE(blockingSeen);
    // The count rises when a lookup is started, even if it is then cancelled.
    EXPECT_EQ(LookupCount(), before + 1);

    ProcessMessages(200);  // the abandoned answer arrives here, and must go nowhere
    // With the handler still in place, any further message would cancel the next lookup as well.
    window.onMessage = nullptr;
    const hostent* entry = gethostbyname("localhost");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(static_cast<unsigned char>(entry->h_addr_list[0][0]), 127);
    // The second call started a lookup of its own instead of being served the abandoned answer.
    EXPECT_EQ(LookupCount(), before + 2);
}

}  // namespace
