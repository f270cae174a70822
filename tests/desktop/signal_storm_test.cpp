// A storm of ending signals at the real program: the first one closes its window as the close
// button does, and every one after it, however many and however late, is ignored until the
// program has ended with its own status, the settings saved.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "program_run.h"

namespace desktoptest {
namespace {

constexpr int END_MILLISECONDS = 10000;
// A storm at an ending is over within moments; several endings make a rare gap show.
constexpr int ROUNDS = 5;
constexpr const char* START_SETTINGS = "[Default]\nHost=storm.example\nService=Time\n";

// Sends the signals in turn, as fast as they go, until the process has gone or the storm is
// stopped; through a descriptor of the process, so that no signal can reach another process
// that takes its number.
class SignalStorm {
   public:
    SignalStorm(qint64 pid, std::vector<int> numbers)
        : process_(static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0))),
          numbers_(std::move(numbers)),
          thread_([this] { send(); }) {}
    ~SignalStorm() {
        stopped_ = true;
        thread_.join();
        if (process_ >= 0) ::close(process_);
    }
    SignalStorm(const SignalStorm&) = delete;
    SignalStorm& operator=(const SignalStorm&) = delete;

    long sent() const { return sent_; }

   private:
    void send() {
        if (process_ < 0) return;
        for (std::size_t i = 0; !stopped_; ++i) {
            if (::syscall(SYS_pidfd_send_signal, process_, numbers_[i % numbers_.size()], nullptr,
                          0) != 0)
                return;  // the process has gone
            ++sent_;
        }
    }

    int process_;
    std::vector<int> numbers_;
    std::atomic<bool> stopped_{false};
    std::atomic<long> sent_{0};
    std::thread thread_;
};

struct StormCase {
    const char* name;
    std::vector<int> numbers;
};

void PrintTo(const StormCase& row, std::ostream* out) {
    *out << row.name;
}

class SignalStormAtTheEnd : public ::testing::TestWithParam<StormCase> {};

TEST_P(SignalStormAtTheEnd, EndsWithItsOwnStatusAndTheSettingsSaved) {
    for (int round = 0; round < ROUNDS; ++round) {
        ProgramRun program;
        program.writeSettings(START_SETTINGS);
        ASSERT_TRUE(program.start());
        ASSERT_TRUE(program.waitUntilListening()) << program.errors().toStdString();
        long sent = 0;
        {
            const SignalStorm storm(program.pid(), GetParam().numbers);
            ASSERT_TRUE(program.waitForEnd(END_MILLISECONDS)) << "still running";
            sent = storm.sent();
        }
        ASSERT_TRUE(program.endedNormally())
            << "killed by a signal in round " << round << " after " << sent << " signals";
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_EQ(program.value("Host"), "storm.example");
        EXPECT_EQ(program.value("Interval"), "60") << "Exit's save is missing:\n"
                                                   << program.settings();
        EXPECT_EQ(program.count("Hourly Rate"), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Storms, SignalStormAtTheEnd,
                         ::testing::Values(StormCase{"Terminates", {SIGTERM}},
                                           StormCase{"Interrupts", {SIGINT}},
                                           StormCase{"HangUps", {SIGHUP}},
                                           StormCase{"AllThreeInTurn", {SIGTERM, SIGINT, SIGHUP}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace desktoptest
