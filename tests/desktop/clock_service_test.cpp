// The clock seam's three ways against a stand-in time service on a private bus: the direct
// setting, the time service (set, refused with its own words, no answer in time) and neither
// (no bus, no service). The system's own clock setting is stood in for too: no test here ever
// reaches a real clock.
#include <gtest/gtest.h>

#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/sockets/socket_blocking.h"
#include "platform/system/clock.h"
#include "platform/system/testing.h"
#include "private_bus.h"

namespace desktoptest {
namespace {

constexpr std::int64_t INSTANT = 836222400;  // 1 July 1996 12:00:00 UTC
constexpr const char* NO_BUS = "unix:path=/nonexistent/system_bus_socket";
constexpr int SHORT_TIMEOUT_MS = 300;
// What the stand-in records for INSTANT: absolute, interactive, polkit allowed to ask.
const QString EXPECTED_CALL = QStringLiteral("xbb 836222400000000 false true may-ask");

enum class Bus { None, Empty, WithService };

struct ClockCase {
    const char* name;
    int direct;  // what the system's own setting answers
    Bus bus;
    const char* behaviour;  // of the stand-in, when there is one
    int answer;             // of SetComputerClock
    const char* text;       // ClockErrorText of the answer, when not 0
    int calls;              // SetTime calls the stand-in had
};

void PrintTo(const ClockCase& row, std::ostream* out) {
    *out << row.name;
}

class ClockSeam : public ::testing::Test {
   protected:
    void TearDown() override {
        platform::testing::SetDirectClock({});
        platform::testing::SetTimeServiceTimeout(0);
    }

    // Puts the system bus where the case wants it; must come before the first use of the bus.
    void UseBus(Bus kind, const char* behaviour) {
        if (kind == Bus::None) {
            ::setenv("DBUS_SYSTEM_BUS_ADDRESS", NO_BUS, 1);
            return;
        }
        ASSERT_TRUE(bus.start()) << bus.errors().toStdString();
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().toLocal8Bit().constData(), 1);
        if (kind == Bus::WithService) {
            ASSERT_TRUE(bus.startTimeService(QString::fromLatin1(behaviour)))
                << bus.errors().toStdString();
        }
    }

    static void DirectAnswers(int error) {
        platform::testing::SetDirectClock([error](std::int64_t) { return error; });
    }

    PrivateBus bus;
};

class ClockWays : public ClockSeam, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ClockWays, AnswerAndWordsFollowTheWayTheClockWasSet) {
    const ClockCase& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(UseBus(row.bus, row.behaviour));
    DirectAnswers(row.direct);
    platform::testing::SetTimeServiceTimeout(SHORT_TIMEOUT_MS);

