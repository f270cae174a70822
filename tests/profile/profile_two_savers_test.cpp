// Two copies of the program saving one file at once, each in a process of its own that stops
// at every step of its save until the test lets it go on, so that every interleaving of the
// two is taken in turn: each save lands whole, whatever the other did; a save that stopped
// while the other landed makes its writes in the other's file; no temporary file stays; and
// each is told the truth: a save told it went well renamed its own file into place, once. A
// saver killed at any step leaves nothing that keeps the next save from landing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/profile/profile.h"
#include "platform/profile/seams.h"
#include "profile_folder.h"

extern char** environ;

namespace profiletest {
namespace {

using platform::testing::SaveStep;
using testsupport::ReadFile;
using testsupport::WriteFile;

// What a saver process is told, and the descriptors it stops and goes on through.
constexpr const char* SAVER_MARK = "WENDLE_SAVER_MARK";  // 'a' or 'b'
constexpr const char* SAVER_FOLDER = "WENDLE_SAVER_FOLDER";
constexpr const char* SAVER_NAMED = "WENDLE_SAVER_NAMED";  // "1": named new files
constexpr int STEPS_OUT = 3;
constexpr int GO_IN = 4;

// A saver that stopped for this long has hung.
constexpr int MOST_STEP_MILLISECONDS = 10000;

// The file as someone left it, with comments, a section and line ends of their own.
constexpr const char* BEFORE =
    "; by hand\r\n[Default]\r\nHost=old\r\nEditor=kept\r\n\r\n[Other]\r\nX=1\r\n";

// Run by the tests below in a process of its own: the writes of one copy (a key both copies
// write, one of its own) in one message, saved at once as Go and Exit save, telling each step
// and waiting to be let go on; it ends 0 when the save was told to have gone well.
TEST(SaverProcess, DISABLED_SavesStepByStep) {
    const char* mark = std::getenv(SAVER_MARK);
    if (mark == nullptr) GTEST_SKIP() << "run by the two savers' tests only";
    platform::testing::SetProfileDirectory(std::getenv(SAVER_FOLDER));
    platform::testing::UseNamedTemporaryFiles(std::string(std::getenv(SAVER_NAMED)) == "1");
    const auto goOn = [] {
        char go = 0;
        return read(GO_IN, &go, 1) == 1;
    };
    platform::testing::SetSaveStepHook([&](SaveStep step) {
        const char told = static_cast<char>(step);
        if (write(STEPS_OUT, &told, 1) != 1 || !goOn()) _exit(2);
    });
    if (!goOn()) _exit(2);
    static bool saved = false;
    static std::string own;
    own = std::string("Only") + mark;
    const HWND dialog = platform::testing::CreateDialogFromResource(
        "Torvin", [](HWND, UINT message, WPARAM, LPARAM) -> BOOL {
            if (message != WM_USER + 1) return FALSE;
            const char* value = std::getenv(SAVER_MARK);
            WritePrivateProfileString("Default", "Host", value, "WENDLE.INI");
            WritePrivateProfileString("Default", own.c_str(), value, "WENDLE.INI");
            saved = WritePrivateProfileString(nullptr, nullptr, nullptr, "WENDLE.INI") == TRUE;
            return TRUE;
        });
    if (dialog == 0) _exit(2);
    SendMessage(dialog, WM_USER + 1, 0, 0);
    std::exit(saved ? 0 : 1);
}

// A saver process, stopped before its save until told to go on.
class Saver {
   public:
    Saver(char mark, const fs::path& folder, bool named) : mark_(mark) {
        int steps[2];
        int go[2];
        if (pipe2(steps, O_CLOEXEC) != 0 || pipe2(go, O_CLOEXEC) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(steps[1], STEPS_OUT);
            dup2(go[0], GO_IN);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            setenv(SAVER_MARK, std::string(1, mark).c_str(), 1);
            setenv(SAVER_FOLDER, folder.c_str(), 1);
            setenv(SAVER_NAMED, named ? "1" : "0", 1);
            char self[] = "/proc/self/exe";
            char all[] = "--gtest_also_run_disabled_tests";
            char filter[] = "--gtest_filter=SaverProcess.DISABLED_SavesStepByStep";
            char* argv[] = {self, all, filter, nullptr};
            execve(self, argv, environ);
            _exit(127);
        }
        close(steps[1]);
        close(go[0]);
        steps_ = steps[0];
        go_ = go[1];
    }
    ~Saver() {
        if (!ended_ && pid_ > 0) kill();
        close(steps_);
        close(go_);
    }
    Saver(const Saver&) = delete;
    Saver& operator=(const Saver&) = delete;

    // Lets it go on until it stops at the step, or ends (no step); false when it ended first.
    bool runTo(std::optional<SaveStep> stop) {
        while (!ended_) {
            const char go = 'g';
            if (write(go_, &go, 1) != 1) return end();
            pollfd ready{steps_, POLLIN, 0};
            if (poll(&ready, 1, MOST_STEP_MILLISECONDS) != 1) {
                ADD_FAILURE() << "saver " << mark_ << " hung after " << steps_seen_;
                kill();
                return false;
            }
            char step = 0;
            if (read(steps_, &step, 1) != 1) return end();
            steps_seen_ += step;
            if (step == static_cast<char>(SaveStep::Renamed)) renames_ += 1;
            if (stop && step == static_cast<char>(*stop)) return true;
        }
        return false;
    }

    // Ends it where it stands, as a crash would.
    void kill() {
        ::kill(pid_, SIGKILL);
        end();
        status_ = -1;
    }

    char mark() const { return mark_; }
    int status() const { return status_; }
    int renames() const { return renames_; }
    const std::string& steps() const { return steps_seen_; }

