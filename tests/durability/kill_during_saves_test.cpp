// Settings survive a kill at any moment of a save: the real program, and a driver that runs
// the program's own dialog and presses Go over and over, are killed with SIGKILL at random
// moments while they save; after each kill the file holds the whole old settings or the whole
// new ones, every line around them as it was, and no more than one temporary file beside it.
// A write still waiting when the process ends reaches the file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/main_dialog.h"
#include "platform/dialogs/dialog_calls.h"
#include "platform/dialogs/testing/hooks.h"
#include "platform/profile/profile.h"
#include "platform/sockets/winsock.h"
#include "platform/windows/testing/hooks.h"
#include "platform/windows/window_system.h"
#include "program_runs.h"
#include "resources/control_ids.h"
#include "support/files.h"

namespace durabilitytest {
namespace {

using Clock = std::chrono::steady_clock;
using testsupport::ReadFile;

// Kills per test, and the time after which a test stops killing however many it has done.
constexpr int KILLS = 150;
constexpr auto MOST_TIME = std::chrono::seconds(45);

// Lines around the settings that every save must carry over as they are; enough of them that
// a save takes long enough to be hit in the middle.
std::string Surroundings() {
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "; line " + std::to_string(i) + " of the notes kept around the settings\n";
    return text;
}

// After a kill: the file is whole and holds one of the expected settings; answers which.
int CheckAfterKill(const fs::path& directory, const std::string& surroundings,
                   const std::vector<Settings>& expected) {
    std::set<std::string> others;
    for (const auto& entry : fs::directory_iterator(directory))
        if (entry.path().filename() != "WENDLE.INI") others.insert(entry.path().filename());
    EXPECT_LE(others.size(), 1u) << "temporary files pile up";
    // The new file of the save that was killed, under its name of its own.
    for (const std::string& name : others) EXPECT_TRUE(name.starts_with("WENDLE.INI.tmp-")) << name;

    Settings found;
    const std::string text = ReadFile(directory / "WENDLE.INI");
    EXPECT_TRUE(ParseSettings(text, surroundings, &found))
        << "torn file of " << text.size() << " bytes";
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (found == expected[i]) return static_cast<int>(i);
    std::string shown;
    for (const auto& [key, value] : found) shown += key + "=" + value + "\n";
    ADD_FAILURE() << "a mix of settings:\n" << shown;
    return -1;
}

void KillAndReap(pid_t child) {
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
}

// The Go settings a driver round saves, by round; round 0 is what the file holds at first.
Settings GoRound(int round) {
    const std::string n = std::to_string(round);
    return {{"Host", "127.0.0." + n},
            {"Interval", "6" + n},
            {"User", "user" + n},
            {"TZ", round == 1 ? "EST5EDT" : "PST8PDT"},
            {"Alarm", n + n},
            {"GoMin", n},
            {"Autostart", round == 1 ? "1" : "0"}};
}

const char* const DRIVER_ENVIRONMENT = "WENDLE_GO_DRIVER";
// What the driver prints once it has saved the first time, amid the test framework's lines.
const char* const SAVING = "driver saving";

bool WaitForLine(int output, const std::string& line) {
    std::string seen;
    char chunk[512];
    for (ssize_t size; (size = read(output, chunk, sizeof chunk)) > 0;) {
        seen.append(chunk, static_cast<std::size_t>(size));
        if (seen.find(line + "\n") != std::string::npos) return true;
    }
    return false;
}

// Run by the Go test in a process of its own: the program's dialog, and Go pressed with the
// fields of round 1 and round 2 in turn until the process is killed.
TEST(SaveDriver, DISABLED_PressesGoUntilKilled) {
    if (std::getenv(DRIVER_ENVIRONMENT) == nullptr) GTEST_SKIP() << "run by the Go test only";
    WSADATA data;
    ASSERT_EQ(WSAStartup(0x0101, &data), 0);
    const HWND dialog = platform::testing::CreateDialogFromResource("Torvin", Torvin);
    ASSERT_NE(dialog, 0);
    platform::testing::ProcessMessages(100);
    for (int press = 0;; ++press) {
        const Settings round = GoRound(1 + press % 2);
        SetDlgItemText(dialog, IDC_HOST, round.at("Host").c_str());
        SetDlgItemText(dialog, IDC_INTERVAL, round.at("Interval").c_str());
        SetDlgItemText(dialog, IDC_USER, round.at("User").c_str());
        SetDlgItemText(dialog, IDC_ZONE, round.at("TZ").c_str());
        SetDlgItemText(dialog, IDC_ALARM, round.at("Alarm").c_str());
        SetDlgItemText(dialog, IDC_MINIMIZE, round.at("GoMin").c_str());
        SendDlgItemMessage(dialog, IDC_AUTOSTART, BM_SETCHECK, round.at("Autostart") == "1", 0);
        SendMessage(dialog, WM_COMMAND, IDC_GO, 0);
        SendMessage(dialog, WM_COMMAND, IDC_STOP, 0);
        if (press == 0) {
            std::puts(SAVING);
            std::fflush(stdout);
        }
        platform::testing::ProcessMessages(0);
    }
}

TEST(KillDuringSaves, GoLeavesTheWholeOldOrTheWholeNewSettings) {
    char pattern[] = "/tmp/wendle-kills-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path directory = pattern;
    const std::string surroundings = Surroundings();
    WriteSettings(directory, surroundings, GoRound(0));
    const std::vector<Settings> expected = {GoRound(0), GoRound(1), GoRound(2)};
    setenv(DRIVER_ENVIRONMENT, "1", 1);

    const unsigned seed = std::random_device()();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(0, 30000);  // microseconds of saving
    int seen[3] = {0, 0, 0};
    const auto start = Clock::now();
    int kills = 0;
    for (; kills < KILLS && Clock::now() - start < MOST_TIME; ++kills) {
        int output = -1;
        const pid_t child = Spawn({"/proc/self/exe", "--gtest_also_run_disabled_tests",
                                   "--gtest_filter=SaveDriver.DISABLED_PressesGoUntilKilled"},
                                  directory, &output);
        ASSERT_GT(child, 0);
        const bool saving = WaitForLine(output, SAVING);
        close(output);
        ASSERT_TRUE(saving) << "the driver did not start";
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        KillAndReap(child);
        const int which = CheckAfterKill(directory, surroundings, expected);
        if (which >= 0) ++seen[which];
        if (::testing::Test::HasFailure()) break;
    }
    unsetenv(DRIVER_ENVIRONMENT);
    std::printf("%d kills (seed %u): old %d, first %d, second %d\n", kills, seed, seen[0], seen[1],
                seen[2]);
    fs::remove_all(directory);
}

// Run by the test below in a process of its own: a handler that writes a setting and ends the
// process before the handling of its message ends.
BOOL EndInsideTheMessage(HWND, UINT message, WPARAM, LPARAM) {
    if (message != WM_USER + 1) return FALSE;
    WritePrivateProfileString("Default", "Host", "saved.at.exit", "WENDLE.INI");
    std::exit(0);
}

TEST(SaveDriver, DISABLED_EndsInsideAMessage) {
    if (std::getenv(DRIVER_ENVIRONMENT) == nullptr) GTEST_SKIP() << "run by the exit test only";
    const HWND dialog = platform::testing::CreateDialogFromResource("Torvin", EndInsideTheMessage);
    ASSERT_NE(dialog, 0);
    SendMessage(dialog, WM_USER + 1, 0, 0);
}

TEST(ProcessEnd, WriteStillWaitingIsSaved) {
    char pattern[] = "/tmp/wendle-kills-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path directory = pattern;
    setenv(DRIVER_ENVIRONMENT, "1", 1);
    const pid_t child = Spawn({"/proc/self/exe", "--gtest_also_run_disabled_tests",
                               "--gtest_filter=SaveDriver.DISABLED_EndsInsideAMessage"},
                              directory, nullptr);
    unsetenv(DRIVER_ENVIRONMENT);
    ASSERT_GT(child, 0);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadFile(directory / "WENDLE.INI"), "[Default]\nHost=saved.at.exit\n");
    fs::remove_all(directory);
}

// The first run, without a kill, shows what Exit saves and how long it takes.
TEST(KillDuringSaves, ExitOfTheRealProgramLeavesTheWholeOldOrTheWholeNewSettings) {
    char pattern[] = "/tmp/wendle-kills-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path directory = pattern;
    const std::string surroundings = Surroundings();
    // Every value longer than its field, so that each of Exit's eight keys changes.
    const Settings old = {{"Host", std::string(300, 'h')},
                          {"Interval", std::string(25, '1')},
                          {"User", std::string(30, 'u')},
                          {"TZ", std::string(25, 'z')},
                          {"Alarm", "12345"},
                          {"GoMin", "98765"},
                          {"Hourly Rate", "1234567"},
                          {"Service", "Quote"}};
    std::vector<Settings> expected = {old};

    const unsigned seed = std::random_device()();
    std::mt19937 random(seed);
    std::chrono::microseconds exitTime{};
    int seen[2] = {0, 0};
    const auto start = Clock::now();
    int kills = 0;
    for (int run = 0; run <= KILLS && Clock::now() - start < MOST_TIME; ++run) {
        WriteSettings(directory, surroundings, old);
        const int watch = inotify_init1(IN_CLOEXEC);
        inotify_add_watch(watch, directory.c_str(), IN_CLOSE_NOWRITE);
        const pid_t child = Spawn({WENDLE_PROGRAM}, directory, nullptr);
        ASSERT_GT(child, 0);
        const bool loaded = WaitForSettingsRead(watch);
        close(watch);
        if (!loaded) KillAndReap(child);
        ASSERT_TRUE(loaded) << "the program did not read its settings";
        // The signal is taken from the event loop, which runs once the dialog is up.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto signalled = Clock::now();
        kill(child, SIGTERM);
        if (run == 0) {
            int status = 0;
            waitpid(child, &status, 0);
            exitTime =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - signalled);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            Settings saved;
            ASSERT_TRUE(ParseSettings(ReadFile(directory / "WENDLE.INI"), surroundings, &saved));
            ASSERT_NE(saved, old);
            expected.push_back(saved);
            continue;
        }
        std::uniform_int_distribution<long> delay(0, exitTime.count());
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        KillAndReap(child);
        ++kills;
        const int which = CheckAfterKill(directory, surroundings, expected);
        if (which >= 0) ++seen[which];
        if (::testing::Test::HasFailure()) break;
    }
    std::printf("%d kills (seed %u) within the %lld us Exit takes: old %d, new %d\n", kills, seed,
                static_cast<long long>(exitTime.count()), seen[0], seen[1]);
    fs::remove_all(directory);
}

}  // namespace
}  // namespace durabilitytest
