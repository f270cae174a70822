// Socket events as posted messages: when each comes, when it comes again, and that a closed or
// re-selected socket's notices never arrive.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <type_traits>

#include "platform/windows/testing/hooks.h"
#include "socket_fixture.h"

namespace {

// Rows of the case tables print as their names.
template <typename Row>
requires std::is_same_v<decltype(Row::name), const char*> std::ostream& operator<<(
    std::ostream& out, const Row& row) {
    return out << row.name;
}

using platform::testing::ProcessMessages;
using platform::testing::ProcessMessagesUntil;
using sockettest::Listener;
using sockettest::Notice;
using sockettest::NoticeRecorder;
using sockettest::ServerEnd;
using sockettest::WM_SOCKET_NOTIFY;

constexpr int SETTLE_MS = 150;

class Notification : public sockettest::ConnectedLibrary {
   protected:
    int reads() const { return window.count(WM_SOCKET_NOTIFY, FD_READ); }
    int writes() const { return window.count(WM_SOCKET_NOTIFY, FD_WRITE); }
};

TEST_F(Notification, WriteComesFirstAndOnceThenReadOncePerReceive) {
    ASSERT_EQ(WSAAsyncSelect(s, window.handle(), WM_SOCKET_NOTIFY, FD_READ | FD_WRITE), 0);
    ASSERT_TRUE(ProcessMessagesUntil([&] { return !window.seen.empty(); }));
    ProcessMessages(SETTLE_MS);
    ASSERT_EQ(window.seen.size(), 1u) << "a connected socket with nothing to read";
    EXPECT_EQ(WSAGETSELECTEVENT(window.seen[0].lParam), FD_WRITE);
    EXPECT_EQ(WSAGETSELECTERROR(window.seen[0].lParam), 0);
    EXPECT_EQ(window.seen[0].wParam, static_cast<WPARAM>(s & 0xFFFF));

    ASSERT_TRUE(server.write("abc"));
    ASSERT_TRUE(ProcessMessagesUntil([&] { return reads() == 1; }));
    ASSERT_TRUE(server.write("def"));
    ProcessMessages(SETTLE_MS);
    EXPECT_EQ(reads(), 1) << "more data before any receive";

    char buffer[16];
    ASSERT_EQ(recv(s, buffer, 2, 0), 2);
    EXPECT_TRUE(ProcessMessagesUntil([&] { return reads() == 2; }))
        << "a receive that leaves data behind";
    ASSERT_EQ(recv(s, buffer, sizeof buffer, 0), 4);
    ProcessMessages(SETTLE_MS);
    EXPECT_EQ(reads(), 2) << "a receive that took everything";

    server.shutdownWrite();
    EXPECT_TRUE(ProcessMessagesUntil([&] { return reads() == 3; })) << "the end of data";
    EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), 0);
    ProcessMessages(SETTLE_MS);
    EXPECT_EQ(reads(), 3) << "the end of data, once received";
    EXPECT_EQ(writes(), 1);
}

// The loop finds data, and something handled before the read notice in that same pass takes
// it: the notice that would follow tells of data no longer there, and never comes.
TEST_F(Notification, DataTakenInThePassThatFoundItBringsNoEmptyReadNotice) {
    ASSERT_EQ(WSAAsyncSelect(s, window.handle(), WM_SOCKET_NOTIFY, FD_READ), 0);
    ASSERT_TRUE(server.write("ab"));
    ASSERT_TRUE(ProcessMessagesUntil([&] { return reads() == 1; }));
    char buffer[16];
    ASSERT_EQ(recv(s, buffer, 1, 0), 1);
    ASSERT_TRUE(ProcessMessagesUntil([&] { return reads() == 2; }))
        << "a receive that leaves data behind";

    // Taken by an event that the loop handles in the pass that finds "b" still there.
    int taken = -1;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { taken = recv(s, buffer, sizeof buffer, 0); },
        Qt::QueuedConnection);
    QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents);
    ASSERT_EQ(taken, 1);
    ProcessMessages(SETTLE_MS);
    EXPECT_EQ(reads(), 2) << "a read notice with nothing to read";
    EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

    ASSERT_TRUE(server.write("c"));
    EXPECT_TRUE(ProcessMessagesUntil([&] { return reads() == 3; })) << "new data after that";
}

// What makes the socket readable, and whether it comes only once the loop waits.
struct WakingRow {
    const char* name;
    bool endOfData;  // the peer's end of data rather than data
    bool whileWaiting;
};

