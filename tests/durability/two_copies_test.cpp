// Two copies of the real program on one settings folder, each holding settings of its own,
// ended by SIGTERM 0 to 3 ms apart, round after round: each saves as Exit does, the file
// then holds the whole settings of one of them with every line around them as it was, no
// temporary file stays, and each copy is told the truth about its own save: it ends 0 when
// its settings went into place (its rename), 1 only when they did not.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "program_runs.h"
#include "support/files.h"

namespace durabilitytest {
namespace {

using Clock = std::chrono::steady_clock;
using testsupport::ReadFile;
using testsupport::WriteFile;

constexpr int MOST_APART_MICROSECONDS = 3000;
// A copy that has not ended by then hangs.
constexpr auto MOST_EXIT_TIME = std::chrono::seconds(10);

// Lines the program never writes, which every save carries over as they are.
const std::string SURROUNDINGS =
    "; kept by hand\r\n[Other]\nWindow=left\n; a comment of its own\n\n";

// What a copy loads: every value longer than its field, so that each of Exit's keys changes
// as it saves; `mark` tells the two copies' settings apart.
Settings Loaded(char mark, const char* service) {
    const std::string digit(1, mark == 'a' ? '1' : '2');
    return {{"Host", std::string(300, mark)},          {"Interval", std::string(25, digit[0])},
            {"User", std::string(30, mark)},           {"TZ", std::string(25, mark)},
            {"Alarm", std::string(5, digit[0])},       {"GoMin", std::string(5, digit[0])},
            {"Hourly Rate", std::string(7, digit[0])}, {"Service", service}};
}

// Puts the text in place as an editor does: a new file renamed over the old one.
void PutInPlace(const fs::path& top, const fs::path& file, const std::string& text) {
    const fs::path fresh = top / "fresh";
    WriteFile(fresh, text);
    fs::rename(fresh, file);
}

struct Copy {
    pid_t waited = -1;  // the process reaped: the program, or strace over it
    pid_t program = -1;
    int status = -1;  // its exit status; -1 while it runs, -2 killed as hung, -3 by a signal
    fs::path errors;
};

constexpr const char* STRACE = "/usr/bin/strace";

// The program that strace started, once it runs.
pid_t TracedBy(pid_t tracer) {
    const std::string children = ReadFile("/proc/" + std::to_string(tracer) + "/task/" +
                                          std::to_string(tracer) + "/children");
    return children.empty() ? -1 : static_cast<pid_t>(std::stol(children));
}

// Starts a copy once the file holds the text, and waits until it has read it. A copy whose
// renames are held back runs under strace, which makes each wait that long before it starts.
bool Start(Copy* copy, const fs::path& top, const fs::path& folder, const std::string& text,
           int heldBackMicroseconds) {
    PutInPlace(top, folder / "WENDLE.INI", text);
    const int watch = inotify_init1(IN_CLOEXEC);
    inotify_add_watch(watch, folder.c_str(), IN_CLOSE_NOWRITE);
    if (heldBackMicroseconds == 0) {
        copy->waited = Spawn({WENDLE_PROGRAM}, folder, nullptr, copy->errors);
    } else {
        const std::string held = std::to_string(heldBackMicroseconds);
        copy->waited = Spawn(
            {STRACE, "-f", "--seccomp-bpf", "-o", "/dev/null", "-e", "trace=renameat,renameat2",
             "-e", "inject=renameat,renameat2:delay_enter=" + held, WENDLE_PROGRAM},
            folder, nullptr, copy->errors);
    }
    const bool loaded = copy->waited > 0 && WaitForSettingsRead(watch);
    close(watch);
    copy->program = heldBackMicroseconds == 0 ? copy->waited : TracedBy(copy->waited);
    return loaded && copy->program > 0;
}

void Reap(Copy* copy) {
    const auto deadline = Clock::now() + MOST_EXIT_TIME;
    int status = 0;
    while (waitpid(copy->waited, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(copy->program, SIGKILL);
            waitpid(copy->waited, &status, 0);
            copy->status = -2;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    copy->status = WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

// The renames into place of the file that the watch saw. It watches the moves from the new
// file's name as well: the kernel folds a move into place that follows another into one.
int CountRenames(int watch) {
    int renames = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t size; (size = read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0 && std::string(event->name) == "WENDLE.INI" &&
                (event->mask & IN_MOVED_TO) != 0)
                ++renames;
            at += sizeof(inotify_event) + event->len;
        }
    }
    return renames;
}

// The program's own lines on its standard error.
std::string Told(const fs::path& errors) {
    std::istringstream lines(ReadFile(errors));
    std::string told;
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("Wendle16: ")) told += (told.empty() ? "" : " / ") + line;
    return told;
}

// What went wrong in a round, as a person reads it; empty when nothing did.
std::string CheckRound(const fs::path& folder, const Copy (&copies)[2], const Settings (&saved)[2],
                       int renames) {
    std::string problems;
    int toldSaved = 0;
    for (int i = 0; i < 2; ++i) {
        const char* name = i == 0 ? "A" : "B";
        if (copies[i].status == 0) {
            ++toldSaved;
            continue;
        }
        problems += std::string("copy ") + name + " ended " +
                    (copies[i].status == -2   ? "hung"
                     : copies[i].status == -3 ? "by a signal"
                                              : std::to_string(copies[i].status)) +
                    " saying \"" + Told(copies[i].errors) + "\"; ";
    }
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != "WENDLE.INI")
            problems += "left " + entry.path().filename().string() + "; ";
    Settings found;
    if (!ParseSettings(ReadFile(folder / "WENDLE.INI"), SURROUNDINGS, &found)) {
        problems += "the file is torn or lost the lines around the settings; ";
    } else if (found != saved[0] && found != saved[1]) {
        problems += "the file holds a mix of the copies' settings; ";
    } else {
        const int winner = found == saved[0] ? 0 : 1;
        if (copies[winner].status != 0)
            problems += std::string("the file holds copy ") + (winner == 0 ? "A" : "B") +
                        "'s settings, which it was told were not saved; ";
    }
    // Each copy told that it saved put its own file in place, once.
    if (renames != toldSaved)
        problems += std::to_string(toldSaved) + " copies told they saved, " +
                    std::to_string(renames) + " renames into place; ";
    return problems;
}

struct Timing {
    const char* name;
    int rounds;
    // How long each rename of copy A waits before it starts (none: the natural timing); A is
    // then ended first, so that B saves while A waits.
    int heldBackMicroseconds;
};

void PrintTo(const Timing& row, std::ostream* out) {
    *out << row.name;
}

class TwoCopies : public ::testing::TestWithParam<Timing> {
   protected:
    void SetUp() override {
        char pattern[] = "/tmp/wendle-copies-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        top_ = pattern;
        folder_ = top_ / "settings";
        fs::create_directory(folder_);
    }
    void TearDown() override { fs::remove_all(top_); }

