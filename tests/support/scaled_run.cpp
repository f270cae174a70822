// The current test run again in a child process with QT_SCALE_FACTOR set (and an offscreen
// screen of a size of its own); its output goes to this test's output.
#include "support/scaled_run.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Lets a test body run under a chosen Qt scale by starting the same binary again, filtered to that
// one test. The child finds its factor already set and gets true, so it runs the body; the parent
// waits, reports a failed child as its own failure, and gets false.
extern char** environ;

namespace testsupport {

namespace {

// Runs the current test again in a child process with these variables set (and the others
// of this one); its failures are this test's.
void RunAgainWith(const std::vector<std::pair<std::string, std::string>>& variables,
                  const std::string& what) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter =
        std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view named(*entry);
        const bool replaced = std::any_of(variables.begin(), variables.end(), [&](const auto& v) {
            return named.substr(0, v.first.size() + 1) == v.first + "=";
        });
        if (!replaced) environment.emplace_back(*entry);
    }
    for (const auto& [name, value] : variables) environment.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::string filterArgument = filter;
    char* argv[] = {program.data(), filterArgument.data(), nullptr};

    pid_t child = 0;
    const int failed = posix_spawn(&child, argv[0], nullptr, nullptr, argv, envp.data());
    if (failed != 0) {
        ADD_FAILURE() << "could not run the test again " << what << ": " << std::strerror(failed);
        return;
    }
    int status = -1;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the run " << what << " failed (its output is above)";
}

bool Runs(const char* name, const std::string& value, const char* absent) {
    const char* current = std::getenv(name);
    return (current != nullptr ? std::string(current) : std::string(absent)) == value;
}

}  // namespace

bool RunsAtScale(const char* factor) {
    if (Runs("QT_SCALE_FACTOR", factor, "1")) return true;
    RunAgainWith({{"QT_SCALE_FACTOR", factor}}, std::string("at scale ") + factor);
    return false;
}

bool RunsOnScreen(const char* factor, int width, int height) {
    const std::string screen = std::to_string(width) + "x" + std::to_string(height);
    const std::string wanted = screen + " at " + factor;
    if (Runs("QT_SCALE_FACTOR", factor, "1") && Runs("WENDLE_TEST_SCREEN", wanted, "")) return true;
    // The offscreen platform reads its screens from a file named in the platform's name.
    char folder[] = "/tmp/wendle-screen.XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        ADD_FAILURE() << "no folder for the screen's file: " << std::strerror(errno);
        return false;
    }
    const std::string config = std::string(folder) + "/screen.json";
    {
        std::ofstream file(config);
        file << R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": )" << width
             << R"(, "height": )" << height
             << R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    }
    RunAgainWith({{"QT_SCALE_FACTOR", factor},
                  {"QT_QPA_PLATFORM", "offscreen:configfile=" + config},
                  {"WENDLE_TEST_SCREEN", wanted}},
                 "on a " + screen + " screen at scale " + factor);
    std::remove(config.c_str());
    rmdir(folder);
    return false;
}

}  // namespace testsupport
