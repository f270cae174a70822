// The current test run again in a child process with QT_SCALE_FACTOR set; its output goes to
// this test's output.
#include "support/scaled_run.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Lets a test body run under a chosen Qt scale by starting the same binary again, filtered to that
// one test. The child finds its factor already set and gets true, so it runs the body; the parent
// waits, reports a failed child as its own failure, and gets false.
extern char** environ;

namespace testsupport {

bool RunsAtScale(const char* factor) {
    const char* current = std::getenv("QT_SCALE_FACTOR");
    // Compared as text, with unset counting as "1": factor "1.0" would start a child even at the
    // default scale.
    if (std::strcmp(current != nullptr ? current : "1", factor) == 0) return true;

    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter =
        std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "QT_SCALE_FACTOR=", 16) != 0) environment.emplace_back(*entry);
    }
    environment.push_back(std::string("QT_SCALE_FACTOR=") + factor);
    // These pointers reach into the strings of environment, which must not change until the spawn.
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::string filterArgument = filter;
    char* argv[] = {program.data(), filterArgument.data(), nullptr};

    pid_t child = 0;
    // posix_spawn returns the error number itself, so errno is not consulted.
    const int failed = posix_spawn(&child, argv[0], nullptr, nullptr, argv, envp.data());
    if (failed != 0) {
        ADD_FAILURE() << "could not run the test again at scale " << factor << ": "
                      << std::strerror(failed);
        return false;
    }
    // If waitpid fails outright, -1 remains, which does not count as a normal exit.
    int status = -1;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the run at scale " << factor << " failed (its output is above)";
    return false;
}

}  // namespace testsupport
