// The hosts a user types, of both families, as the probe connection takes them: an IPv6
// address without a lookup (in brackets or not), a name with each of its addresses tried in
// turn, and the failure of the last address told when none connects.
#include <QTimer>
#include <chrono>
#include <optional>
#include <ostream>
#include <string>

#include "platform/sockets/seams.h"
#include "platform/sockets/testing/hooks.h"
#include "platform/windows/testing/hooks.h"
#include "probe_fixture.h"
#include "support/descriptors.h"
#include "support/private_mounts.h"

namespace {

using testsupport::Behaviour;
using testsupport::Loopback;
using testsupport::LoopbackServer;

constexpr u_short PORT = testsupport::TOVO_PORT;

// Names with addresses of both families, in a hosts file of the test's own.
constexpr const char* HOSTS =
    "::1 six.test\n"
    "127.0.0.1 dual.test\n"
    "::1 dual.test\n"
    "127.0.0.1 far.test\n"
    "::1 far.test\n"
    "2001:db8::5 far.test\n";
// The order an administrator gives to put IPv4 first.
constexpr const char* IPV4_FIRST = "precedence ::ffff:0:0/96 100\n";

std::string ConnectFailure(const char* error) {
    return std::string("Had to Stop - Winsock error #") + error +
           ":\n\rCouldn't connect socket\n\rPlease connect first";
}
std::string LookupFailure(const char* error, const std::string& host) {
    return std::string("Had to Stop - Winsock error #") + error +
           ":\n\rCouldn't resolve host name or address " + host + "\n\rPlease connect first";
}

const std::string REFUSED = ConnectFailure("10061 CONNECTION REFUSED BY HOST");
const std::string UNREACHABLE = ConnectFailure("10051 NETWORK UNREACHABLE");

// The server that takes the probes: on 127.0.0.1 ("4"), on ::1 ("6"), or none ("").
class ProbeServer {
   public:
    explicit ProbeServer(const std::string& on) {
        if (!on.empty())
            server_.emplace(PORT, Behaviour::NeverAnswer(),
                            on == "6" ? Loopback::IPv6 : Loopback::IPv4);
    }
    bool none() const { return !server_.has_value(); }
    bool listening() const { return none() || server_->listening(); }
    std::string error() const { return none() ? "" : server_->error(); }
    int acceptedCount() const { return none() ? 0 : server_->acceptedCount(); }
    bool waitForAccepted() const { return !none() && server_->waitForAccepted(1); }
    // The server has closed its end of the one connection, once the probe closed its own.
    bool waitForFinished() const { return !none() && server_->waitForFinished(1); }

   private:
    std::optional<LoopbackServer> server_;
};

struct TypedCase {
    const char* name;
    const char* typed;
    const char* shown;       // currentHost after the open: what the result line names
    bool looked;             // a lookup was made for it
    const char* listenedOn;  // where the server that takes the probe listens, as ProbeServer
    std::string failure;     // the result line when no server takes it
};

void PrintTo(const TypedCase& row, std::ostream* out) {
    *out << row.name;
}

class TypedHosts : public ProbeTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedHosts, AreProbedAtTheirAddressAndShownWithoutBrackets) {
    const TypedCase& row = GetParam();
    testsupport::PrivateResolverFiles files(HOSTS);
    if (!files.ready()) GTEST_SKIP() << "no resolver files of the test's own: " << files.error();
    const ProbeServer server(row.listenedOn);
    ASSERT_TRUE(server.listening()) << server.error();
    ShowResult("before", FALSE);
    const int lookups = platform::testing::LookupCount();

    const SOCKET s = ProbeOpen(row.typed, PORT);

