// How a save replaces the file: whatever a crash or someone else left beside it never blocks
// it, and what a save that can no longer be running left there goes; the file replaced keeps
// its owner and mode, and a new one gets the mode any
// new file gets (0666 less the umask). Each case runs with the unnamed new file of file systems
// that have one, and with the named one of those that have not.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/profile/detail/temporary_names.h"
#include "platform/profile/profile.h"
#include "profile_folder.h"

namespace profiletest {
namespace {

using testsupport::CountEntries;
using testsupport::ReadFile;
using testsupport::WriteFile;

// Pairs each case of three suites with both rows of newFileWays, so that a save is tried with an
// unnamed and with a named new file. The suites share the EachWay fixture: a test sets the switch
// for named files before it saves, and TearDown sets it back. One suite plants something at
// WENDLE.INI.tmp and saves twice, one creates the file under several umasks, and one replaces a
// file of a given owner and mode. Cases that need another user's files skip themselves when the
// run cannot make them.
struct NewFileWay {
    const char* name;
    bool named;  // the new file has a name from the start
};

const NewFileWay newFileWays[] = {{"Unnamed", false}, {"Named", true}};

// Appended to the name of the case, as in PipeNamed and PipeUnnamed, which keeps the test names of
// a suite distinct.
std::string WayName(const NewFileWay& way) {
    return way.name;
}

void PrintTo(const NewFileWay& way, std::ostream* out) {
    *out << way.name;
}

struct LeftoverCase {
    const char* name;
    std::function<std::string()> entry;             // its name beside WENDLE.INI
    std::function<bool(const fs::path& at)> plant;  // false: cannot be made here
    std::chrono::seconds age;                       // how old it is when the saves look at it
    bool cleared;  // the save removes it as a leftover that no running save can be using
};

void PrintTo(const LeftoverCase& row, std::ostream* out) {
    *out << row.name;
}

// A case that runs each way of making the new file.
template <typename Case>
class EachWay : public ProfileFolder,
                public ::testing::WithParamInterface<std::tuple<Case, NewFileWay>> {
    void TearDown() override {
        platform::testing::UseNamedTemporaryFiles(false);
        platform::testing::ShiftLeftoverClock(std::chrono::seconds(0));
        ProfileFolder::TearDown();
    }
};

using Leftover = EachWay<LeftoverCase>;

TEST_P(Leftover, BesideTheFileNeverBlocksASave) {
    const auto& [row, way] = GetParam();
    platform::testing::UseNamedTemporaryFiles(way.named);
    const fs::path path = directory_ / "WENDLE.INI";
    const fs::path leftover = directory_ / row.entry();
    WriteFile(path, "[Default]\nHost=old\n");
    WriteFile(directory_ / "elsewhere.ini", "elsewhere\n");
    if (!row.plant(leftover)) GTEST_SKIP() << "cannot make one here";
    const std::string before = Describe(leftover);
    platform::testing::SetProfileDirectory(directory_);
    platform::testing::ShiftLeftoverClock(row.age);

    for (const char* host : {"first", "second"}) {
        EXPECT_EQ(WritePrivateProfileString("Default", "Host", host, "WENDLE.INI"), TRUE) << host;
        EXPECT_EQ(ReadFile(path), std::string("[Default]\nHost=") + host + "\n");
        EXPECT_EQ(Describe(leftover), row.cleared ? "missing" : before);
        EXPECT_EQ(CountEntries(directory_), row.cleared ? 2u : 3u) << "a temporary file stayed";
    }
    EXPECT_EQ(ReadFile(directory_ / "elsewhere.ini"), "elsewhere\n");
}

bool MakeFile(const fs::path& at) {
    WriteFile(at, "[Default]\nHost=half");
    return true;
}

bool MakeLink(const fs::path& at) {
    fs::create_symlink("elsewhere.ini", at);
    return true;
}

// The file inside matters because a folder that is not empty cannot be removed by a plain rmdir or
// remove.
bool MakeFolderWithAFile(const fs::path& at) {
    fs::create_directory(at);
    WriteFile(at / "inside", "kept\n");
    return true;
}

// False makes the test skip, and the file already written goes with the folder in TearDown.
// CanGiveFilesAway removes its own probe file again, so the count of entries is not disturbed.
bool GiveAFileToAnother(const fs::path& at) {
    WriteFile(at, "another's\n");
    return CanGiveFilesAway(at.parent_path()) && chown(at.c_str(), OTHER, OTHER) == 0;
}

// The names that a save of a process gives its new file: one of this system's whose process
// is gone or runs (this one), and one of another system's (another machine sharing the
// folder, a container), whose process cannot be looked up from here.
std::string EarlierVersions() {
    return "WENDLE.INI.tmp";
}

std::string GoneSavers() {
    return platform::profile::TemporaryName("WENDLE.INI", platform::profile::SystemTag(), GonePid(),
                                            0x1234abcd);
}

std::string RunningSavers() {
    return platform::profile::TemporaryName("WENDLE.INI", platform::profile::SystemTag(), getpid(),
                                            0x1234abcd);
}

std::string AnotherSystemsSavers() {
    const std::string other =
        platform::profile::SystemTag() == "0badc0de" ? "0badcafe" : "0badc0de";
    return platform::profile::TemporaryName("WENDLE.INI", other, GonePid(), 0x1234abcd);
}

constexpr std::chrono::seconds JUST_MADE{0};
constexpr std::chrono::seconds TWO_MINUTES{120};

INSTANTIATE_TEST_SUITE_P(
    Leftovers, Leftover,
    ::testing::Combine(
        ::testing::Values(
            LeftoverCase{"GoneSaversFile", GoneSavers, MakeFile, JUST_MADE, true},
            LeftoverCase{"GoneSaversLink", GoneSavers, MakeLink, JUST_MADE, true},
            LeftoverCase{"RunningSaversFile", RunningSavers, MakeFile, JUST_MADE, false},
            LeftoverCase{"RunningSaversFileUnchangedForMinutes", RunningSavers, MakeFile,
                         TWO_MINUTES, true},
            LeftoverCase{"AnotherSystemsSaversFile", AnotherSystemsSavers, MakeFile, JUST_MADE,
                         false},
            LeftoverCase{"AnotherSystemsSaversFileUnchangedForMinutes", AnotherSystemsSavers,
                         MakeFile, TWO_MINUTES, true},
            // An earlier version's save may be using its fixed name until a minute has passed.
            LeftoverCase{"EarlierVersionsFile", EarlierVersions, MakeFile, JUST_MADE, false},
            LeftoverCase{"EarlierVersionsStaleFile", EarlierVersions, MakeFile, TWO_MINUTES, true},
            LeftoverCase{"EarlierVersionsStaleLink", EarlierVersions, MakeLink, TWO_MINUTES, true},
            LeftoverCase{"NameOfAnotherProgramsFile",
                         [] { return std::string("WENDLE.INI.tmp-notes-1-of-2"); }, MakeFile,
                         TWO_MINUTES, false},
            LeftoverCase{"EmptyFolder", EarlierVersions,
                         [](const fs::path& at) { return fs::create_directory(at); }, TWO_MINUTES,
                         false},
            LeftoverCase{"FolderWithAFile", EarlierVersions, MakeFolderWithAFile, TWO_MINUTES,
                         false},
            LeftoverCase{"GoneSaversFolder", GoneSavers, MakeFolderWithAFile, TWO_MINUTES, false},
            LeftoverCase{"Pipe", EarlierVersions,
                         [](const fs::path& at) { return mkfifo(at.c_str(), 0600) == 0; },
                         TWO_MINUTES, false},
            LeftoverCase{"AnotherUsersFile", EarlierVersions, GiveAFileToAnother, TWO_MINUTES,
                         false},
            LeftoverCase{"AnotherUsersFileOfAGoneSaver", GoneSavers, GiveAFileToAnother,
                         TWO_MINUTES, false}),
        ::testing::ValuesIn(newFileWays)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + WayName(std::get<1>(info.param));
    });

// Restores the process's umask when the test ends.
class Umask {
   public:
    // umask sets the new mask and returns the old one in the same call, so there is no separate
    // read of it.
    explicit Umask(mode_t mask) : before_(umask(mask)) {}
    ~Umask() { umask(before_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

   private:
    mode_t before_;
};

// Drops the file type bits that stat puts in the same field: 0100644 becomes 0644.
mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

using NewFile = EachWay<mode_t>;

// The folder holds no WENDLE.INI at the start, so this save creates one and has no earlier mode to
// keep.
TEST_P(NewFile, GetsTheModeOfAnyNewFile) {
    const auto& [mask, way] = GetParam();
    platform::testing::UseNamedTemporaryFiles(way.named);
    platform::testing::SetProfileDirectory(directory_);
    {
        const Umask umask(mask);
        EXPECT_EQ(WritePrivateProfileString("Default", "Host", "new", "WENDLE.INI"), TRUE);
    }
    // For the mask 027 this expects 0640, and for 0 the full 0666. A temporary file made 0600 and
    // merely renamed would pass only under 077.
    EXPECT_EQ(ModeOf(directory_ / "WENDLE.INI"), 0666 & ~mask);
}

INSTANTIATE_TEST_SUITE_P(Umasks, NewFile,
                         ::testing::Combine(::testing::Values(mode_t{022}, mode_t{027}, mode_t{077},
                                                              mode_t{0}),
                                            ::testing::ValuesIn(newFileWays)),
                         [](const auto& info) {
                             char mask[8];
                             // Three octal digits at least, so the mask 0 gives Umask000 and 022
                             // gives Umask022.
                             std::snprintf(mask, sizeof mask, "%03o", std::get<0>(info.param));
                             return "Umask" + std::string(mask) + WayName(std::get<1>(info.param));
                         });

struct KeptCase {
    const char* name;
    mode_t mode;
    uid_t owner;  // someone else than the one saving needs a run as root
    gid_t group;
};

void PrintTo(const KeptCase& row, std::ostream* out) {
    *out << row.name;
}

using ReplacedFile = EachWay<KeptCase>;

TEST_P(ReplacedFile, KeepsItsOwnerAndMode) {
    const auto& [row, way] = GetParam();
    platform::testing::UseNamedTemporaryFiles(way.named);
    const fs::path path = directory_ / "WENDLE.INI";
    WriteFile(path, "[Default]\nHost=old\n");
    // Rows with the runner's own user and group work without root; the others need the file given
    // away first.
    if (row.owner != geteuid() || row.group != getegid()) {
        if (!CanGiveFilesAway(directory_)) GTEST_SKIP() << "needs a run as root";
        ASSERT_EQ(chown(path.c_str(), row.owner, row.group), 0);
    }
    ASSERT_EQ(chmod(path.c_str(), row.mode), 0);
    platform::testing::SetProfileDirectory(directory_);
    // Under this mask a new file would get 0600, so the rows with 0664, 0640 and 0644 pass only if
    // the save carries the old mode over. It is set after the old file has been prepared.
    const Umask umask(077);
    EXPECT_EQ(WritePrivateProfileString("Default", "Host", "new", "WENDLE.INI"), TRUE);
    EXPECT_EQ(ReadFile(path), "[Default]\nHost=new\n");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, row.mode);
    EXPECT_EQ(info.st_uid, row.owner);
    EXPECT_EQ(info.st_gid, row.group);
}

// The last row has a user and a group with different numbers, 1234 and 4321, so a save that used
// one for both would be caught.
INSTANTIATE_TEST_SUITE_P(
    Owners, ReplacedFile,
    ::testing::Combine(::testing::Values(KeptCase{"OwnPrivate", 0600, geteuid(), getegid()},
                                         KeptCase{"OwnShared", 0664, geteuid(), getegid()},
                                         KeptCase{"AUsersFileSavedByRoot", 0640, USER, USER},
                                         KeptCase{"AUsersFileOfAnotherGroup", 0644, USER, OTHER}),
                       ::testing::ValuesIn(newFileWays)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + WayName(std::get<1>(info.param));
    });

}  // namespace
}  // namespace profiletest
