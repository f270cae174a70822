// The socket library as the program calls it: Windows Sockets 1.1, TCP over IPv4, with the
// name lookup of Windows Sockets 2 and its address types for IPv6 beside it.
// These names are also the C library's; this header and the POSIX socket headers never meet
// in one translation unit, and nothing here has C linkage.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "platform/windows/win_types.h"

using SOCKET = unsigned int;
// The C library's own headers declare u_short and u_long (<cstdlib> and <string> bring them
// in), so these must name the very same types or the two would clash in every file that uses
// the standard library beside this header. A u_long is therefore wider than 32 bits here:
// only its low 32 bits carry an address or a value, and in_addr holds exactly 32 bits.
using u_short = unsigned short;
using u_long = unsigned long;

inline constexpr SOCKET INVALID_SOCKET = ~0u;
inline constexpr int SOCKET_ERROR = -1;

inline constexpr short AF_UNSPEC = 0;
inline constexpr short AF_INET = 2;
inline constexpr short AF_INET6 = 23;
inline constexpr int SOCK_STREAM = 1;
inline constexpr u_long INADDR_NONE = 0xFFFFFFFFu;

inline constexpr int SOL_SOCKET = 0xFFFF;
inline constexpr int SO_LINGER = 0x0080;
inline constexpr int SO_DONTLINGER = ~SO_LINGER;

// Asynchronous events, in the low word of a notification's lParam.
inline constexpr long FD_READ = 0x01;
inline constexpr long FD_WRITE = 0x02;
inline constexpr long FD_OOB = 0x04;
inline constexpr long FD_ACCEPT = 0x08;
inline constexpr long FD_CONNECT = 0x10;
inline constexpr long FD_CLOSE = 0x20;

constexpr WORD WSAGETSELECTEVENT(LPARAM lParam) {
    return LOWORD(lParam);
}
constexpr WORD WSAGETSELECTERROR(LPARAM lParam) {
    return HIWORD(lParam);
}

struct in_addr {
    std::uint32_t s_addr;  // network byte order
};

struct sockaddr {
    u_short sa_family;
    char sa_data[14];
};

struct sockaddr_in {
    short sin_family;
    u_short sin_port;  // network byte order
    in_addr sin_addr;
    char sin_zero[8];
};
static_assert(sizeof(sockaddr_in) == 16);

struct in6_addr {
    std::uint8_t s6_addr[16];  // network byte order
};

struct sockaddr_in6 {
    short sin6_family;
    u_short sin6_port;  // network byte order
    std::uint32_t sin6_flowinfo;
    in6_addr sin6_addr;
    std::uint32_t sin6_scope_id;  // the interface of a link-local address; 0 for none
};
static_assert(sizeof(sockaddr_in6) == 28);

// Room for an address of either family, aligned for both.
struct SOCKADDR_STORAGE {
    short ss_family;
    char ss_pad1[6];
    std::int64_t ss_align;
    char ss_pad2[112];
};
static_assert(sizeof(SOCKADDR_STORAGE) == 128);

// One address of a host, as getaddrinfo answers it: the entries of a host follow one another
// through ai_next, in the order to try them.
struct addrinfo {
    int ai_flags;
    int ai_family;
    int ai_socktype;
    int ai_protocol;
    std::size_t ai_addrlen;
    char* ai_canonname;  // the host's canonical name, in the first entry when asked for
    sockaddr* ai_addr;   // a sockaddr_in or a sockaddr_in6, with the port
    addrinfo* ai_next;
};

// getaddrinfo's flags: the canonical name wanted; the host must be an address, never looked up.
inline constexpr int AI_CANONNAME = 0x02;
inline constexpr int AI_NUMERICHOST = 0x04;

struct hostent {
    char* h_name;
    char** h_aliases;
    short h_addrtype;
    short h_length;
    char** h_addr_list;
};

inline constexpr int WSADESCRIPTION_LEN = 256;
inline constexpr int WSASYS_STATUS_LEN = 128;

struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
};