   private:
    bool end() {
        int status = 0;
        waitpid(pid_, &status, 0);
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        ended_ = true;
        return false;
    }

    char mark_;
    pid_t pid_ = -1;
    int steps_ = -1;
    int go_ = -1;
    bool ended_ = false;
    int status_ = -1;
    int renames_ = 0;
    std::string steps_seen_;
};

struct Stop {
    const char* name;
    std::optional<SaveStep> step;  // none: the end of the save
};

void PrintTo(const Stop& stop, std::ostream* out) {
    *out << stop.name;
}

const Stop stepsOfA[] = {{"Read", SaveStep::Read},
                         {"Written", SaveStep::Written},
                         {"Named", SaveStep::Named},
                         {"Renamed", SaveStep::Renamed}};
const Stop stepsOfB[] = {{"Read", SaveStep::Read},
                         {"Written", SaveStep::Written},
                         {"Named", SaveStep::Named},
                         {"End", std::nullopt}};
const bool ways[] = {false, true};

std::string WayName(bool named) {
    return named ? "Named" : "Unnamed";
}

// The file after both saved: the last one's value of the key both write, and both savers' own
// keys, in the order their saves landed; all else as it was.
std::string Expected(char first, char last) {
    return std::string("; by hand\r\n[Default]\r\nHost=") + last + "\r\nEditor=kept\r\nOnly" +
           first + "=" + first + "\r\nOnly" + last + "=" + last + "\r\n\r\n[Other]\r\nX=1\r\n";
}

// Ignores SIGPIPE for the length of a test, so that a saver that died shows as its end.
class TwoSaversFolder : public ProfileFolder {
   protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProfileFolder::SetUp());
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &before_);
        WriteFile(directory_ / "WENDLE.INI", BEFORE);
    }
    void TearDown() override {
        sigaction(SIGPIPE, &before_, nullptr);
        ProfileFolder::TearDown();
    }

    void ExpectOnlyTheFile() {
        for (const auto& entry : fs::directory_iterator(directory_))
            EXPECT_EQ(entry.path().filename(), "WENDLE.INI") << "left beside the file";
    }

   private:
    struct sigaction before_ {};
};

class TwoSavers : public TwoSaversFolder,
                  public ::testing::WithParamInterface<std::tuple<Stop, Stop, bool>> {};

// A goes to its step and stops; B goes to its step (or saves whole) and stops; A ends; B ends.
TEST_P(TwoSavers, EachLandsWholeAndIsToldTheTruth) {
    const auto& [stopOfA, stopOfB, named] = GetParam();
    Saver a('a', directory_, named);
    Saver b('b', directory_, named);
    EXPECT_TRUE(a.runTo(stopOfA.step)) << "A never took the step: " << a.steps();
    const bool bStopped = b.runTo(stopOfB.step);
    EXPECT_EQ(bStopped, stopOfB.step.has_value()) << b.steps();
    // Which of the two landed first, as the steps show; each stands still while the other runs.
    const char first = a.renames() > 0 || b.renames() == 0 ? 'a' : 'b';
    a.runTo(std::nullopt);
    b.runTo(std::nullopt);

    for (const Saver* saver : {&a, &b}) {
        EXPECT_EQ(saver->status(), 0) << "saver " << saver->mark() << " was told it failed";
        EXPECT_EQ(saver->renames(), 1)
            << "saver " << saver->mark() << " renamed its own file into place " << saver->renames()
            << " times; its steps: " << saver->steps();
    }
    EXPECT_EQ(ReadFile(directory_ / "WENDLE.INI"), Expected(first, first == 'a' ? 'b' : 'a'))
        << "A's steps " << a.steps() << ", B's " << b.steps();
    ExpectOnlyTheFile();
}

INSTANTIATE_TEST_SUITE_P(Interleavings, TwoSavers,
                         ::testing::Combine(::testing::ValuesIn(stepsOfA),
                                            ::testing::ValuesIn(stepsOfB),
                                            ::testing::ValuesIn(ways)),
                         [](const auto& info) {
                             return std::string("AAt") + std::get<0>(info.param).name + "BAt" +
                                    std::get<1>(info.param).name + WayName(std::get<2>(info.param));
                         });

class KilledSaver : public TwoSaversFolder,
                    public ::testing::WithParamInterface<std::tuple<Stop, bool>> {};

// A crashes at its step; B then saves whole, and takes away what A left.
TEST_P(KilledSaver, LeavesNothingInTheWayOfTheNextSave) {
    const auto& [stopOfA, named] = GetParam();
    {
        Saver a('a', directory_, named);
        ASSERT_TRUE(a.runTo(stopOfA.step)) << a.steps();
        a.kill();
    }
    const bool aLanded = stopOfA.step == SaveStep::Renamed;
    Saver b('b', directory_, named);
    b.runTo(std::nullopt);
    EXPECT_EQ(b.status(), 0);
    EXPECT_EQ(b.renames(), 1);
    const std::string onlyB =
        "; by hand\r\n[Default]\r\nHost=b\r\nEditor=kept\r\nOnlyb=b\r\n\r\n"
        "[Other]\r\nX=1\r\n";
    EXPECT_EQ(ReadFile(directory_ / "WENDLE.INI"), aLanded ? Expected('a', 'b') : onlyB);
    ExpectOnlyTheFile();
}

INSTANTIATE_TEST_SUITE_P(Steps, KilledSaver,
                         ::testing::Combine(::testing::ValuesIn(stepsOfA),
                                            ::testing::ValuesIn(ways)),
                         [](const auto& info) {
                             return std::string("At") + std::get<0>(info.param).name +
                                    WayName(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace profiletest