    fs::path top_;
    fs::path folder_;
};

TEST_P(TwoCopies, EndedTogetherEachSavesWholeAndIsToldTheTruth) {
    const Timing& row = GetParam();
    if (row.heldBackMicroseconds != 0 && !fs::exists(STRACE)) GTEST_SKIP() << "needs strace";
    const std::string loaded[2] = {SettingsText(SURROUNDINGS, Loaded('a', "Time")),
                                   SettingsText(SURROUNDINGS, Loaded('b', "DayTime"))};

    // Each copy alone first, to learn what its Exit saves.
    Settings saved[2];
    for (int i = 0; i < 2; ++i) {
        Copy alone{.errors = top_ / "alone.err"};
        ASSERT_TRUE(Start(&alone, top_, folder_, loaded[i], 0)) << "the program read no settings";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        kill(alone.program, SIGTERM);
        Reap(&alone);
        ASSERT_EQ(alone.status, 0) << ReadFile(alone.errors);
        ASSERT_TRUE(ParseSettings(ReadFile(folder_ / "WENDLE.INI"), SURROUNDINGS, &saved[i]));
    }
    ASSERT_NE(saved[0], saved[1]);

    const unsigned seed = std::random_device()();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> apart(0, MOST_APART_MICROSECONDS);
    std::bernoulli_distribution aFirst;
    int failed = 0;
    std::string shown;
    for (int round = 0; round < row.rounds; ++round) {
        Copy copies[2] = {{.errors = top_ / "a.err"}, {.errors = top_ / "b.err"}};
        bool started = Start(&copies[0], top_, folder_, loaded[0], row.heldBackMicroseconds);
        started = Start(&copies[1], top_, folder_, loaded[1], 0) && started;
        const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        inotify_add_watch(watch, folder_.c_str(), IN_MOVED_FROM | IN_MOVED_TO);
        // The signal is taken from the event loop, which runs once the dialog is up.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const int first = row.heldBackMicroseconds != 0 || aFirst(random) ? 0 : 1;
        kill(copies[first].program, SIGTERM);
        std::this_thread::sleep_for(std::chrono::microseconds(apart(random)));
        kill(copies[1 - first].program, SIGTERM);
        for (Copy& copy : copies) Reap(&copy);
        const int renames = CountRenames(watch);
        close(watch);
        ASSERT_TRUE(started) << "a copy did not read its settings";
        const std::string problems = CheckRound(folder_, copies, saved, renames);
        if (problems.empty()) continue;
        ++failed;
        if (failed <= 5) shown += "round " + std::to_string(round) + ": " + problems + "\n";
    }
    std::printf("%s: %d rounds (seed %u), SIGTERM 0-%d us apart: %d went wrong\n", row.name,
                row.rounds, seed, MOST_APART_MICROSECONDS, failed);
    EXPECT_EQ(failed, 0) << shown;
}

INSTANTIATE_TEST_SUITE_P(Timings, TwoCopies,
                         ::testing::Values(Timing{"NaturalTiming", 100, 0},
                                           Timing{"RenameOfOneHeldBack40ms", 10, 40000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace durabilitytest
