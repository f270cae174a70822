// The profile calls on real files: where a bare name lives, what a first write makes, and
// that a write which cannot finish leaves the old file as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/profile/detail/temporary_names.h"
#include "platform/profile/profile.h"
#include "platform/profile/seams.h"
#include "profile_folder.h"
#include "support/files.h"
#include "support/private_mounts.h"

namespace {

namespace fs = std::filesystem;
using testsupport::CountEntries;
using testsupport::MakeReadOnly;
using testsupport::ReadFile;
using testsupport::WriteFile;

// Each test has a folder of its own for its files.
class ProfileFile : public profiletest::ProfileFolder {};

// The test never makes config/ itself, so the write has to create the folder as well as the file.
TEST_F(ProfileFile, FirstWriteCreatesTheFileInXdgConfigHome) {
    const fs::path config = directory_ / "config";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // No message is being handled here, so the write is saved before the call returns: its result
    // tells how the save went, and the file can be read on the next line.
    EXPECT_EQ(WritePrivateProfileString("Default", "Host", "time.example.org", "WENDLE.INI"), TRUE);
    EXPECT_EQ(ReadFile(config / "WENDLE.INI"), "[Default]\nHost=time.example.org\n");

    // Section and key are asked for in another letter case than they were written in, so this
    // passes only if names match regardless of case. The result 16 is the length of
    // "time.example.org" without its closing null.
    char buffer[40];
    EXPECT_EQ(
        GetPrivateProfileString("DEFAULT", "host", "none", buffer, sizeof buffer, "WENDLE.INI"),
        16);
    EXPECT_STREQ(buffer, "time.example.org");
    // No temporary file is left beside it.
    EXPECT_EQ(CountEntries(config), 1u);
}

TEST_F(ProfileFile, RelativeXdgConfigHomeFallsBackToHomeConfig) {
    // The XDG base directory rules have relative paths ignored, since they would depend on the
    // folder the program was started from. HOME points into the test's folder, so the fallback is
    // found there and the real settings of whoever runs the test stay untouched.
    setenv("XDG_CONFIG_HOME", "relative/dir", 1);
    setenv("HOME", directory_.c_str(), 1);
    EXPECT_EQ(WritePrivateProfileString("Default", "TZ", "PST8PDT", "WENDLE.INI"), TRUE);
    EXPECT_EQ(ReadFile(directory_ / ".config" / "WENDLE.INI"), "[Default]\nTZ=PST8PDT\n");
}

// A name with a slash skips the search for a settings folder, so this test sets neither a profile
// directory nor an environment variable.
TEST_F(ProfileFile, NameWithSlashIsUsedAsGiven) {
    const fs::path path = directory_ / "elsewhere.ini";
    EXPECT_EQ(WritePrivateProfileString("Default", "User", "guest", path.c_str()), TRUE);
    EXPECT_EQ(ReadFile(path), "[Default]\nUser=guest\n");
}

TEST_F(ProfileFile, MissingFileSectionOrKeyGivesTheDefault) {
    platform::testing::SetProfileDirectory(directory_);
    // Eight bytes hold the longest default used here, "PST8PST", exactly: seven characters and the
    // null. The 7 expected below is therefore a full copy, not a cut one.
    char buffer[8];
    // At this point there is no file at all; a read must treat that like a missing key and not as
    // an error.
    EXPECT_EQ(
        GetPrivateProfileString("Default", "Interval", "60", buffer, sizeof buffer, "WENDLE.INI"),
        2);
    EXPECT_STREQ(buffer, "60");
    EXPECT_EQ(GetPrivateProfileInt("Default", "AutoStart", 0, "WENDLE.INI"), 0);

    // Now that the file exists, the two lookups below miss one level further down each time: first
    // the section is absent, then the section is there but lacks the key.
    WriteFile(directory_ / "WENDLE.INI", "[Default]\nHost=a\n");
    EXPECT_EQ(GetPrivateProfileString("Other", "Host", "b", buffer, sizeof buffer, "WENDLE.INI"),
              1);
    EXPECT_STREQ(buffer, "b");
    EXPECT_EQ(
        GetPrivateProfileString("Default", "TZ", "PST8PST", buffer, sizeof buffer, "WENDLE.INI"),
        7);
    EXPECT_STREQ(buffer, "PST8PST");
}

TEST_F(ProfileFile, LongValueIsCutToTheBuffer) {
    platform::testing::SetProfileDirectory(directory_);
    WriteFile(directory_ / "WENDLE.INI", "[Default]\nHost=0123456789abcdef\n");
    // Both members are made of char, so no padding lies between them and guard is the byte right
    // after the buffer. Writing the closing null one place too far would change it.
    struct {
        char buffer[8];
        char guard;
    } text;
    text.guard = '#';
    // The value has 16 characters and the buffer 8 bytes, so 7 characters and the null fit. The
    // result counts what was copied, not the length of the value in the file.
    EXPECT_EQ(GetPrivateProfileString("Default", "Host", "", text.buffer, sizeof text.buffer,
                                      "WENDLE.INI"),
              7);
    EXPECT_STREQ(text.buffer, "0123456");
    EXPECT_EQ(text.guard, '#');
}

TEST_F(ProfileFile, IntegersReadLeadingDigits) {
    platform::testing::SetProfileDirectory(directory_);
    WriteFile(directory_ / "WENDLE.INI",
              "[Default]\nAUTOSTART=1\nGoMin=15 minutes\nAlarm=soon\nEmpty=\n");
    struct Case {
        const char* key;
        UINT expected;
    };
    // The default is 7 and not 0, so that a value without leading digits can be told from one read
    // as zero: "soon" and the empty value both give 7, as a missing key does, while "15 minutes"
    // stops at the blank and gives 15.
    for (const Case& row : {Case{"AutoStart", 1}, Case{"GoMin", 15}, Case{"Alarm", 7},
                            Case{"Empty", 7}, Case{"Missing", 7}})
        EXPECT_EQ(GetPrivateProfileInt("Default", row.key, 7, "WENDLE.INI"), row.expected)
            << row.key;
}

TEST_F(ProfileFile, NullValueDeletesKeyAndNullKeyDeletesSection) {
    platform::testing::SetProfileDirectory(directory_);
    WriteFile(directory_ / "WENDLE.INI", "[Default]\nHost=a\nTZ=b\n\n[Other]\nX=1\n");
    // Only the key's own line goes. The blank line that parts the two sections stays, as does
    // everything after it.
    EXPECT_EQ(WritePrivateProfileString("Default", "tz", nullptr, "WENDLE.INI"), TRUE);
    EXPECT_EQ(ReadFile(directory_ / "WENDLE.INI"), "[Default]\nHost=a\n\n[Other]\nX=1\n");
    // Deleting a section takes its header and its keys. The blank line before the header counts as
    // part of what precedes it, which is why the text ends in two line breaks afterwards.
    EXPECT_EQ(WritePrivateProfileString("other", nullptr, nullptr, "WENDLE.INI"), TRUE);
    EXPECT_EQ(ReadFile(directory_ / "WENDLE.INI"), "[Default]\nHost=a\n\n");
}

TEST_F(ProfileFile, FailedReplaceKeepsTheOldFileAndAnswersFalse) {
    // The target is a directory: the temporary file is written, but cannot be renamed over.
    platform::testing::SetProfileDirectory(directory_);
    fs::create_directory(directory_ / "BLOCKED.INI");
    EXPECT_EQ(WritePrivateProfileString("Default", "Host", "x", "BLOCKED.INI"), FALSE);
    EXPECT_TRUE(fs::is_directory(directory_ / "BLOCKED.INI"));
    // The one entry is the blocking directory itself, so a failed save must have cleared away
    // whatever it made.
    EXPECT_EQ(CountEntries(directory_), 1u);

    // The directory for the temporary file is gone: nothing can be written at all.
    const fs::path missing = directory_ / "gone" / "WENDLE.INI";
    // Unlike the settings folder in the XDG tests, the parent of a name given with a slash is not
    // created: the write fails instead.
    EXPECT_EQ(WritePrivateProfileString("Default", "Host", "x", missing.c_str()), FALSE);
    EXPECT_FALSE(fs::exists(directory_ / "gone"));
}

TEST_F(ProfileFile, StaleTemporaryFileIsRemovedByTheNextSave) {
    // What a save killed between naming its new file and the rename leaves behind.
    platform::testing::SetProfileDirectory(directory_);
    WriteFile(directory_ / "WENDLE.INI", "[Default]\nHost=old\n");
    // The name has to come from the profile code's own TemporaryName, with this system's tag, or
    // the next save could not know the file as a leftover of its kind.
    const std::string stale = platform::profile::TemporaryName(
        "WENDLE.INI", platform::profile::SystemTag(), profiletest::GonePid(), 0);
    // The text breaks off without a line end, like a half-written file. None of it may reach the
    // result, which must be built from WENDLE.INI alone.
    WriteFile(directory_ / stale, "[Default]\nHost=half");
    EXPECT_EQ(WritePrivateProfileString("Default", "Host", "new", "WENDLE.INI"), TRUE);
    EXPECT_EQ(ReadFile(directory_ / "WENDLE.INI"), "[Default]\nHost=new\n");
    EXPECT_EQ(CountEntries(directory_), 1u);
}

TEST_F(ProfileFile, ManySavesLeaveNoTemporaryFile) {
    platform::testing::SetProfileDirectory(directory_);
    // Outside a message each call is a save of its own, so this makes twenty replaces, not one
    // joined one.
    for (int i = 0; i < 20; ++i)
        WritePrivateProfileString("Default", "Host", std::to_string(i).c_str(), "WENDLE.INI");
    EXPECT_EQ(CountEntries(directory_), 1u);
}

struct LinkCase {
    const char* name;
    // A leading slash marks a link that is to be absolute; the test puts its own directory in
    // front, which is not known when this table is written.
    const char* link;    // what the link WENDLE.INI in config/ holds
    const char* target;  // the file it ends at, from the test's directory
    // False leaves the link dangling: the save must then create the file at the link's end.
    bool targetExists;
};

void PrintTo(const LinkCase& row, std::ostream* out) {
    *out << row.name;
}

class SaveThroughALink : public ProfileFile, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(SaveThroughALink, ReplacesTheLinkedFileAndKeepsTheLink) {
    // Dotfiles kept in a repository: the settings file is a link into it.
    const LinkCase& row = GetParam();
    const fs::path config = directory_ / "config";
    fs::create_directories(config);
    // Made in every case, so that in LinkToNoFileYet only the file is missing and not its folder.
    fs::create_directories(directory_ / "dotfiles");
    const fs::path target = directory_ / row.target;
    if (row.targetExists) WriteFile(target, "; mine\n[Default]\nHost=old\n");
    // The + 1 skips the leading slash, because joining a path with an absolute one drops the left
    // side: "/dotfiles/wendle.ini" has to become "dotfiles/wendle.ini" before it is appended to
    // directory_.
    const std::string link =
        std::string(row.link).starts_with("/") ? (directory_ / (row.link + 1)).string() : row.link;
    fs::create_symlink(link, config / "WENDLE.INI");
    // Only LinkToALink goes through this link, from config/WENDLE.INI to second to wendle.ini, but
    // it is made for each row so that the count of two entries at the end holds for all of them.
    fs::create_symlink("wendle.ini", directory_ / "dotfiles" / "second");
    platform::testing::SetProfileDirectory(config);

