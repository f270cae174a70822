// What the socket library's tests share: a started library, a window that records the
// notices it is sent, and connected sockets over loopback.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "loopback_peers.h"
#include "platform/sockets/winsock.h"
#include "platform/windows/testing/hooks.h"
#include "platform/windows/window_registry.h"
#include "platform/windows/window_system.h"

namespace sockettest {

inline constexpr UINT WM_SOCKET_NOTIFY = WM_USER + 1;

struct Notice {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A window that keeps every message it gets and can act on each as it comes.
class NoticeRecorder : public platform::WindowObject {
   public:
    std::vector<Notice> seen;
    std::function<void(const Notice&)> onMessage;

    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        seen.push_back({message, wParam, lParam});
        if (onMessage) onMessage(seen.back());
        return 0;
    }

    int count(UINT message, long event = 0) const {
        int found = 0;
        for (const Notice& notice : seen) {
            if (notice.message == message &&
                (event == 0 || WSAGETSELECTEVENT(notice.lParam) == event)) {
                ++found;
            }
        }
        return found;
    }
};

class StartedLibrary : public ::testing::Test {
   protected:
    void SetUp() override {
        WSADATA data;
        ASSERT_EQ(WSAStartup(0x0101, &data), 0);
    }
    void TearDown() override { WSACleanup(); }

    static sockaddr_in LoopbackAddress(u_short port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = static_cast<std::uint32_t>(inet_addr("127.0.0.1"));
        return address;
    }

    // A socket connected (blocking) to a port of 127.0.0.1; INVALID_SOCKET when it failed.
    static SOCKET ConnectedSocket(u_short port) {
        const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in address = LoopbackAddress(port);
        if (connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ADD_FAILURE() << "connect failed with " << WSAGetLastError();
            closesocket(s);
            return INVALID_SOCKET;
        }
        return s;
    }
};

// A socket connected (blocking) to a listener of the test's own, the server's end of its
// connection, and a window for its notices.
class ConnectedLibrary : public StartedLibrary {
   protected:
    void SetUp() override {
        StartedLibrary::SetUp();
        s = ConnectedSocket(listener.port());
        ASSERT_NE(s, INVALID_SOCKET);
        server = listener.accept();
        ASSERT_TRUE(server.valid());
    }
    void TearDown() override {
        if (s != INVALID_SOCKET) closesocket(s);
        StartedLibrary::TearDown();
    }

    Listener listener;
    NoticeRecorder window;
    SOCKET s = INVALID_SOCKET;
    ServerEnd server{Descriptor()};
};

}  // namespace sockettest