class LoopThatWaits : public Notification, public ::testing::WithParamInterface<WakingRow> {};

// A loop that may wait for more events delivers the read notice of what woke it before it
// hands back, under either event dispatcher: its caller sees the notice handled, and the loop
// never waits again with the notice undelivered. The notice's handler reads and closes, as a
// probe's does, so that nothing else is left to wake the loop; a timer ends a wait that should
// not be.
TEST_P(LoopThatWaits, DeliversTheNoticeOfWhatWokeItBeforeItHandsBack) {
    const WakingRow& row = GetParam();
    ASSERT_EQ(WSAAsyncSelect(s, window.handle(), WM_SOCKET_NOTIFY, FD_READ), 0);
    window.onMessage = [&](const Notice&) {
        char buffer[16];
        recv(s, buffer, sizeof buffer, 0);
        closesocket(s);
        s = INVALID_SOCKET;
    };
    ProcessMessages(SETTLE_MS);
    ASSERT_EQ(reads(), 0);
    const auto wake = [&] {
        if (row.endOfData) {
            server.shutdownWrite();
        } else {
            server.write("abc");
        }
    };
    std::thread later;
    if (row.whileWaiting) {
        later = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            wake();
        });
    } else {
        wake();
    }
    QTimer safety;
    safety.start(3000);
    QElapsedTimer clock;
    clock.start();
    while (reads() == 0 && clock.elapsed() < 3000)
        QAbstractEventDispatcher::instance()->processEvents(QEventLoop::WaitForMoreEvents);
    if (later.joinable()) later.join();
    EXPECT_EQ(reads(), 1);
    EXPECT_LT(clock.elapsed(), 1000) << "the loop waited with the read notice undelivered";
}