// Error codes.
inline constexpr int WSABASEERR = 10000;
inline constexpr int WSAEINTR = 10004;
inline constexpr int WSAEBADF = 10009;
inline constexpr int WSAEACCES = 10013;
inline constexpr int WSAEFAULT = 10014;
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAEMFILE = 10024;
inline constexpr int WSAEWOULDBLOCK = 10035;
inline constexpr int WSAEINPROGRESS = 10036;
inline constexpr int WSAEALREADY = 10037;
inline constexpr int WSAENOTSOCK = 10038;
inline constexpr int WSAEDESTADDRREQ = 10039;
inline constexpr int WSAEMSGSIZE = 10040;
inline constexpr int WSAEPROTOTYPE = 10041;
inline constexpr int WSAENOPROTOOPT = 10042;
inline constexpr int WSAEPROTONOSUPPORT = 10043;
inline constexpr int WSAESOCKTNOSUPPORT = 10044;
inline constexpr int WSAEOPNOTSUPP = 10045;
inline constexpr int WSAEPFNOSUPPORT = 10046;
inline constexpr int WSAEAFNOSUPPORT = 10047;
inline constexpr int WSAEADDRINUSE = 10048;
inline constexpr int WSAEADDRNOTAVAIL = 10049;
inline constexpr int WSAENETDOWN = 10050;
inline constexpr int WSAENETUNREACH = 10051;
inline constexpr int WSAENETRESET = 10052;
inline constexpr int WSAECONNABORTED = 10053;
inline constexpr int WSAECONNRESET = 10054;
inline constexpr int WSAENOBUFS = 10055;
inline constexpr int WSAEISCONN = 10056;
inline constexpr int WSAENOTCONN = 10057;
inline constexpr int WSAESHUTDOWN = 10058;
inline constexpr int WSAETOOMANYREFS = 10059;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSAELOOP = 10062;
inline constexpr int WSAENAMETOOLONG = 10063;
inline constexpr int WSAEHOSTDOWN = 10064;
inline constexpr int WSAEHOSTUNREACH = 10065;
inline constexpr int WSAENOTEMPTY = 10066;
inline constexpr int WSAEPROCLIM = 10067;
inline constexpr int WSAEUSERS = 10068;
inline constexpr int WSAEDQUOT = 10069;
inline constexpr int WSAESTALE = 10070;
inline constexpr int WSAEREMOTE = 10071;
inline constexpr int WSASYSNOTREADY = 10091;
inline constexpr int WSAVERNOTSUPPORTED = 10092;
inline constexpr int WSANOTINITIALISED = 10093;
inline constexpr int WSAHOST_NOT_FOUND = 11001;
inline constexpr int WSATRY_AGAIN = 11002;
inline constexpr int WSANO_RECOVERY = 11003;
inline constexpr int WSANO_DATA = 11004;
inline constexpr int WSATYPE_NOT_FOUND = 10109;

// What getaddrinfo answers when it fails: codes of the list above.
inline constexpr int EAI_AGAIN = WSATRY_AGAIN;
inline constexpr int EAI_BADFLAGS = WSAEINVAL;
inline constexpr int EAI_FAIL = WSANO_RECOVERY;
inline constexpr int EAI_FAMILY = WSAEAFNOSUPPORT;
inline constexpr int EAI_NODATA = WSANO_DATA;
inline constexpr int EAI_NONAME = WSAHOST_NOT_FOUND;
inline constexpr int EAI_SERVICE = WSATYPE_NOT_FOUND;
inline constexpr int EAI_SOCKTYPE = WSAESOCKTNOSUPPORT;

// Start-up and clean-up. WSAStartup answers 0, or WSAVERNOTSUPPORTED for a version below 1.1.
int WSAStartup(WORD versionRequested, WSADATA* data);
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int error);

// Blocking calls (gethostbyname, getaddrinfo, connect) wait in a nested event loop that keeps
// dispatching the program's messages. WSAIsBlocking is TRUE during that wait; WSACancelBlockingCall
// ends it and the waiting call fails with WSAEINTR.
BOOL WSAIsBlocking();
int WSACancelBlockingCall();

// Notification: makes the socket non-blocking and posts message to window with the event in
// the low word of lParam and the socket in wParam. FD_WRITE once when the socket can be
// written and again only after send failed with WSAEWOULDBLOCK; FD_READ when data or the end
// of data are there, and not again until recv has been called. A second call replaces the
// first; a mask of 0 ends notification.
int WSAAsyncSelect(SOCKET s, HWND window, UINT message, long events);

// family: AF_INET or AF_INET6; a connect takes an address of the socket's own family.
SOCKET socket(int family, int type, int protocol);
int connect(SOCKET s, const sockaddr* address, int length);
int send(SOCKET s, const char* buffer, int length, int flags);
int recv(SOCKET s, char* buffer, int length, int flags);
int shutdown(SOCKET s, int how);
int setsockopt(SOCKET s, int level, int option, const char* value, int length);
int closesocket(SOCKET s);

u_long inet_addr(const char* text);
// The first IPv4 address of a host.
hostent* gethostbyname(const char* name);
// Every address of a host (family AF_UNSPEC in the hints: of both families) with the port of
// service (a number, or null for 0), in the order the system's resolver gives. With
// AI_NUMERICHOST the host must be an address in its text forms (an IPv6 one may carry a zone
// index, as fe80::1%eth0), read at once; otherwise it is looked up as gethostbyname looks
// one up, an address text answering as itself. Answers 0, or the error code (also the last
// error); the entries stay until freeaddrinfo is given the first of them. No flag hides the
// addresses of a family that no interface has: a machine with loopback alone reaches ::1.
int getaddrinfo(const char* host, const char* service, const addrinfo* hints, addrinfo** result);
void freeaddrinfo(addrinfo* first);

constexpr u_short htons(u_short value) {
    if constexpr (std::endian::native == std::endian::big) return value;
    return static_cast<u_short>((value << 8) | (value >> 8));
}
constexpr u_short ntohs(u_short value) {
    return htons(value);
}
constexpr u_long htonl(u_long value) {
    const auto low = static_cast<std::uint32_t>(value);
    if constexpr (std::endian::native == std::endian::big) return low;
    return ((low & 0xFFu) << 24) | ((low & 0xFF00u) << 8) | ((low >> 8) & 0xFF00u) | (low >> 24);
}
constexpr u_long ntohl(u_long value) {
    return htonl(value);
}
