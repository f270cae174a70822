// The real program over a settings file it cannot use: a pipe in its place does not hang the
// start, and a folder it cannot write to loses the settings aloud. Either way it still ends
// when asked, with 1 (the settings were not saved), the old file whole and stderr telling why.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "program_run.h"
#include "support/files.h"
#include "support/private_mounts.h"

namespace desktoptest {
namespace {

namespace fs = std::filesystem;

constexpr int END_MILLISECONDS = 5000;
constexpr const char* OLD_SETTINGS = "[Default]\nHost=kept.example\nService=Time\n";

struct UnusableCase {
    const char* name;
    // Makes the folder's settings unusable; answers what stderr is to tell, or nothing when
    // it cannot be done here.
    std::function<std::string(const fs::path& folder)> make;
    const char* kept;  // the file that must still hold the old settings, if any
};

void PrintTo(const UnusableCase& row, std::ostream* out) {
    *out << row.name;
}

class UnusableSettings : public ::testing::TestWithParam<UnusableCase> {};

TEST_P(UnusableSettings, StartEndWhenAskedAndAnswerOne) {
    ProgramRun program;
    const fs::path folder = program.folder();
    // However the test ends, the folder is left writable and unmounted, so that it can be
    // removed with the program's run.
    struct LeftWritable {
        const fs::path& at;
        ~LeftWritable() { testsupport::UndoReadOnly(at); }
    } leftWritable{folder};
    program.writeSettings(OLD_SETTINGS);
    const std::string told = GetParam().make(folder);
    if (told.empty()) GTEST_SKIP() << "cannot be made here";
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.waitUntilListening());
    program.signal(SIGTERM);
    const bool ended = program.waitForEnd(END_MILLISECONDS);
    ASSERT_TRUE(ended) << "still running";
    EXPECT_TRUE(program.endedNormally());
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_NE(program.errors().toStdString().find(told), std::string::npos) << told;
    if (GetParam().kept != nullptr) {
        EXPECT_EQ(testsupport::ReadFile(folder / GetParam().kept), OLD_SETTINGS);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, UnusableSettings,
    ::testing::Values(
        UnusableCase{"PipeInPlaceOfTheFile",
                     [](const fs::path& folder) {
                         fs::rename(folder / "WENDLE.INI", folder / "old.ini");
                         const fs::path pipe = folder / "WENDLE.INI";
                         if (mkfifo(pipe.c_str(), 0600) != 0) return std::string();
                         return "Wendle16: cannot read " + pipe.string() +
                                ": a named pipe, not a regular file\nWendle16: cannot save " +
                                pipe.string() + ": a named pipe, not a regular file\n";
                     },
                     "old.ini"},
        UnusableCase{"ReadOnlyFolder",
                     [](const fs::path& folder) {
                         const int error = testsupport::MakeReadOnly(folder);
                         if (error == 0) return std::string();
                         return "Wendle16: cannot save " + (folder / "WENDLE.INI").string() + ": " +
                                std::strerror(error) + "\n";
                     },
                     "WENDLE.INI"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace desktoptest
