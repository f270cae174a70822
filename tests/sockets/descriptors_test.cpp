// No open leaves a descriptor behind, however often it fails, once its socket is closed.
#include "support/descriptors.h"

#include "socket_fixture.h"

namespace {

// Well above the usual Linux limit of 1024 open descriptors per process, so one leaked per attempt
// would make socket fail long before the final count.
constexpr int REFUSED_OPENS = 10000;
constexpr int FAILED_LOOKUPS = 100;

class Descriptors : public sockettest::StartedLibrary {};

TEST_F(Descriptors, RefusedConnectsLeakNothing) {
    const u_short refusing = sockettest::RefusingPort();
    const sockaddr_in address = LoopbackAddress(refusing);
    // Counted after the library has started and the refusing port has been found, so whatever
    // those keep open is in both counts.
    const int before = testsupport::OpenDescriptorCount();
    for (int attempt = 0; attempt < REFUSED_OPENS; ++attempt) {
        const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_NE(s, INVALID_SOCKET) << "attempt " << attempt << ": " << WSAGetLastError();
        ASSERT_EQ(connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address),
                  SOCKET_ERROR);
        ASSERT_EQ(WSAGetLastError(), WSAECONNREFUSED) << "attempt " << attempt;
        ASSERT_EQ(closesocket(s), 0);
    }
    EXPECT_EQ(testsupport::OpenDescriptorCount(), before);
}

// Each round fails twice on purpose, in a lookup and in a selection, and then closes its socket.
// The count is compared only after all rounds, when nothing may remain.
TEST_F(Descriptors, FailedLookupsAndSelectionsLeakNothing) {
    const int before = testsupport::OpenDescriptorCount();
    for (int attempt = 0; attempt < FAILED_LOOKUPS; ++attempt) {
        const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_NE(s, INVALID_SOCKET);
        ASSERT_EQ(gethostbyname("no..such.host"), nullptr);
        // The window handle is one this test never made. The refused selection must leave the
        // socket closable, as the next line checks.
        ASSERT_EQ(WSAAsyncSelect(s, 0x7FFF, sockettest::WM_SOCKET_NOTIFY, FD_READ), SOCKET_ERROR);
        ASSERT_EQ(closesocket(s), 0);
    }
    EXPECT_EQ(testsupport::OpenDescriptorCount(), before);
}

}  // namespace