INSTANTIATE_TEST_SUITE_P(Wakings, LoopThatWaits,
                         ::testing::Values(WakingRow{"DataThereBeforeTheLoopLooks", false, false},
                                           WakingRow{"DataThatComesWhileItWaits", false, true},
                                           WakingRow{"EndOfDataWhileItWaits", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Notification, WriteComesAgainOnlyAfterASendWouldHaveBlocked) {
    ASSERT_EQ(WSAAsyncSelect(s, window.handle(), WM_SOCKET_NOTIFY, FD_WRITE), 0);
    ASSERT_TRUE(ProcessMessagesUntil([&] { return writes() == 1; }));
    const std::string block(65536, 'w');
    int sent = 0;
    while (send(s, block.data(), static_cast<int>(block.size()), 0) != SOCKET_ERROR) {
        ASSERT_LT(++sent, 10000) << "the peer's window never filled";
    }
    ASSERT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    ProcessMessages(SETTLE_MS);
    EXPECT_EQ(writes(), 1) << "nothing could be written yet";
    EXPECT_TRUE(ProcessMessagesUntil([&] {
        server.drain();
        return writes() == 2;
    }));
    ProcessMessages(SETTLE_MS);
    server.drain();
    ProcessMessages(SETTLE_MS);
    EXPECT_EQ(writes(), 2) << "room again, but no send failed since";
}

TEST_F(Notification, ReceiveOnAnEmptySocketWouldBlockAndSendAfterShutdownFails) {
    ASSERT_EQ(WSAAsyncSelect(s, window.handle(), WM_SOCKET_NOTIFY, FD_READ), 0);
    char buffer[4];
    EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    ASSERT_EQ(shutdown(s, 1), 0);
    EXPECT_EQ(send(s, "x", 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAESHUTDOWN);
    EXPECT_EQ(shutdown(s, 3), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
}

TEST_F(Notification, DontLingerKeepsTheCloseGraceful) {
    ASSERT_EQ(send(s, "last words", 10, 0), 10);
    const char zero[4] = {};
    EXPECT_EQ(setsockopt(s, SOL_SOCKET, SO_DONTLINGER, zero, sizeof zero), 0);
    EXPECT_EQ(closesocket(s), 0);
    s = INVALID_SOCKET;
    std::string received;
    EXPECT_TRUE(server.readToEnd(&received)) << "the peer saw a reset, not an orderly end";
    EXPECT_EQ(received, "last words");
}

// The two shutdowns of a close, with the end of the peer's data seen first or not: what a
// receive answers after them, and that the close that follows is still an orderly end.
struct ShutCase {
    const char* name;
    bool endSeenFirst;  // the peer ends its data and a receive has seen that end
    int shutdowns[2];   // `how` of the two shutdowns, in order
    int receiveAfter;   // 0 for the end of data, else the error a receive fails with
};

class ShutSides : public Notification, public ::testing::WithParamInterface<ShutCase> {};

TEST_P(ShutSides, ReceiveAnswersAndCloseStaysOrderly) {
    const ShutCase& shut = GetParam();
    ASSERT_EQ(WSAAsyncSelect(s, window.handle(), WM_SOCKET_NOTIFY, FD_READ), 0);
    char buffer[4];
    if (shut.endSeenFirst) {
        server.shutdownWrite();
        ASSERT_TRUE(ProcessMessagesUntil([&] { return reads() == 1; }));
        ASSERT_EQ(recv(s, buffer, sizeof buffer, 0), 0);
    }
    for (const int how : shut.shutdowns) EXPECT_EQ(shutdown(s, how), 0) << "how " << how;
    for (int again = 0; again < 2; ++again) {
        const int received = recv(s, buffer, sizeof buffer, 0);
        if (shut.receiveAfter == 0) {
            EXPECT_EQ(received, 0);
        } else {
            EXPECT_EQ(received, SOCKET_ERROR);
            EXPECT_EQ(WSAGetLastError(), shut.receiveAfter);
        }
    }
    EXPECT_EQ(send(s, "x", 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAESHUTDOWN);
    EXPECT_EQ(closesocket(s), 0);
    s = INVALID_SOCKET;
    std::string received;
    EXPECT_TRUE(server.readToEnd(&received)) << "the peer saw a reset, not an orderly end";
    EXPECT_EQ(received, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShutSides,
    ::testing::Values(ShutCase{"EndSeenThenSendsThenBoth", true, {1, 2}, 0},
                      ShutCase{"EndSeenThenReceivesThenSends", true, {0, 1}, 0},
                      // The receive side is shut for real: an empty connection answers the end.
                      ShutCase{"SendsThenBoth", false, {1, 2}, 0},
                      ShutCase{"SendsTwice", false, {1, 1}, WSAEWOULDBLOCK}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Notification, SelectAsksForAKnownWindowAndKnownEvents) {
    EXPECT_EQ(WSAAsyncSelect(s, 0x7FFF, WM_SOCKET_NOTIFY, FD_READ), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    EXPECT_EQ(WSAAsyncSelect(s, window.handle(), WM_SOCKET_NOTIFY, 0x4000), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
}

// Two connected sockets whose write events are both due at once: the handler of the first
// notice does something to the other socket, whose notice may already wait in the queue.
struct StaleCase {
    const char* name;
    void (*actOnOther)(SOCKET other, HWND window);
    bool otherIsClosed;
};

class StaleNotices : public sockettest::StartedLibrary,
                     public ::testing::WithParamInterface<StaleCase> {};

TEST_P(StaleNotices, NeverArrive) {
    Listener listener;
    NoticeRecorder window;
    SOCKET sockets[2] = {ConnectedSocket(listener.port()), ConnectedSocket(listener.port())};
    ASSERT_NE(sockets[0], INVALID_SOCKET);
    ASSERT_NE(sockets[1], INVALID_SOCKET);
    window.onMessage = [&](const sockettest::Notice& notice) {
        if (window.seen.size() != 1) return;
        const SOCKET other = notice.wParam == (sockets[0] & 0xFFFF) ? sockets[1] : sockets[0];
        GetParam().actOnOther(other, window.handle());
    };
    for (SOCKET each : sockets) {
        ASSERT_EQ(WSAAsyncSelect(each, window.handle(), WM_SOCKET_NOTIFY, FD_READ | FD_WRITE), 0);
    }
    ASSERT_TRUE(ProcessMessagesUntil([&] { return !window.seen.empty(); }));
    ProcessMessages(SETTLE_MS);
    EXPECT_EQ(window.seen.size(), 1u);
    for (SOCKET each : sockets) {
        if (!GetParam().otherIsClosed || each == (window.seen[0].wParam)) closesocket(each);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StaleNotices,
    ::testing::Values(StaleCase{"ClosedSocket", [](SOCKET other, HWND) { closesocket(other); },
                                true},
                      StaleCase{"SelectionReplaced",
                                [](SOCKET other, HWND window) {
                                    WSAAsyncSelect(other, window, WM_SOCKET_NOTIFY, FD_READ);
                                },
                                false},
                      StaleCase{"SelectionEnded",
                                [](SOCKET other, HWND window) {
                                    WSAAsyncSelect(other, window, WM_SOCKET_NOTIFY, 0);
                                },
                                false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
