// The clock seam's three ways against a stand-in time service on a private bus: the direct
// setting, the time service (set, refused with its own words, no answer in time) and neither
// (no bus, no service). The system's own clock setting is stood in for too: no test here ever
// reaches a real clock.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/system/clock.h"
#include "platform/system/seams.h"
#include "platform/windows/testing/hooks.h"
#include "private_bus.h"
#include "probes/services.h"
#include "support/program/probe_dialog.h"

namespace desktoptest {
namespace {

constexpr std::int64_t INSTANT = 836222400;  // 1 July 1996 12:00:00 UTC
constexpr const char* NO_BUS = "unix:path=/nonexistent/system_bus_socket";
constexpr int SHORT_WAIT_MS = 300;
constexpr int NO_ANSWER = -100;  // no WM_CLOCK_NOTIFY came
// What the stand-in records for INSTANT: absolute, interactive, polkit allowed to ask.
const QString EXPECTED_CALL = QStringLiteral("xbb 836222400000000 false true may-ask");

enum class Bus { None, Empty, WithService };

struct ClockCase {
    const char* name;
    int direct;  // what the system's own setting answers
    Bus bus;
    const char* behaviour;  // of the stand-in, when there is one
    int answer;             // of SetComputerClock
    int posted;             // the lParam of the answer posted later, or NO_ANSWER
    const char* text;       // ClockErrorText of the final answer, when not 0
    int calls;              // SetTime calls the stand-in had
};

void PrintTo(const ClockCase& row, std::ostream* out) {
    *out << row.name;
}

class ClockSeam : public ::testing::Test {
   protected:
    void TearDown() override {
        platform::testing::SetDirectClock({});
        platform::testing::SetTimeServiceWait(0);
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

    int SetAndWait(std::int64_t instant, int* posted) {
        const int answer = SetComputerClock(instant, dialog.handle(), WM_CLOCK_NOTIFY);
        *posted = NO_ANSWER;
        if (answer == CLOCK_ASKED && dialog.waitForClockAnswer()) *posted = dialog.clockAnswers[0];
        return answer;
    }

    PrivateBus bus;
    testsupport::ProbeDialog dialog;
};

class ClockWays : public ClockSeam, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ClockWays, AnswerAndWordsFollowTheWayTheClockWasSet) {
    const ClockCase& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(UseBus(row.bus, row.behaviour));
    DirectAnswers(row.direct);
    platform::testing::SetTimeServiceWait(SHORT_WAIT_MS);

    int posted = NO_ANSWER;
    const int answer = SetAndWait(INSTANT, &posted);
    EXPECT_EQ(answer, row.answer);
    EXPECT_EQ(posted, row.posted);
    const int final = answer == CLOCK_ASKED ? posted : answer;
    if (row.text != nullptr) {
        EXPECT_STREQ(ClockErrorText(final), row.text);
    }
    const QStringList calls = bus.calls();
    ASSERT_EQ(calls.size(), row.calls) << calls.join('\n').toStdString();
    if (row.calls == 1) {
        EXPECT_EQ(calls[0], EXPECTED_CALL);
    }
    EXPECT_LE(dialog.clockAnswers.size(), 1u) << "one answer a setting";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ClockWays,
    ::testing::Values(ClockCase{"DirectSettingAsksNoService", 0, Bus::WithService, "set", 0,
                                NO_ANSWER, nullptr, 0},
                      ClockCase{"DirectErrorOtherThanPermissionIsKept", EINVAL, Bus::WithService,
                                "set", EINVAL, NO_ANSWER, "Invalid argument", 0},
                      ClockCase{"ServiceSetsTheClock", EPERM, Bus::WithService, "set", CLOCK_ASKED,
                                0, nullptr, 1},
                      ClockCase{"ServiceRefusesWhileTimeSynchronisationRuns", EPERM,
                                Bus::WithService, "ntp", CLOCK_ASKED, TIME_SERVICE_SYNCING,
                                "Automatic time synchronization is enabled", 1},
                      ClockCase{"PolkitCannotAsk", EPERM, Bus::WithService, "auth", CLOCK_ASKED,
                                TIME_SERVICE_REFUSED, "Interactive authentication required.", 1},
                      ClockCase{"ServiceSilentThroughTheWait", EPERM, Bus::WithService, "silent",
                                CLOCK_ASKED, TIME_SERVICE_SLOW,
                                "the time service has not answered in 2 minutes", 1},
                      ClockCase{"NoServiceOnTheBus", EPERM, Bus::Empty, nullptr, CLOCK_ASKED,
                                TIME_SERVICE_ABSENT,
                                "Operation not permitted (no time service on the system bus)", 0},
                      ClockCase{"NoBus", EPERM, Bus::None, nullptr, TIME_SERVICE_ABSENT, NO_ANSWER,
                                "Operation not permitted (no time service on the system bus)", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing waits for the service: the setting returns before the answer, and the answer comes
// as a message through the loop, as a socket's notice does.
TEST_F(ClockSeam, SettingReturnsBeforeTheServiceAnswers) {
    ASSERT_NO_FATAL_FAILURE(UseBus(Bus::WithService, "slow"));
    DirectAnswers(EPERM);
    EXPECT_EQ(SetComputerClock(INSTANT, dialog.handle(), WM_CLOCK_NOTIFY), CLOCK_ASKED);
    EXPECT_TRUE(dialog.clockAnswers.empty()) << "the slow service cannot have answered yet";
    ASSERT_TRUE(dialog.waitForClockAnswer());
    EXPECT_EQ(dialog.clockAnswers, std::vector<int>{0});
}

// The program's wait is over before the service answers: the notice comes first and the
// service's own answer after it, once.
TEST_F(ClockSeam, AnAnswerAfterTheWaitStillComes) {
    ASSERT_NO_FATAL_FAILURE(UseBus(Bus::WithService, "late"));
    DirectAnswers(EPERM);
    platform::testing::SetTimeServiceWait(SHORT_WAIT_MS);
    EXPECT_EQ(SetComputerClock(INSTANT, dialog.handle(), WM_CLOCK_NOTIFY), CLOCK_ASKED);
    ASSERT_TRUE(
        platform::testing::ProcessMessagesUntil([&] { return dialog.clockAnswers.size() == 2; }));
    EXPECT_EQ(dialog.clockAnswers, (std::vector<int>{TIME_SERVICE_SLOW, 0}));
    EXPECT_EQ(bus.calls().size(), 1);
}

// Each setting is one request, answered once.
TEST_F(ClockSeam, SettingsOneAfterTheOtherAskTheServiceEachTime) {
    ASSERT_NO_FATAL_FAILURE(UseBus(Bus::WithService, "set"));
    DirectAnswers(EPERM);
    EXPECT_EQ(SetComputerClock(INSTANT, dialog.handle(), WM_CLOCK_NOTIFY), CLOCK_ASKED);
    EXPECT_EQ(SetComputerClock(INSTANT + 60, dialog.handle(), WM_CLOCK_NOTIFY), CLOCK_ASKED);
    ASSERT_TRUE(
        platform::testing::ProcessMessagesUntil([&] { return dialog.clockAnswers.size() == 2; }));
    EXPECT_EQ(dialog.clockAnswers, (std::vector<int>{0, 0}));
    const QStringList calls = bus.calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1], QStringLiteral("xbb 836222460000000 false true may-ask"));
}

}  // namespace
}  // namespace desktoptest
