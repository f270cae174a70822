// Start-up and clean-up of the socket library, its last error, and the control of the one
// blocking call.
#include "platform/sockets/winsock.h"

#include <cstring>
#include <string>

#include "platform/sockets/detail/socket_watch.h"
#include "platform/sockets/detail/winsock_calls.h"
#include "platform/sockets/seams.h"
#include "platform/windows/application.h"
#include "platform/windows/blocking_wait.h"

namespace {

constexpr WORD SUPPORTED_VERSION = 0x0101;
// Named for the application the library serves, as the process entry names it.
constexpr const char* DESCRIPTION = " sockets 1.1 on Linux TCP/IP";
constexpr const char* RUNNING = "Running";
// The largest datagram the library would take, had it datagrams; it reports the usual figure.
constexpr unsigned short MAX_DATAGRAM = 512;

int startCount = 0;
int lastError = 0;
int forcedStartFailure = 0;

BYTE MajorOf(WORD version) {
    return static_cast<BYTE>(version & 0xFF);
}
BYTE MinorOf(WORD version) {
    return static_cast<BYTE>(version >> 8);
}

}  // namespace

namespace platform::sockets {

bool Started() {
    return startCount > 0;
}

int Fail(int code) {
    lastError = code;
    return SOCKET_ERROR;
}

Socket* Usable(unsigned int handle) {
    if (!Started()) {
        Fail(WSANOTINITIALISED);
        return nullptr;
    }
    Socket* socket = Find(handle);
    if (socket == nullptr) Fail(WSAENOTSOCK);
    return socket;
}

}  // namespace platform::sockets

namespace platform::testing {

void FailWSAStartup(int code) {
    forcedStartFailure = code;
}

}  // namespace platform::testing

int WSAStartup(WORD versionRequested, WSADATA* data) {
    if (data == nullptr) return WSAEFAULT;
    std::memset(data, 0, sizeof *data);
    if (forcedStartFailure != 0) return forcedStartFailure;
    const BYTE major = MajorOf(versionRequested);
    const BYTE minor = MinorOf(versionRequested);
    if (major < 1 || (major == 1 && minor < 1)) return WSAVERNOTSUPPORTED;
    // A caller that asks for more than 1.1 is offered 1.1 and decides for itself.
    data->wVersion = SUPPORTED_VERSION;
    data->wHighVersion = SUPPORTED_VERSION;
    const std::string description = platform::ApplicationName() + DESCRIPTION;
    std::strncpy(data->szDescription, description.c_str(), WSADESCRIPTION_LEN);
    std::strncpy(data->szSystemStatus, RUNNING, WSASYS_STATUS_LEN);
    data->iMaxSockets = static_cast<unsigned short>(platform::sockets::MAX_SOCKETS);
    data->iMaxUdpDg = MAX_DATAGRAM;
    data->lpVendorInfo = nullptr;
    ++startCount;
    return 0;
}

int WSACleanup() {
    if (startCount == 0) return platform::sockets::Fail(WSANOTINITIALISED);
    if (--startCount == 0) platform::watch::Close();
    return 0;
}

int WSAGetLastError() {
    return lastError;
}

void WSASetLastError(int error) {
    lastError = error;
}

BOOL WSAIsBlocking() {
    return platform::blocking::InProgress() ? TRUE : FALSE;
}

int WSACancelBlockingCall() {
    if (!platform::sockets::Started()) return platform::sockets::Fail(WSANOTINITIALISED);
    if (!platform::blocking::Cancel()) return platform::sockets::Fail(WSAEINVAL);
    return 0;
}