    EXPECT_STREQ(currentHost, row.shown);
    EXPECT_EQ(platform::testing::LookupCount() - lookups, row.looked ? 1 : 0);
    if (server.none()) {
        EXPECT_EQ(s, INVALID_SOCKET);
        EXPECT_EQ(resultLine(), row.failure);
        EXPECT_TRUE(resultIsError);
        return;
    }
    ASSERT_NE(s, INVALID_SOCKET) << resultLine();
    EXPECT_TRUE(server.waitForAccepted());
    EXPECT_EQ(resultLine(), "before");
    ASSERT_TRUE(dialog.waitForEvent(static_cast<WORD>(FD_WRITE))) << "its events come";
    EXPECT_EQ(ProbeClose(s), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TypedHosts,
    ::testing::Values(
        TypedCase{"IPv6Loopback", "::1", "::1", false, "6", ""},
        TypedCase{"IPv6InBrackets", "[::1]", "::1", false, "6", ""},
        TypedCase{"IPv6WrittenOut", "0:0:0:0:0:0:0:1", "0:0:0:0:0:0:0:1", false, "6", ""},
        TypedCase{"MappedIPv4", "::ffff:127.0.0.1", "::ffff:127.0.0.1", false, "4", ""},
        TypedCase{"MappedIPv4InBrackets", "[::ffff:127.0.0.1]", "::ffff:127.0.0.1", false, "4", ""},
        TypedCase{"LongestMappedLoopbackInBrackets", "[0000:0000:0000:0000:0000:ffff:127.0.0.1]",
                  "0000:0000:0000:0000:0000:ffff:127.0.0.1", false, "4", ""},
        TypedCase{"NameWithOnlyIPv6", "six.test", "six.test", true, "6", ""},
        TypedCase{"DottedAsBefore", "127.0.0.1", "127.0.0.1", false, "4", ""},
        TypedCase{"RefusedAtIPv6", "::1", "::1", false, "", REFUSED},
        // A link-local address with its zone; nothing answers there on loopback.
        TypedCase{"ZoneIndex", "fe80::1%lo", "fe80::1%lo", false, "", UNREACHABLE},
        TypedCase{"ZoneIndexInBrackets", "[fe80::1%lo]", "fe80::1%lo", false, "", UNREACHABLE},
        // Brackets go only around an IPv6 address: anything else keeps them and is looked up.
        TypedCase{"DottedInBrackets", "[127.0.0.1]", "[127.0.0.1]", true, "",
                  LookupFailure("11001 HOST NOT FOUND", "[127.0.0.1]")},
        TypedCase{"NameInBrackets", "[six.test]", "[six.test]", true, "",
                  LookupFailure("11001 HOST NOT FOUND", "[six.test]")},
        TypedCase{"UnclosedBracket", "[::1", "[::1", true, "",
                  LookupFailure("11001 HOST NOT FOUND", "[::1")},
        TypedCase{"EmptyBrackets", "[]", "[]", true, "",
                  LookupFailure("11001 HOST NOT FOUND", "[]")},
        TypedCase{"UnknownZone", "fe80::1%nosuch0", "fe80::1%nosuch0", true, "",
                  LookupFailure("11001 HOST NOT FOUND", "fe80::1%nosuch0")}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Each address in turn

struct TurnCase {
    const char* name;
    const char* host;
    const char* order;       // the gai.conf, or empty for the system's
    const char* listenedOn;  // as above
    std::string failure;
};

void PrintTo(const TurnCase& row, std::ostream* out) {
    *out << row.name;
}

class EachAddress : public ProbeTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(EachAddress, IsTriedUntilOneConnectsAndTheLastFailureIsTold) {
    const TurnCase& row = GetParam();
    testsupport::PrivateResolverFiles files(HOSTS, row.order);
    if (!files.ready()) GTEST_SKIP() << "no resolver files of the test's own: " << files.error();
    const ProbeServer server(row.listenedOn);
    ASSERT_TRUE(server.listening()) << server.error();
    ShowResult("before", FALSE);
    const int descriptors = testsupport::OpenDescriptorCount();

    const SOCKET s = ProbeOpen(row.host, PORT);

    EXPECT_STREQ(currentHost, row.host);
    if (server.none()) {
        EXPECT_EQ(s, INVALID_SOCKET);
        EXPECT_EQ(resultLine(), row.failure);
        EXPECT_EQ(testsupport::OpenDescriptorCount(), descriptors) << "a socket left open";
        return;
    }
    ASSERT_NE(s, INVALID_SOCKET) << resultLine();
    EXPECT_TRUE(server.waitForAccepted());
    EXPECT_EQ(resultLine(), "before");
    EXPECT_EQ(ProbeClose(s), 0);
    ASSERT_TRUE(server.waitForFinished());
    EXPECT_EQ(testsupport::OpenDescriptorCount(), descriptors) << "a failed try's socket left";
}

INSTANTIATE_TEST_SUITE_P(
    Table, EachAddress,
    ::testing::Values(
        TurnCase{"IPv6RefusesIPv4Answers", "dual.test", "", "4", ""},
        TurnCase{"IPv4RefusesIPv6Answers", "dual.test", IPV4_FIRST, "6", ""},
        TurnCase{"FirstAnswersAndIsTheProbe", "dual.test", "", "6", ""},
        TurnCase{"EveryAddressRefuses", "dual.test", "", "", REFUSED},
        // ::1 and 127.0.0.1 refuse, and the unreachable address, sorted last, is told.
        TurnCase{"LastAddressFailureIsTold", "far.test", "", "", UNREACHABLE}),
    [](const auto& info) { return std::string(info.param.name); });

// The two addresses of dual.test in the order the resolver gives them.
struct Order {
    const char* name;
    const char* order;  // the gai.conf, or empty for the system's
    Loopback first;
    Loopback second;
};

void PrintTo(const Order& row, std::ostream* out) {
    *out << row.name;
}

const Order IPV6_THEN_IPV4{"IPv6ThenIPv4", "", Loopback::IPv6, Loopback::IPv4};
const Order IPV4_THEN_IPV6{"IPv4ThenIPv6", IPV4_FIRST, Loopback::IPv4, Loopback::IPv6};

// dual.test with a first address that drops connection requests and a server at its second;
// the socket library's limit is shortened.
class DroppingFirstAddress : public ProbeTest {
   protected:
    void Start(const Order& order) {
        files.emplace(HOSTS, order.order);
        if (!files->ready())
            GTEST_SKIP() << "no resolver files of the test's own: " << files->error();
        dropping.emplace(PORT, order.first);
        ASSERT_TRUE(dropping->ready()) << "the first address's queue never filled";
        next.emplace(PORT, Behaviour::NeverAnswer(), order.second);
        ASSERT_TRUE(next->listening()) << next->error();
        platform::testing::SetConnectLimit(LIMIT);
    }
    void TearDown() override {
        platform::testing::SetConnectLimit(std::chrono::milliseconds{0});
        ProbeTest::TearDown();
    }

    static constexpr std::chrono::milliseconds LIMIT{400};
    std::optional<testsupport::PrivateResolverFiles> files;
    std::optional<testsupport::HangingPort> dropping;
    std::optional<LoopbackServer> next;
};

class GivenUp : public DroppingFirstAddress, public ::testing::WithParamInterface<Order> {};

// Whichever family comes first: the time waited shows that it was tried first.
TEST_P(GivenUp, AfterTheLimitAndTheNextAddressAnswers) {
    Start(GetParam());
    if (IsSkipped() || HasFatalFailure()) return;
    const auto started = std::chrono::steady_clock::now();
    const SOCKET s = ProbeOpen("dual.test", PORT);
    const auto waited = std::chrono::steady_clock::now() - started;
    ASSERT_NE(s, INVALID_SOCKET) << resultLine();
    EXPECT_GE(waited, LIMIT) << "the first address was not waited for";
    EXPECT_TRUE(next->waitForAccepted(1));
    ProbeClose(s);
}

INSTANTIATE_TEST_SUITE_P(Orders, GivenUp, ::testing::Values(IPV6_THEN_IPV4, IPV4_THEN_IPV6),
                         [](const auto& info) { return std::string(info.param.name); });

// Whoever cancels the waiting connect ends the whole open: Stop, which abandons it quietly,
// and the read of a probe still pending, whose cancel is told.
struct CancelCase {
    const char* name;
    bool byStop;
    std::string shown;
};

void PrintTo(const CancelCase& row, std::ostream* out) {
    *out << row.name;
}

class CancelledOpen : public DroppingFirstAddress,
                      public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelledOpen, TriesNoFurtherAddress) {
    Start(IPV6_THEN_IPV4);
    if (IsSkipped() || HasFatalFailure()) return;
    platform::testing::SetConnectLimit(std::chrono::milliseconds{5000});
    ShowResult("before", FALSE);
    QTimer::singleShot(100, [&] {
        if (GetParam().byStop) {
            AbandonProbeOpen();
        } else if (WSAIsBlocking()) {
            WSACancelBlockingCall();
        }
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(ProbeOpen("dual.test", PORT), INVALID_SOCKET);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds{5000})
        << "the open waited out its connect";
    EXPECT_EQ(resultLine(), GetParam().shown);
    platform::testing::ProcessMessages(200);
    EXPECT_EQ(next->acceptedCount(), 0) << "the next address was tried after the cancel";
}

INSTANTIATE_TEST_SUITE_P(Cancels, CancelledOpen,
                         ::testing::Values(CancelCase{"ByStop", true, "before"},
                                           CancelCase{
                                               "ByAnotherProbesRead", false,
                                               ConnectFailure("10004 BLOCKING CALL CANCELED")}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