    EXPECT_EQ(WritePrivateProfileString("Default", "Host", "new", "WENDLE.INI"), TRUE);
    EXPECT_TRUE(fs::is_symlink(config / "WENDLE.INI"));
    // The link's text must be the same as before, not merely lead to the same file; a relative
    // link stays relative.
    EXPECT_EQ(fs::read_symlink(config / "WENDLE.INI"), link);
    EXPECT_EQ(ReadFile(target),
              row.targetExists ? "; mine\n[Default]\nHost=new\n" : "[Default]\nHost=new\n");
    EXPECT_EQ(CountEntries(config), 1u);
    EXPECT_EQ(CountEntries(directory_ / "dotfiles"), 2u) << "the file and the second link";
}

INSTANTIATE_TEST_SUITE_P(
    ProfileFile, SaveThroughALink,
    ::testing::Values(
        LinkCase{"RelativeLink", "../dotfiles/wendle.ini", "dotfiles/wendle.ini", true},
        LinkCase{"AbsoluteLink", "/dotfiles/wendle.ini", "dotfiles/wendle.ini", true},
        LinkCase{"LinkToALink", "../dotfiles/second", "dotfiles/wendle.ini", true},
        LinkCase{"LinkToNoFileYet", "../dotfiles/wendle.ini", "dotfiles/wendle.ini", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileFile, SaveIntoAReadOnlyFolderFailsAloudAndKeepsTheFile) {
    const fs::path path = directory_ / "WENDLE.INI";
    WriteFile(path, "[Default]\nHost=kept\n");
    // The value is the errno that a write into the folder will meet, needed for the exact message
    // below; 0 means that the folder could not be made read-only. The file is written first, while
    // that still works.
    const int reason = MakeReadOnly(directory_);
    if (reason == 0) GTEST_SKIP() << "no way to make a folder read-only here";
    platform::testing::SetProfileDirectory(directory_);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(WritePrivateProfileString("Default", "Host", "x", "WENDLE.INI"), FALSE);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Wendle16: cannot save " + path.string() + ": " + std::strerror(reason) + "\n");
    EXPECT_EQ(ReadFile(path), "[Default]\nHost=kept\n");
    EXPECT_EQ(CountEntries(directory_), 1u);
    // The checks above are EXPECTs, which carry on after a failure, so this line is reached even
    // when one of them fails.
    testsupport::UndoReadOnly(directory_);
}

TEST_F(ProfileFile, WriteReplacesTheFileAsAWholeKeepingItsPermissions) {
    // A second name for the old file still shows the old text afterwards: the new text went
    // into a new file that was renamed over the old name, never into the old file itself.
    platform::testing::SetProfileDirectory(directory_);
    const fs::path path = directory_ / "WENDLE.INI";
    WriteFile(path, "[Default]\nHost=old\n");
    // This is mode 0640, set outright so that it does not depend on the umask. The save puts a new
    // file in place of the old, so the mode survives only if it is carried over.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Both names share one inode, so text written into the old file itself would show up under
    // before.ini too.
    fs::create_hard_link(path, directory_ / "before.ini");
    EXPECT_EQ(WritePrivateProfileString("Default", "Host", "new", "WENDLE.INI"), TRUE);
    EXPECT_EQ(ReadFile(path), "[Default]\nHost=new\n");
    EXPECT_EQ(ReadFile(directory_ / "before.ini"), "[Default]\nHost=old\n");
    EXPECT_EQ(fs::status(path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(ProfileFile, ReadingNeverCreatesTheConfigurationDirectory) {
    const fs::path config = directory_ / "config";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    char buffer[8];
    // The result does not matter here, only that looking for the file leaves nothing behind on
    // disk.
    GetPrivateProfileString("Default", "Host", "", buffer, sizeof buffer, "WENDLE.INI");
    EXPECT_EQ(GetPrivateProfileInt("Default", "AutoStart", 3, "WENDLE.INI"), 3);
    EXPECT_FALSE(fs::exists(config));
}

TEST_F(ProfileFile, UnreadableOldFileIsNeverReplaced) {
    // A file that exists but cannot be read as a file must not be overwritten by a write
    // that could not see what it held.
    platform::testing::SetProfileDirectory(directory_);
    const fs::path path = directory_ / "WENDLE.INI";
    WriteFile(path, "[Default]\nHost=kept\n");
    const fs::path link = directory_ / "LOOP.INI";
    // A link to itself can never be resolved, so opening it fails with an error other than "no
    // such file". That difference matters: a missing file may be created, this one may not be
    // replaced.
    fs::create_symlink(link, link);
    EXPECT_EQ(WritePrivateProfileString("Default", "Host", "x", "LOOP.INI"), FALSE);
    // is_symlink looks at the link without following it, so a regular file renamed over the link
    // would be noticed.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFile(path), "[Default]\nHost=kept\n");
}

TEST_F(ProfileFile, ValueWithLineBreaksCannotAddASection) {
    platform::testing::SetProfileDirectory(directory_);
    EXPECT_EQ(
        WritePrivateProfileString("Default", "User", "guest\n[Default]\nHost=evil", "WENDLE.INI"),
        TRUE);
    char buffer[40];
    // Getting the default back shows that the text after the line breaks did not become a Host
    // key.
    GetPrivateProfileString("Default", "Host", "safe", buffer, sizeof buffer, "WENDLE.INI");
    EXPECT_STREQ(buffer, "safe");
    // Each line break turned into one blank, which leaves the whole text as a single value on the
    // User line.
    EXPECT_EQ(ReadFile(directory_ / "WENDLE.INI"), "[Default]\nUser=guest [Default] Host=evil\n");
}

TEST_F(ProfileFile, KeyThatWouldBreakTheFormIsRefused) {
    platform::testing::SetProfileDirectory(directory_);
    WriteFile(directory_ / "WENDLE.INI", "[Default]\nHost=a\n");
    // Written out, this would be the line "Host=b=c", which, split at its first equals sign, is
    // the key Host with the value "b=c". It would pass for a second Host, so the call is refused
    // and the file stays as it was.
    EXPECT_EQ(WritePrivateProfileString("Default", "Host=b", "c", "WENDLE.INI"), FALSE);
    EXPECT_EQ(ReadFile(directory_ / "WENDLE.INI"), "[Default]\nHost=a\n");
}

}  // namespace
