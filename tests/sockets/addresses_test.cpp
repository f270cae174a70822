// Host addresses of both families: address texts read at once, names looked up in the order
// the system's resolver gives (with a hosts file and an address order of the test's own), and
// connects over IPv6 and to mapped IPv4 addresses.
#include <QCoreApplication>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/sockets/testing/hooks.h"
#include "platform/windows/testing/hooks.h"
#include "socket_fixture.h"
#include "support/loopback_server.h"
#include "support/private_mounts.h"

namespace {

// Rows of the case tables print as their names.
template <typename Row>
requires std::is_same_v<decltype(Row::name), const char*> std::ostream& operator<<(
    std::ostream& out, const Row& row) {
    // Entry has no member called name, so the constraint leaves it to its own operator below.
    return out << row.name;
}

// Gives the end of each test's name, so names within one table must be unique and hold only
// letters, digits and underscores.
template <typename Row>
std::string RowName(const ::testing::TestParamInfo<Row>& info) {
    return info.param.name;
}

using sockettest::AddressText;
using sockettest::StartedLibrary;

// These mark the family in an expected Entry and are not AF_ values; the hints and sockets in the
// tables still take AF_INET and AF_INET6.
constexpr int IPV4 = 4;
constexpr int IPV6 = 6;

// An entry of getaddrinfo's answer as the tests compare it.
struct Entry {
    int version;  // IPV4 or IPV6
    std::string address;
    u_short port;  // host byte order
    std::uint32_t scopeId;

