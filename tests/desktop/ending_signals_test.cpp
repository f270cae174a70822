// The real program ended from outside: SIGTERM, SIGINT and SIGHUP each close its window as the
// close button does, so it saves what Exit saves and answers 0; a second signal changes
// nothing.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "program_run.h"

namespace desktoptest {
namespace {

constexpr int END_MILLISECONDS = 5000;
// Only Host and Service are in the file the program starts with; Exit writes the others.
constexpr const char* START_SETTINGS = "[Default]\nHost=signal.example\nService=Time\n";

struct SignalCase {
    const char* name;
    std::vector<int> numbers;  // sent one right after the other
};

void PrintTo(const SignalCase& row, std::ostream* out) {
    *out << row.name;
}

class EndingSignals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(EndingSignals, SaveTheSettingsAsExitDoesAndEndWithZero) {
    ProgramRun program;
    program.writeSettings(START_SETTINGS);
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.waitUntilListening()) << program.errors().toStdString();
    for (int number : GetParam().numbers) program.signal(number);

    ASSERT_TRUE(program.waitForEnd(END_MILLISECONDS)) << "still running";
    EXPECT_TRUE(program.endedNormally()) << "killed by its signal";
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(program.value("Host"), "signal.example");
    EXPECT_EQ(program.value("Service"), "Time");
    EXPECT_EQ(program.value("Interval"), "60") << program.settings();
    EXPECT_EQ(program.value("TZ"), "PST8PST");
    for (const char* key :
         {"Host", "Interval", "User", "TZ", "Alarm", "GoMin", "Hourly Rate", "Service"})
        EXPECT_EQ(program.count(key), 1) << key << " in\n" << program.settings();
    EXPECT_EQ(program.count("Autostart"), 0) << "only Go writes Autostart";
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignals,
                         ::testing::Values(SignalCase{"Terminate", {SIGTERM}},
                                           SignalCase{"Interrupt", {SIGINT}},
                                           SignalCase{"HangUp", {SIGHUP}},
                                           SignalCase{"TwoTerminates", {SIGTERM, SIGTERM}},
                                           SignalCase{"InterruptThenHangUp", {SIGINT, SIGHUP}},
                                           SignalCase{"ThreeKinds", {SIGHUP, SIGTERM, SIGINT}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Started with nohup, the program outlives its terminal's hang-up; other ends still work.
TEST(EndingSignalsAfterNohup, HangUpIsIgnoredAndTerminateStillSaves) {
    ProgramRun program;
    program.writeSettings(START_SETTINGS);
    ASSERT_TRUE(program.start(SIGHUP));
    ASSERT_TRUE(program.waitUntilListening(false));
    program.signal(SIGHUP);
    EXPECT_FALSE(program.waitForEnd(500)) << "the hang-up ended a nohup run";
    program.signal(SIGTERM);
    ASSERT_TRUE(program.waitForEnd(END_MILLISECONDS));
    EXPECT_TRUE(program.endedNormally());
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(program.value("Interval"), "60");
}

}  // namespace
}  // namespace desktoptest