    const int answer = SetComputerClock(INSTANT);
    EXPECT_EQ(answer, row.answer);
    if (row.text != nullptr) {
        EXPECT_STREQ(ClockErrorText(answer), row.text);
    }
    const QStringList calls = bus.calls();
    ASSERT_EQ(calls.size(), row.calls) << calls.join('\n').toStdString();
    if (row.calls == 1) {
        EXPECT_EQ(calls[0], EXPECTED_CALL);
    }
    EXPECT_FALSE(platform::blocking::InProgress()) << "the wait is over";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ClockWays,
    ::testing::Values(
        ClockCase{"DirectSettingAsksNoService", 0, Bus::WithService, "set", 0, nullptr, 0},
        ClockCase{"DirectErrorOtherThanPermissionIsKept", EINVAL, Bus::WithService, "set", EINVAL,
                  "Invalid argument", 0},
        ClockCase{"ServiceSetsTheClock", EPERM, Bus::WithService, "set", 0, nullptr, 1},
        ClockCase{"ServiceRefusesWhileTimeSynchronisationRuns", EPERM, Bus::WithService, "ntp",
                  TIME_SERVICE_REFUSED, "Automatic time synchronization is enabled", 1},
        ClockCase{"PolkitRefuses", EPERM, Bus::WithService, "auth", TIME_SERVICE_REFUSED,
                  "Interactive authentication required.", 1},
        ClockCase{"NoServiceOnTheBus", EPERM, Bus::Empty, nullptr, EPERM, "Operation not permitted",
                  0},
        ClockCase{"NoBus", EPERM, Bus::None, nullptr, EPERM, "Operation not permitted", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClockSeam, ServiceThatNeverAnswersIsGivenUpAfterTheTimeOut) {
    ASSERT_NO_FATAL_FAILURE(UseBus(Bus::WithService, "silent"));
    DirectAnswers(EPERM);
    platform::testing::SetTimeServiceTimeout(SHORT_TIMEOUT_MS);
    const int answer = SetComputerClock(INSTANT);
    EXPECT_EQ(answer, TIME_SERVICE_REFUSED);
    EXPECT_STREQ(ClockErrorText(answer), "the time service gave no answer in time");
    EXPECT_EQ(bus.calls().size(), 1);
}

// While the service takes its time the program's loop goes on (timers, repaints, clicks), as
// in any blocking call of the program.
TEST_F(ClockSeam, WaitingForTheServiceKeepsTheLoopGoing) {
    ASSERT_NO_FATAL_FAILURE(UseBus(Bus::WithService, "slow"));
    DirectAnswers(EPERM);
    bool ticked = false;
    bool blockingMeanwhile = false;
    QTimer::singleShot(50, [&] {
        ticked = true;
        blockingMeanwhile = platform::blocking::InProgress();
    });
    EXPECT_EQ(SetComputerClock(INSTANT), 0);
    EXPECT_TRUE(ticked);
    EXPECT_TRUE(blockingMeanwhile) << "the wait is the program's blocking call";
}

// Stop or Exit cancel the wait; the service may still act, so the words tell only what is
// known.
TEST_F(ClockSeam, SettingCancelledBeforeTheAnswerSaysSo) {
    ASSERT_NO_FATAL_FAILURE(UseBus(Bus::WithService, "slow"));
    DirectAnswers(EPERM);
    QTimer::singleShot(100, [] { platform::blocking::Cancel(); });
    const int answer = SetComputerClock(INSTANT);
    EXPECT_EQ(answer, TIME_SERVICE_REFUSED);
    EXPECT_STREQ(ClockErrorText(answer), "stopped before the time service answered");
}

// A second Time reply while the first request is on its way: the read cancels the waiting
// call, as it does before every receive, and the second setting waits for the same request's
// answer instead of asking the service again.
TEST_F(ClockSeam, SecondSettingWhileARequestIsOnItsWayAsksNoMore) {
    ASSERT_NO_FATAL_FAILURE(UseBus(Bus::WithService, "slow"));
    DirectAnswers(EPERM);
    int second = -2;
    QTimer::singleShot(100, [&] {
        platform::blocking::Cancel();
        second = SetComputerClock(INSTANT + 5);
    });
    const int first = SetComputerClock(INSTANT);
    EXPECT_EQ(second, 0) << "the second waited for the answer";
    EXPECT_EQ(first, 0) << "the first, going on once the answer had come, tells it too";
    ASSERT_EQ(bus.calls().size(), 1) << bus.calls().join('\n').toStdString();
    EXPECT_EQ(bus.calls()[0], EXPECTED_CALL);
}

// Once answered, a request is done with: the next reply's setting asks the service again.
TEST_F(ClockSeam, SettingsOneAfterTheOtherAskTheServiceEachTime) {
    ASSERT_NO_FATAL_FAILURE(UseBus(Bus::WithService, "set"));
    DirectAnswers(EPERM);
    EXPECT_EQ(SetComputerClock(INSTANT), 0);
    EXPECT_EQ(SetComputerClock(INSTANT + 60), 0);
    const QStringList calls = bus.calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1], QStringLiteral("xbb 836222460000000 false true may-ask"));
}

// Below another blocking call (one the program did not cancel) the service is not asked: the
// call could not end before the one above it.
TEST_F(ClockSeam, SettingBelowAnotherBlockingCallAsksNothing) {
    ASSERT_NO_FATAL_FAILURE(UseBus(Bus::WithService, "set"));
    DirectAnswers(EPERM);
    platform::blocking::BlockingWait outer(0);
    int answer = -2;
    QTimer::singleShot(10, [&] {
        answer = SetComputerClock(INSTANT);
        outer.finish();
    });
    ASSERT_TRUE(outer.run());
    EXPECT_EQ(answer, TIME_SERVICE_REFUSED);
    EXPECT_STREQ(ClockErrorText(answer), "another call waits; the time service was not asked");
    EXPECT_TRUE(bus.calls().isEmpty());
}

}  // namespace
}  // namespace desktoptest