    // Compares all four members, so comparing two vectors of entries checks their number and their
    // order too.
    bool operator==(const Entry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Entry& entry) {
    out << (entry.version == IPV6 ? "[" + entry.address + "]" : entry.address) << ":" << entry.port;
    if (entry.scopeId != 0) out << " zone " << entry.scopeId;
    return out;
}

// The entries of an answer, each checked for what every entry must hold.
std::vector<Entry> EntriesOf(const addrinfo* first) {
    std::vector<Entry> entries;
    for (const addrinfo* each = first; each != nullptr; each = each->ai_next) {
        EXPECT_EQ(each->ai_socktype, SOCK_STREAM);
        EXPECT_NE(each->ai_addr, nullptr);
        // The expectation above records the failure but goes on, so the loop has to stop here
        // before the null address is read.
        if (each->ai_addr == nullptr) break;
        if (each->ai_family == AF_INET6) {
            EXPECT_EQ(each->ai_addrlen, sizeof(sockaddr_in6));
            sockaddr_in6 peer;
            // Copying into a local structure avoids reading the address through a pointer of
            // another type.
            std::memcpy(&peer, each->ai_addr, sizeof peer);
            EXPECT_EQ(peer.sin6_family, AF_INET6);
            entries.push_back({IPV6, AddressText(true, peer.sin6_addr.s6_addr),
                               ntohs(peer.sin6_port), peer.sin6_scope_id});
        } else {
            // Every family but AF_INET6 comes to this branch, so an unexpected one shows up as a
            // failure here.
            EXPECT_EQ(each->ai_family, AF_INET);
            EXPECT_EQ(each->ai_addrlen, sizeof(sockaddr_in));
            sockaddr_in peer;
            std::memcpy(&peer, each->ai_addr, sizeof peer);
            EXPECT_EQ(peer.sin_family, AF_INET);
            // IPv4 addresses carry no zone, so the scope is written as 0 and compares equal to the
            // tables' entries.
            entries.push_back({IPV4, AddressText(false, &peer.sin_addr), ntohs(peer.sin_port), 0});
        }
    }
    return entries;
}

// ---------------------------------------------------------------------------------------------
// Address texts, read at once (AI_NUMERICHOST)

struct TextCase {
    const char* name;
    const char* text;
    int family;  // of the hints
    // The port as decimal text, or null for port 0. A service name, an empty text, a negative
    // number and 65536 are all expected to give EAI_SERVICE.
    const char* service;
    int code;     // what getaddrinfo answers
    Entry entry;  // the one entry, when it answers 0
};

class AddressTexts : public StartedLibrary, public ::testing::WithParamInterface<TextCase> {};

// Runs each text through getaddrinfo with AI_NUMERICHOST and checks the return value, the result
// pointer, the last error and the count of lookups. A row with a code other than 0 ends after the
// failure checks, as there is no answer to read or free.
TEST_P(AddressTexts, AreReadAtOnceOrRefused) {
    const TextCase& row = GetParam();
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST;
    hints.ai_family = row.family;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo sentinel{};
    addrinfo* found = &sentinel;  // overwritten whatever comes
    const int lookups = platform::testing::LookupCount();
    // Cleared so that a code read after a refusal was set by this call.
    WSASetLastError(0);
    // Fatal, because the lines below treat found as an answer or as null depending on the row's
    // code.
    ASSERT_EQ(getaddrinfo(row.text, row.service, &hints, &found), row.code);
    EXPECT_EQ(platform::testing::LookupCount(), lookups) << "a text read at once is no lookup";
    if (row.code != 0) {
        // found started at the sentinel's address, so null here proves that a refused call writes
        // to the result and does not merely leave it alone.
        EXPECT_EQ(found, nullptr);
        EXPECT_EQ(WSAGetLastError(), row.code);
        return;
    }
    // Compared with a list of exactly one entry, so an address returned twice, once for each
    // socket type for example, would fail.
    EXPECT_EQ(EntriesOf(found), std::vector<Entry>{row.entry});
    freeaddrinfo(found);
}

// The loopback interface's index, in a network namespace of the test's own.
constexpr std::uint32_t LO = 1;

// Entries give the short form of an address whatever was typed: 0:0:0:0:0:0:0:1 comes back as ::1,
// and the short IPv4 form 127.1 as 127.0.0.1. The texts of 39 and 45 characters are the longest an
// IPv6 address can have without a zone, in groups alone and with an IPv4 tail. A bad address, or
// one of the family not asked for, gives WSAHOST_NOT_FOUND, while a bad port with a good address
// gives EAI_SERVICE.
INSTANTIATE_TEST_SUITE_P(
    Table, AddressTexts,
    ::testing::Values(
        TextCase{"Loopback", "::1", AF_INET6, "23", 0, {IPV6, "::1", 23, 0}},
        TextCase{
            "LoopbackWrittenOut", "0:0:0:0:0:0:0:1", AF_UNSPEC, nullptr, 0, {IPV6, "::1", 0, 0}},
        TextCase{"Global", "2001:db8::5", AF_INET6, "13", 0, {IPV6, "2001:db8::5", 13, 0}},
        TextCase{
            "MappedIPv4", "::ffff:192.0.2.1", AF_INET6, "37", 0, {IPV6, "::ffff:192.0.2.1", 37, 0}},
        TextCase{"LongestInGroups39",
                 "2001:0db8:0000:0000:0000:ff00:0042:8329",
                 AF_INET6,
                 "13",
                 0,
                 {IPV6, "2001:db8::ff00:42:8329", 13, 0}},
        TextCase{"LongestWithIPv4Tail45",
                 "0000:0000:0000:0000:0000:ffff:192.168.100.228",
                 AF_INET6,
                 "13",
                 0,
                 {IPV6, "::ffff:192.168.100.228", 13, 0}},
        TextCase{"ZoneByName", "fe80::1%lo", AF_INET6, "13", 0, {IPV6, "fe80::1", 13, LO}},
        TextCase{"ZoneByNumber", "fe80::1%1", AF_UNSPEC, "13", 0, {IPV6, "fe80::1", 13, LO}},
        TextCase{"HighestPort", "::1", AF_INET6, "65535", 0, {IPV6, "::1", 65535, 0}},
        TextCase{
            "DottedForEitherFamily", "127.0.0.1", AF_UNSPEC, "13", 0, {IPV4, "127.0.0.1", 13, 0}},
        TextCase{"DottedShortForm", "127.1", AF_INET, "13", 0, {IPV4, "127.0.0.1", 13, 0}},
        TextCase{"UnknownZone", "fe80::1%nosuch0", AF_INET6, "13", WSAHOST_NOT_FOUND, {}},
        TextCase{"EmptyZone", "fe80::1%", AF_INET6, "13", WSAHOST_NOT_FOUND, {}},
        TextCase{"BracketsAreNoPartOfIt", "[::1]", AF_INET6, "13", WSAHOST_NOT_FOUND, {}},
        TextCase{"TwoGaps", "1::2::3", AF_INET6, "13", WSAHOST_NOT_FOUND, {}},
        TextCase{"GroupOfFiveDigits", "12345::", AF_INET6, "13", WSAHOST_NOT_FOUND, {}},
        TextCase{"NineGroups", "1:2:3:4:5:6:7:8:9", AF_INET6, "13", WSAHOST_NOT_FOUND, {}},
        TextCase{"TrailingBlank", "::1 ", AF_INET6, "13", WSAHOST_NOT_FOUND, {}},
        TextCase{"Empty", "", AF_UNSPEC, "13", WSAHOST_NOT_FOUND, {}},
        TextCase{"NameIsNoAddress", "localhost", AF_UNSPEC, "13", WSAHOST_NOT_FOUND, {}},
        TextCase{"DottedForIPv6Only", "127.0.0.1", AF_INET6, "13", WSAHOST_NOT_FOUND, {}},
        TextCase{"IPv6ForIPv4Only", "::1", AF_INET, "13", WSAHOST_NOT_FOUND, {}},
        TextCase{"PortTooHigh", "::1", AF_INET6, "65536", EAI_SERVICE, {}},
        TextCase{"PortByName", "::1", AF_INET6, "telnet", EAI_SERVICE, {}},
        TextCase{"PortEmpty", "::1", AF_INET6, "", EAI_SERVICE, {}},
        TextCase{"PortNegative", "::1", AF_INET6, "-1", EAI_SERVICE, {}}),
    RowName<TextCase>);

// ---------------------------------------------------------------------------------------------
// What getaddrinfo refuses before it reads anything

struct HintsCase {
    const char* name;
    int flags;
    int family;
    int socktype;
    int protocol;
    // False passes null in place of the host; resultGiven does the same for the place of the
    // answer.
    bool hostGiven;
    bool resultGiven;
    int code;
};

class LookupHints : public StartedLibrary, public ::testing::WithParamInterface<HintsCase> {};

TEST_P(LookupHints, AreRefusedWithTheirCode) {
    const HintsCase& row = GetParam();
    addrinfo hints{};
    hints.ai_flags = row.flags;
    hints.ai_family = row.family;
    hints.ai_socktype = row.socktype;
    hints.ai_protocol = row.protocol;
    // Starts as null and must still be null afterwards, also in the row where its address is not
    // passed at all.
    addrinfo* found = nullptr;
    const int lookups = platform::testing::LookupCount();
    EXPECT_EQ(getaddrinfo(row.hostGiven ? "::1" : nullptr, "13", &hints,
                          row.resultGiven ? &found : nullptr),
              row.code);
    // The code is told twice, as the return value and as the last error, and the two must agree.
    EXPECT_EQ(WSAGetLastError(), row.code);
    EXPECT_EQ(found, nullptr);
    // The count must not move: these requests are turned down before a lookup is started.
    EXPECT_EQ(platform::testing::LookupCount(), lookups);
}

// The system's flag that would hide the addresses of a family that only loopback has.
constexpr int ADDRESS_CONFIGURED_FLAG = 0x0400;

// Each row departs from an acceptable request in one argument or hint only, so the expected code
// can be put down to that one.
INSTANTIATE_TEST_SUITE_P(
    Table, LookupHints,
    ::testing::Values(
        HintsCase{"OtherFamily", 0, 17, SOCK_STREAM, 0, true, true, WSAEAFNOSUPPORT},
        HintsCase{"Datagrams", 0, AF_UNSPEC, 2, 0, true, true, WSAESOCKTNOSUPPORT},
        HintsCase{"OtherProtocol", 0, AF_UNSPEC, SOCK_STREAM, 17, true, true, WSAESOCKTNOSUPPORT},
        HintsCase{"AddressConfiguredFlag", ADDRESS_CONFIGURED_FLAG, AF_UNSPEC, SOCK_STREAM, 0, true,
                  true, WSAEINVAL},
        HintsCase{"NoHost", 0, AF_UNSPEC, SOCK_STREAM, 0, false, true, WSAHOST_NOT_FOUND},
        HintsCase{"NowhereToAnswer", 0, AF_UNSPEC, SOCK_STREAM, 0, true, false, WSAEFAULT}),
    RowName<HintsCase>);

// A plain TEST without the fixture, because the expected code needs a process in which the library
// has not been started.
TEST(LookupOrder, BeforeStartupFailsAsNotInitialised) {
    addrinfo* found = nullptr;
    EXPECT_EQ(getaddrinfo("::1", nullptr, nullptr, &found), WSANOTINITIALISED);
    EXPECT_EQ(found, nullptr);
}

TEST_F(StartedLibrary, FreeingTakesOnlyTheFirstEntryOfAnAnswer) {
    // Null is accepted and does nothing, which lets callers free a result that a failed call set
    // to null.
    freeaddrinfo(nullptr);
    addrinfo* found = nullptr;
    ASSERT_EQ(getaddrinfo("::1", "13", nullptr, &found), 0);
    addrinfo foreign{};
    freeaddrinfo(&foreign);  // none of the library's: nothing happens
    // Reading the answer after the foreign structure was passed shows that the call did not touch
    // it.
    EXPECT_EQ(EntriesOf(found), (std::vector<Entry>{{IPV6, "::1", 13, 0}}));
    freeaddrinfo(found);
}

// ---------------------------------------------------------------------------------------------
// Names, looked up in the order the system's resolver gives, with the test's own hosts file

constexpr const char* HOSTS =
    "127.0.0.1 localhost\n"
    "::1 localhost\n"
    "::1 six.test\n"
    "127.0.0.5 four.test\n"
    "127.0.0.7 dual.test\n"
    "::1 dual.test\n"
    "127.0.0.8 many.test\n"
    "2001:db8::5 many.test\n"
    "::1 many.test\n"
    "2001:db8::9 pair.test\n"
    "127.0.0.9 pair.test\n";
// An address order that puts IPv4 first, as an administrator sets one. The C library reads it
// once a process, as CTest runs each case.
constexpr const char* IPV4_FIRST = "precedence ::ffff:0:0/96 100\n";

struct NameCase {
    const char* name;
    const char* host;
    int family;
    const char* order;  // the gai.conf, or empty for the system's
    std::vector<Entry> entries;
};

class NameLookups : public StartedLibrary, public ::testing::WithParamInterface<NameCase> {};

// Looks a name up with resolver files of the test's own and compares the whole answer, order
// included. Unlike the address texts above, the hints carry no AI_NUMERICHOST, so each row goes
// through a lookup.
TEST_P(NameLookups, AnswerEveryAddressInTheResolversOrder) {
    const NameCase& row = GetParam();
    // Must stand before the first lookup, as the address order is read once a process, and it
    // stays in scope until the answer has been checked.
    testsupport::PrivateResolverFiles files(HOSTS, row.order);
    // Where such files cannot be set up the machine's own would decide the answer, so the test is
    // skipped and not failed.
    if (!files.ready()) GTEST_SKIP() << "no resolver files of the test's own: " << files.error();
    addrinfo hints{};
    hints.ai_family = row.family;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int lookups = platform::testing::LookupCount();
    ASSERT_EQ(getaddrinfo(row.host, "13", &hints, &found), 0) << WSAGetLastError();
    // Exactly one more, also for the row whose host is ::1: without AI_NUMERICHOST even an address
    // text counts as a lookup.
    EXPECT_EQ(platform::testing::LookupCount(), lookups + 1);
    EXPECT_EQ(EntriesOf(found), row.entries);
    EXPECT_EQ(found->ai_canonname, nullptr) << "not asked for";
    freeaddrinfo(found);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NameLookups,
    ::testing::Values(
        NameCase{"LocalhostHasBothFamiliesOffline",
                 "localhost",
                 AF_UNSPEC,
                 "",
                 {{IPV6, "::1", 13, 0}, {IPV4, "127.0.0.1", 13, 0}}},
        NameCase{"IPv6OnlyName", "six.test", AF_UNSPEC, "", {{IPV6, "::1", 13, 0}}},
        NameCase{"IPv4OnlyName", "four.test", AF_UNSPEC, "", {{IPV4, "127.0.0.5", 13, 0}}},
        NameCase{"IPv6FirstInTheSystemsOrder",
                 "dual.test",
                 AF_UNSPEC,
                 "",
                 {{IPV6, "::1", 13, 0}, {IPV4, "127.0.0.7", 13, 0}}},
        NameCase{"IPv4FirstInTheAdministratorsOrder",
                 "dual.test",
                 AF_UNSPEC,
                 IPV4_FIRST,
                 {{IPV4, "127.0.0.7", 13, 0}, {IPV6, "::1", 13, 0}}},
        NameCase{"UnreachableAddressLast",
                 "many.test",
                 AF_UNSPEC,
                 "",
                 {{IPV6, "::1", 13, 0}, {IPV4, "127.0.0.8", 13, 0}, {IPV6, "2001:db8::5", 13, 0}}},
        NameCase{"OneFamilyAsked", "dual.test", AF_INET6, "", {{IPV6, "::1", 13, 0}}},
        NameCase{"AddressTextAnswersAsItself", "::1", AF_UNSPEC, "", {{IPV6, "::1", 13, 0}}}),
    RowName<NameCase>);

struct FailedNameCase {
    const char* name;
    const char* host;
    int code;
};

class FailedNameLookups : public StartedLibrary,
                          public ::testing::WithParamInterface<FailedNameCase> {};

// Told with the codes gethostbyname tells them with.
TEST_P(FailedNameLookups, AnswerTheLookupsCode) {
    testsupport::PrivateResolverFiles files(HOSTS);
    if (!files.ready()) GTEST_SKIP() << "no resolver files of the test's own: " << files.error();
    addrinfo* found = nullptr;
    // The hints are null here, so these hosts are taken as names of either family.
    EXPECT_EQ(getaddrinfo(GetParam().host, "13", nullptr, &found), GetParam().code);
    EXPECT_EQ(WSAGetLastError(), GetParam().code);
    EXPECT_EQ(found, nullptr);
}

// no..such.host has an empty label between its dots, which no host name may have, so it is not
// found. elsewhere.test is well formed but not in HOSTS, so it needs a name server and gets the
// code for trying again. Brackets do not make [::1] an address here either.
INSTANTIATE_TEST_SUITE_P(
    Table, FailedNameLookups,
    ::testing::Values(FailedNameCase{"NoSuchName", "no..such.host", WSAHOST_NOT_FOUND},
                      // No name server answers in the test's network namespace.
                      FailedNameCase{"NameServerUnreachable", "elsewhere.test", WSATRY_AGAIN},
                      FailedNameCase{"BracketsLookedUpAsAName", "[::1]", WSAHOST_NOT_FOUND}),
    RowName<FailedNameCase>);

TEST_F(StartedLibrary, CanonicalNameComesWithTheFirstEntryWhenAsked) {
    testsupport::PrivateResolverFiles files(HOSTS);
    if (!files.ready()) GTEST_SKIP() << "no resolver files of the test's own: " << files.error();
    addrinfo hints{};
    hints.ai_flags = AI_CANONNAME;
    // dual.test has two addresses in HOSTS, so it gives the loop over later entries something to
    // check; ::1 shows that an address text is its own canonical name.
    for (const char* host : {"dual.test", "::1"}) {
        addrinfo* found = nullptr;
        ASSERT_EQ(getaddrinfo(host, nullptr, &hints, &found), 0) << host;
        // Fatal, since the comparison below needs a text and not null.
        ASSERT_NE(found->ai_canonname, nullptr) << host;
        EXPECT_STREQ(found->ai_canonname, host);
        for (const addrinfo* each = found->ai_next; each != nullptr; each = each->ai_next)
            EXPECT_EQ(each->ai_canonname, nullptr) << host;
        freeaddrinfo(found);
    }
}

// gethostbyname stays as it was: the first IPv4 address alone, whatever the order.
TEST_F(StartedLibrary, GethostbynameStillAnswersTheFirstIPv4AddressAlone) {
    testsupport::PrivateResolverFiles files(HOSTS);
    if (!files.ready()) GTEST_SKIP() << "no resolver files of the test's own: " << files.error();
    const hostent* entry = gethostbyname("pair.test");
    ASSERT_NE(entry, nullptr) << WSAGetLastError();
    EXPECT_EQ(entry->h_addrtype, AF_INET);
    // HOSTS lists the IPv6 address of pair.test before this one, so the answer shows that IPv6 is
    // passed over and not merely that the first line is taken.
    EXPECT_EQ(AddressText(false, entry->h_addr_list[0]), "127.0.0.9");
    // The list ends with a null pointer, so null in the second place means a single address.
    EXPECT_EQ(entry->h_addr_list[1], nullptr);
}

// A lookup waits in the blocking hook as gethostbyname's does: Stop's cancel ends it, and its
// late answer goes nowhere. An address text read at once never waits, not even for another call.
TEST_F(StartedLibrary, LookupIsCancelledAndAnAddressTextIsReadEvenDuringAnotherWait) {
    sockettest::NoticeRecorder window;
    constexpr UINT WM_PROBE = WM_USER + 7;
    // -1 is neither of the answers expected below, so a handler that never ran fails the checks.
    int numericAnswer = -1;
    int lookupAnswer = -1;
    // Runs while the outer lookup waits. The address text is read at once and gives 0, the second
    // lookup by name is refused with WSAEINPROGRESS because one is already waiting, and the cancel
    // then makes the outer call return WSAEINTR. The order matters: the cancel comes last so that
    // both answers are taken during the wait.
    window.onMessage = [&](const sockettest::Notice&) {
        addrinfo hints{};
        hints.ai_flags = AI_NUMERICHOST;
        addrinfo* found = nullptr;
        numericAnswer = getaddrinfo("::1", "13", &hints, &found);
        // Freed before the same pointer is handed to the next call, which would otherwise
        // overwrite it and lose the answer.
        freeaddrinfo(found);
        lookupAnswer = getaddrinfo("localhost", "13", nullptr, &found);
        WSACancelBlockingCall();
    };
    // Posted and not sent, so the message stays in the queue until the lookup below handles
    // messages while it waits.
    PostMessage(window.handle(), WM_PROBE, 0, 0);
    // As with the address texts, starting from a sentinel shows that a cancelled lookup sets the
    // result to null.
    addrinfo sentinel{};
    addrinfo* found = &sentinel;
    EXPECT_EQ(getaddrinfo("localhost", "13", nullptr, &found), WSAEINTR);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(numericAnswer, 0);
    EXPECT_EQ(lookupAnswer, WSAEINPROGRESS);

    platform::testing::ProcessMessages(200);  // the abandoned answer arrives here, harmlessly
    // Taken away before the next lookup, so that no later message can run the probe again and
    // cancel that one too.
    window.onMessage = nullptr;
    // The same name must now be answered in full, which shows that the cancelled call left no wait
    // behind.
    ASSERT_EQ(getaddrinfo("localhost", "13", nullptr, &found), 0);
    EXPECT_FALSE(EntriesOf(found).empty());
    freeaddrinfo(found);
}

// ---------------------------------------------------------------------------------------------
// Connects of both families

TEST_F(StartedLibrary, IPv6SocketConnectsToIPv6AndMappedIPv4Listeners) {
    for (const bool mapped : {false, true}) {
        SCOPED_TRACE(mapped ? "::ffff:127.0.0.1" : "::1");
        // The second argument follows the address: true for the round with ::1, false for the
        // mapped one, which needs a listener on IPv4.
        sockettest::Listener listener(16, !mapped);
        addrinfo hints{};
        hints.ai_flags = AI_NUMERICHOST;
        addrinfo* found = nullptr;
        const std::string port = std::to_string(listener.port());
        ASSERT_EQ(getaddrinfo(mapped ? "::ffff:127.0.0.1" : "::1", port.c_str(), &hints, &found),
                  0);
        const SOCKET s = socket(AF_INET6, SOCK_STREAM, 0);
        ASSERT_NE(s, INVALID_SOCKET) << WSAGetLastError();
        // The address and its length go to connect just as getaddrinfo gave them, so the test also
        // shows that an entry can be used without any change.
        EXPECT_EQ(connect(s, found->ai_addr, static_cast<int>(found->ai_addrlen)), 0)
            << WSAGetLastError();
        // The system completes a connection to a listening socket before it is accepted, so
        // connecting and then accepting in one thread does not block.
        EXPECT_TRUE(listener.accept().valid());
        EXPECT_EQ(send(s, "x", 1, 0), 1);
        EXPECT_EQ(closesocket(s), 0);
        // The address passed to connect belongs to the answer, so the answer is freed only after
        // the connection has been made.
        freeaddrinfo(found);
    }
}

TEST_F(StartedLibrary, RefusedIPv6ConnectIsTheRefusedCode) {
    addrinfo* found = nullptr;
    const std::string port = std::to_string(sockettest::RefusingPort());
    ASSERT_EQ(getaddrinfo("::1", port.c_str(), nullptr, &found), 0);
    const SOCKET s = socket(AF_INET6, SOCK_STREAM, 0);
    EXPECT_EQ(connect(s, found->ai_addr, static_cast<int>(found->ai_addrlen)), SOCKET_ERROR);
    // Read before closesocket, so that the code is the one connect left.
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
    closesocket(s);
    freeaddrinfo(found);
}

struct MismatchCase {
    const char* name;
    int socketFamily;
    short addressFamily;
    // The length told to connect, which may be shorter than the address family needs.
    int length;
    int code;
};

class ConnectAddresses : public StartedLibrary,
                         public ::testing::WithParamInterface<MismatchCase> {};

// Gives connect an address that is all zero but for its family, and expects a refusal with the
// row's code. The codes differ from that of a refused connection, so they tell a bad argument from
// a port where nobody listens.
TEST_P(ConnectAddresses, OfTheWrongFamilyOrLengthAreRefused) {
    const MismatchCase& row = GetParam();
    // Large enough for every length in the table, so connect is never told of more bytes than
    // there are.
    SOCKADDR_STORAGE address{};
    address.ss_family = row.addressFamily;
    const SOCKET s = socket(row.socketFamily, SOCK_STREAM, 0);
    ASSERT_NE(s, INVALID_SOCKET);
    EXPECT_EQ(connect(s, reinterpret_cast<const sockaddr*>(&address), row.length), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), row.code);
    closesocket(s);
}

// A family other than the socket's gives WSAEAFNOSUPPORT, and the right family with too few bytes
// gives WSAEFAULT: an IPv6 address cut to the size of a sockaddr_in lacks the end of its address.
// The last row passes the full storage size, so only its family can be the reason for the refusal.
INSTANTIATE_TEST_SUITE_P(
    Table, ConnectAddresses,
    ::testing::Values(
        MismatchCase{"IPv6AddressForIPv4Socket", AF_INET, AF_INET6, sizeof(sockaddr_in6),
                     WSAEAFNOSUPPORT},
        MismatchCase{"IPv4AddressForIPv6Socket", AF_INET6, AF_INET, sizeof(sockaddr_in),
                     WSAEAFNOSUPPORT},
        MismatchCase{"IPv6AddressCutShort", AF_INET6, AF_INET6, sizeof(sockaddr_in), WSAEFAULT},
        MismatchCase{"OtherFamily", AF_INET6, 17, sizeof(SOCKADDR_STORAGE), WSAEAFNOSUPPORT}),
    RowName<MismatchCase>);

}  // namespace
