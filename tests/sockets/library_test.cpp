// Start-up of the socket library, its error codes, dotted addresses and its handles.
#include <QCoreApplication>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>
#include <type_traits>

#include "platform/sockets/detail/winsock_errors.h"
#include "platform/sockets/seams.h"
#include "socket_fixture.h"

namespace {

// Rows of the case tables print as their names.
template <typename Row>
requires std::is_same_v<decltype(Row::name), const char*> std::ostream& operator<<(
    std::ostream& out, const Row& row) {
    // GoogleTest finds this operator through the row's own namespace when it prints a parameter;
    // without it, a failing case would show the row's raw bytes. The constraint admits only types
    // whose `name` is exactly a const char*.
    return out << row.name;
}

using sockettest::StartedLibrary;

struct StartCase {
    const char* name;
    WORD version;
    int forcedFailure;
    int answer;
};

// Not built on StartedLibrary, because the call to WSAStartup is itself under test.
class Startup : public ::testing::TestWithParam<StartCase> {
   protected:
    // The forced failure would otherwise outlive its case and break later start-ups. TearDown also
    // runs after the early return and after a failed assertion.
    void TearDown() override { platform::testing::FailWSAStartup(0); }
};

TEST_P(Startup, AnswersAndDescribesItself) {
    const StartCase& row = GetParam();
    platform::testing::FailWSAStartup(row.forcedFailure);
    // The description is named for the application, as the process entry names it.
    QCoreApplication::setApplicationName(QStringLiteral("Wendle16"));
    WSADATA data;
    // Filled with a visible letter, so an empty description can only come from WSAStartup having
    // written one, not from memory that happened to be zero.
    std::memset(&data, 'x', sizeof data);
    ASSERT_EQ(WSAStartup(row.version, &data), row.answer);
    if (row.answer != 0) {
        // Even a failed start leaves a readable, empty description. It counts as no start, so the
        // test returns without a clean-up.
        EXPECT_STREQ(data.szDescription, "");
        return;
    }
    // Both fields say 1.1 in every case that starts, also when the caller asked for 2.0.
    EXPECT_EQ(data.wVersion, 0x0101);
    EXPECT_EQ(data.wHighVersion, 0x0101);
    EXPECT_STREQ(data.szDescription, "Wendle16 sockets 1.1 on Linux TCP/IP");
    EXPECT_STREQ(data.szSystemStatus, "Running");
    EXPECT_GT(data.iMaxSockets, 0);
    EXPECT_GT(data.iMaxUdpDg, 0);
    // Balances the start above. A start left open would break the test below, which needs the
    // library not to be started.
    EXPECT_EQ(WSACleanup(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, Startup,
    ::testing::Values(StartCase{"Version11Starts", 0x0101, 0, 0},
                      StartCase{"Version20IsOffered11", 0x0002, 0, 0},
                      StartCase{"Version10IsTooOld", 0x0001, 0, WSAVERNOTSUPPORTED},
                      StartCase{"Version00IsTooOld", 0x0000, 0, WSAVERNOTSUPPORTED},
                      StartCase{"ForcedFailureIsAnswered", 0x0101, WSASYSNOTREADY, WSASYSNOTREADY}),
    [](const auto& info) { return std::string(info.param.name); });

// Holds only while no start is outstanding in the process, so every other test has to pair its
// WSAStartup with a WSACleanup.
TEST(StartupOrder, CallsBeforeStartupFailAsNotInitialised) {
    EXPECT_EQ(socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    // Clears the code left by the socket call; otherwise the next check could pass without
    // gethostbyname having set anything.
    WSASetLastError(0);
    EXPECT_EQ(gethostbyname("localhost"), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    WSADATA data;
    ASSERT_EQ(WSAStartup(0x0101, &data), 0);
    ASSERT_EQ(WSACleanup(), 0);
    EXPECT_EQ(socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET) << "after the last clean-up";
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
}

// `code` is given as a plain number in the table rather than by its WSA name, so the test does not
// depend on the header's constants being right.
struct ErrorCase {
    const char* name;
    int systemError;
    int code;
};

class SystemErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SystemErrors, MapToTheLibrarysCodes) {
    EXPECT_EQ(platform::WinsockErrorOf(GetParam().systemError), GetParam().code);
}

// Several system errors share one code: a broken pipe counts as a reset, a bad descriptor as no
// socket, and both kinds of too many open files are 10024. On Linux EAGAIN and EWOULDBLOCK are one
// value, so a mapping cannot tell them apart. Zero stays zero, while ENOENT, which has no code of
// its own, falls back to 10091.
INSTANTIATE_TEST_SUITE_P(
    Table, SystemErrors,
    ::testing::Values(
        ErrorCase{"Refused", ECONNREFUSED, 10061}, ErrorCase{"TimedOut", ETIMEDOUT, 10060},
        ErrorCase{"NetworkUnreachable", ENETUNREACH, 10051},
        ErrorCase{"HostUnreachable", EHOSTUNREACH, 10065}, ErrorCase{"Reset", ECONNRESET, 10054},
        ErrorCase{"BrokenPipeIsAReset", EPIPE, 10054}, ErrorCase{"WouldBlock", EAGAIN, 10035},
        ErrorCase{"WouldBlockByItsOtherName", EWOULDBLOCK, 10035},
        ErrorCase{"InProgress", EINPROGRESS, 10036}, ErrorCase{"Already", EALREADY, 10037},
        ErrorCase{"NotASocket", ENOTSOCK, 10038}, ErrorCase{"BadDescriptor", EBADF, 10038},
        ErrorCase{"TooManyOpen", EMFILE, 10024}, ErrorCase{"TooManyInSystem", ENFILE, 10024},
        ErrorCase{"Access", EACCES, 10013}, ErrorCase{"Invalid", EINVAL, 10022},
        ErrorCase{"AddressInUse", EADDRINUSE, 10048},
        ErrorCase{"AddressNotAvailable", EADDRNOTAVAIL, 10049},
        ErrorCase{"NetworkDown", ENETDOWN, 10050}, ErrorCase{"Aborted", ECONNABORTED, 10053},
        ErrorCase{"NoBuffers", ENOBUFS, 10055}, ErrorCase{"IsConnected", EISCONN, 10056},
        ErrorCase{"NotConnected", ENOTCONN, 10057},
        ErrorCase{"FamilyNotSupported", EAFNOSUPPORT, 10047},
        ErrorCase{"Interrupted", EINTR, 10004}, ErrorCase{"NoErrorIsNoCode", 0, 0},
        ErrorCase{"UnknownErrorIsTheSubsystems", ENOENT, 10091}),
    [](const auto& info) { return std::string(info.param.name); });

// `systemError` matters in the rows whose failure is System; the others pass 0.
struct LookupCase {
    const char* name;
    platform::resolver::LookupFailure failure;
    int systemError;
    int code;
};

class LookupErrors : public ::testing::TestWithParam<LookupCase> {};

TEST_P(LookupErrors, MapToTheLibrarysCodes) {
    EXPECT_EQ(platform::WinsockLookupErrorOf(GetParam().failure, GetParam().systemError),
              GetParam().code);
}

using Failure = platform::resolver::LookupFailure;
// A System failure takes its code from the system error: ENOMEM gives 10055, the code that ENOBUFS
// has in the table above. With no system error to go by, it gives 11003, the same as Fail.
INSTANTIATE_TEST_SUITE_P(
    Table, LookupErrors,
    ::testing::Values(LookupCase{"UnknownName", Failure::NoName, 0, 11001},
                      LookupCase{"TryAgain", Failure::TryAgain, 0, 11002},
                      LookupCase{"ServerFailed", Failure::Fail, 0, 11003},
                      LookupCase{"NoAddress", Failure::NoData, 0, 11004},
                      LookupCase{"OutOfMemory", Failure::System, ENOMEM, 10055},
                      LookupCase{"SystemWithoutReason", Failure::System, 0, 11003}),
    [](const auto& info) { return std::string(info.param.name); });

struct AddressCase {
    const char* name;
    const char* text;
    u_long address;  // host byte order, or INADDR_NONE
};

class DottedAddresses : public ::testing::TestWithParam<AddressCase> {};

TEST_P(DottedAddresses, ReadInNetworkOrderOrRefused) {
    const AddressCase& row = GetParam();
    const u_long expected = row.address == INADDR_NONE ? INADDR_NONE : htonl(row.address);
    EXPECT_EQ(inet_addr(row.text), expected);
}

// With fewer than four parts, the last one fills all the bytes that remain: in "10.1" the 10 is
// the top byte and the 1 spreads over the lower three, giving 0x0A000001. The single number
// 2130706433 is 0x7F000001 in decimal. The all-ones address equals INADDR_NONE, so a caller cannot
// tell it from refused text.
INSTANTIATE_TEST_SUITE_P(
    Table, DottedAddresses,
    ::testing::Values(AddressCase{"Loopback", "127.0.0.1", 0x7F000001},
                      AddressCase{"FourParts", "192.168.10.200", 0xC0A80AC8},
                      AddressCase{"TwoPartsFillTheLastThreeBytes", "10.1", 0x0A000001},
                      AddressCase{"OnePartIsTheWholeAddress", "2130706433", 0x7F000001},
                      AddressCase{"HexadecimalPart", "0x7f.0.0.1", 0x7F000001},
                      AddressCase{"Zero", "0.0.0.0", 0},
                      AddressCase{"AllOnesIsNoAddress", "255.255.255.255", INADDR_NONE},
                      AddressCase{"HostName", "localhost", INADDR_NONE},
                      AddressCase{"Empty", "", INADDR_NONE},
                      AddressCase{"FiveParts", "1.2.3.4.5", INADDR_NONE},
                      AddressCase{"PartTooLarge", "256.1.1.1", INADDR_NONE},
                      AddressCase{"TrailingDot", "1.2.3.4.", INADDR_NONE},
                      AddressCase{"NoText", nullptr, INADDR_NONE}),
    [](const auto& info) { return std::string(info.param.name); });

struct HandleCallCase {
    const char* name;
    // Lambdas without captures convert to this plain pointer, which lets one test body drive calls
    // that take quite different arguments.
    int (*call)(SOCKET);
};

// The library is started here, so the expected error is about the handle and not
// WSANOTINITIALISED.
class UnknownHandles : public StartedLibrary,
                       public ::testing::WithParamInterface<HandleCallCase> {};

TEST_P(UnknownHandles, FailAsNotASocket) {
    // Fits in 16 bits like a real handle, so it is refused for being unknown and not for its size.
    constexpr SOCKET neverMade = 54321;
    // Ensures that the code checked below was set by this call and not left by an earlier one.
    WSASetLastError(0);
    EXPECT_EQ(GetParam().call(neverMade), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

// At namespace scope because the lambdas below capture nothing and so cannot use a test's local
// variables.
char scratch[8];
// The address is stored in network order: on a little-endian machine 0x0100007F lies in memory as
// 127.0.0.1. Nothing needs to listen there, since the handle is refused.
const sockaddr_in anywhere{AF_INET, htons(7), {0x0100007F}, {}};

INSTANTIATE_TEST_SUITE_P(
    Calls, UnknownHandles,
    ::testing::Values(HandleCallCase{"Send", [](SOCKET s) { return send(s, "x", 1, 0); }},
                      HandleCallCase{"Recv", [](SOCKET s) { return recv(s, scratch, 8, 0); }},
                      HandleCallCase{"Shutdown", [](SOCKET s) { return shutdown(s, 1); }},
                      HandleCallCase{"Setsockopt",
                                     [](SOCKET s) {
                                         const char zero[4] = {};
                                         return setsockopt(s, SOL_SOCKET, SO_DONTLINGER, zero, 4);
                                     }},
                      HandleCallCase{"Closesocket", [](SOCKET s) { return closesocket(s); }},
                      HandleCallCase{"AsyncSelect",
                                     [](SOCKET s) { return WSAAsyncSelect(s, 1, 1025, 3); }},
                      HandleCallCase{"Connect",
                                     [](SOCKET s) {
                                         return connect(
                                             s, reinterpret_cast<const sockaddr*>(&anywhere),
                                             sizeof anywhere);
                                     }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartedLibrary, HandlesAreNotReusedSoonAndFitInAWord) {
    const SOCKET first = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_NE(first, INVALID_SOCKET);
    ASSERT_EQ(closesocket(first), 0);
    const SOCKET second = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_NE(second, INVALID_SOCKET);
    // A number that has just been closed must not come back at once, or code still holding the old
    // handle would act on the new socket.
    EXPECT_NE(second, first);
    // Handles have to survive being stored in 16 bits, and zero is never one of them.
    EXPECT_LE(second, 0xFFFFu);
    EXPECT_NE(second, 0u);
    // The second socket is open at this point, so the stale handle must be refused rather than
    // reach it.
    EXPECT_EQ(closesocket(first), SOCKET_ERROR) << "a closed handle is no socket any more";
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    closesocket(second);
}

// A `code` of 0 means that the socket is made; any other value is the error expected along with
// INVALID_SOCKET.
struct MakeCase {
    const char* name;
    int family;
    int type;
    int protocol;
    int code;
};

class MakingSockets : public StartedLibrary, public ::testing::WithParamInterface<MakeCase> {};

TEST_P(MakingSockets, OnlyTcpOverIPv4OrIPv6) {
    const MakeCase& row = GetParam();
    const SOCKET s = socket(row.family, row.type, row.protocol);
    if (row.code == 0) {
        EXPECT_NE(s, INVALID_SOCKET);
        closesocket(s);
        return;
    }
    EXPECT_EQ(s, INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), row.code);
}

// Each refused row spoils just one argument, so the family, the type and the protocol are each
// shown to have an error code of their own. Protocol 0 leaves the choice to the library, 6 names
// TCP outright, and 17 is UDP, which does not go with a stream socket.
INSTANTIATE_TEST_SUITE_P(
    Table, MakingSockets,
    ::testing::Values(MakeCase{"TcpWithProtocol0", AF_INET, SOCK_STREAM, 0, 0},
                      MakeCase{"TcpWithProtocol6", AF_INET, SOCK_STREAM, 6, 0},
                      MakeCase{"TcpOverIPv6", AF_INET6, SOCK_STREAM, 0, 0},
                      // AF_UNIX, a family the library has no sockets of.
                      MakeCase{"OtherFamily", 1, SOCK_STREAM, 0, WSAEAFNOSUPPORT},
                      MakeCase{"Datagrams", AF_INET, 2, 0, WSAESOCKTNOSUPPORT},
                      MakeCase{"OtherProtocol", AF_INET, SOCK_STREAM, 17, WSAEPROTONOSUPPORT}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
