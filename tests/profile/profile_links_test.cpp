// Saving through symbolic links, as root over a user's configuration folder (as with sudo -E)
// and as the user: a link is followed only where it cannot lead the save into someone else's
// file or folder; otherwise the save is refused, told, and nothing in the folders changes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/profile/profile.h"
#include "profile_folder.h"

namespace profiletest {
namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

// Runs a single save per row of a rule table, as root or as a plain user, and compares the whole
// tree of folders before and after it. SaveThroughLinks builds the same folders for each row, the
// row's plant then alters them as root, and ActingAs switches to the row's user for the save
// alone. Refusals are to come from ownership, so what the other user shares is left open by its
// mode bits. These reasons are compared letter for letter with what the save prints to stderr.
constexpr const char* OTHERS_LINK = "it is reached through a symbolic link that another user owns";
constexpr const char* OTHERS_FILE = "a symbolic link leads to a file that another user owns";
constexpr const char* OTHERS_FOLDER = "a symbolic link leads into a folder that another user owns";

// A null savedAt selects the refusal branch of the test, and reason must then be set, because it
// is appended to a std::string. In rows that save, reason is not looked at and stays null.
struct LinkRule {
    const char* name;
    uid_t runAs;
    const char* folder;  // the configuration folder, from the top of the test's folder
    std::function<void(const fs::path& top)> plant;
    const char* savedAt;  // the file the save went to; null when it was refused
    const char* reason;   // the refusal
};

void PrintTo(const LinkRule& row, std::ostream* out) {
    *out << row.name;
}

// The target is stored as text and resolved from the folder that holds the link, so it need not
// exist. Own uses lchown, which changes the link's owner and leaves the target's alone; the rows
// depend on the two being different.
void Link(const fs::path& at, const char* target, uid_t owner) {
    fs::create_symlink(target, at);
    Own(at, owner);
}

// The mode is set in a step of its own because the umask would take bits from one given at
// creation: a shared folder meant to be 0777 could come out as 0755.
void MakeFolder(const fs::path& path, uid_t owner, fs::perms mode) {
    fs::create_directory(path);
    Own(path, owner);
    fs::permissions(path, mode);
}

void MakeFile(const fs::path& path, const std::string& text, uid_t owner, fs::perms mode) {
    WriteFile(path, text);
    Own(path, owner);
    fs::permissions(path, mode);
}

// Needs root, since the folders belong to three different users. When files cannot be given away
// the skip in SetUp keeps the test body from running.
class SaveThroughLinks : public ProfileFolder, public ::testing::WithParamInterface<LinkRule> {
   protected:
    // A user's home with its configuration folder and dotfiles, root's own folder, and a
    // folder that another user shares with everyone.
    void SetUp() override {
        ProfileFolder::SetUp();
        if (!CanGiveFilesAway(directory_)) GTEST_SKIP() << "needs a run as root";
        using enum fs::perms;
        // mkdtemp makes the folder 0700, which would stop USER at the top before any link is
        // reached. This gives 0777 less 0022, so 0755: others may pass through but not write.
        fs::permissions(directory_, all & ~(group_write | others_write));
        const fs::path& top = directory_;
        MakeFolder(top / "home", USER, owner_all | group_read | group_exec | others_exec);
        MakeFolder(top / "home/.config", USER, owner_all);
        MakeFolder(top / "home/dotfiles", USER, owner_all);
        MakeFile(top / "home/dotfiles/wendle.ini", "[Default]\nHost=old\n", USER,
                 owner_read | owner_write);
        // Mode 0700 shuts USER out of this folder, so the snapshots, which read the text of the
        // secret, have to be taken while the process acts as root.
        MakeFolder(top / "root", ROOT, owner_all);
        MakeFile(top / "root/secret", "[Default]\nHost=root's\n", ROOT, owner_read | owner_write);
        // Everyone may write here, and others.ini is writable by everyone too, so file permissions
        // alone would let USER's save through. A refusal therefore shows the ownership rule at
        // work.
        MakeFolder(top / "shared", OTHER, all);
        MakeFile(top / "shared/others.ini", "[Default]\nHost=others\n", OTHER,
                 owner_read | owner_write | group_read | group_write | others_read | others_write);
        MakeFile(top / "shared/mine.ini", "[Default]\nHost=mine\n", USER, owner_read | owner_write);
    }
};

TEST_P(SaveThroughLinks, FollowsOnlyLinksThatLeadToTheUsersOwn) {
    const LinkRule& row = GetParam();
    row.plant(directory_);
    const fs::path folder = directory_ / row.folder;
    platform::testing::SetProfileDirectory(folder);
    // Taken after planting, so that the links are part of what must stay the same. Not const,
    // because the saved file's entry is taken out further down.
    auto before = Snapshot(directory_);

    ::testing::internal::CaptureStderr();
    BOOL saved = FALSE;
    {
        // The scope ends before anything is checked, which makes the process root again; as USER
        // the later snapshot could not enter the root folder.
        const ActingAs user(row.runAs);
        saved = WritePrivateProfileString("Default", "Host", "new", "WENDLE.INI");
    }
    const std::string told = ::testing::internal::GetCapturedStderr();

    if (row.savedAt == nullptr) {
        EXPECT_EQ(saved, FALSE);
        // The message names the configured path, not the place a link leads to.
        EXPECT_EQ(told, "Wendle16: cannot save " + (folder / "WENDLE.INI").string() + ": " +
                            row.reason + "\n");
        EXPECT_EQ(Snapshot(directory_), before) << "nothing changed";
        return;
    }
    EXPECT_EQ(saved, TRUE) << told;
    EXPECT_EQ(ReadFile(directory_ / row.savedAt), "[Default]\nHost=new\n");
    auto after = Snapshot(directory_);
    // The saved file is expected to differ and its text is checked above, so it is left out on
    // both sides; for a file that is new, the erase from before does nothing. What remains
    // includes the link with its inode, so a save that put a plain file in the link's place would
    // fail here, as would a leftover temporary file.
    after.erase(row.savedAt);
    before.erase(row.savedAt);
    EXPECT_EQ(after, before) << "nothing but the saved file changed";
}

// The rows come in near pairs that differ in one fact, so a failing name points at the rule that
// broke. The last row shows that a link owned by root is followed for a user as well.
INSTANTIATE_TEST_SUITE_P(
    Rules, SaveThroughLinks,
    ::testing::Values(
        LinkRule{"RootThroughAUsersLinkToARootFile", ROOT, "home/.config",
                 [](const fs::path& top) {
                     Link(top / "home/.config/WENDLE.INI", "../../root/secret", USER);
                 },
                 nullptr, OTHERS_LINK},
        LinkRule{"RootThroughAUsersLinkToNoFileYet", ROOT, "home/.config",
                 [](const fs::path& top) {
                     // The target does not exist, so there is no file whose owner could be
                     // checked; the snapshot also shows that root/new.ini was not created.
                     Link(top / "home/.config/WENDLE.INI", "../../root/new.ini", USER);
                 },
                 nullptr, OTHERS_LINK},
        LinkRule{"RootThroughAUsersFolderLink", ROOT, "home/.config",
                 [](const fs::path& top) {
                     // The folder is still empty at this point, which lets a plain remove take it
                     // away before the link gets its name.
                     fs::remove(top / "home/.config");
                     Link(top / "home/.config", "../root", USER);
                 },
                 nullptr, OTHERS_LINK},
        LinkRule{"RootThroughAUsersLinkEarlierInThePath", ROOT, "home/.config/wendle",
                 [](const fs::path& top) {
                     // Here the link is neither the file nor its folder but a part further up the
                     // path: home/.config/wendle leads to root/wendle, which does not exist.
                     fs::remove(top / "home/.config");
                     Link(top / "home/.config", "../root", USER);
                 },
                 nullptr, OTHERS_LINK},
        LinkRule{"RootOverAUsersPlainFile", ROOT, "home/.config",
                 [](const fs::path& top) {
                     MakeFile(top / "home/.config/WENDLE.INI", "[Default]\nHost=old\n", USER,
                              fs::perms::owner_read | fs::perms::owner_write);
                 },
                 "home/.config/WENDLE.INI", nullptr},
        LinkRule{"RootThroughItsOwnLink", ROOT, "home/.config",
                 [](const fs::path& top) {
                     // Same path and target as in the first row; the link's owner is the one
                     // difference, and it turns the refusal into a save.
                     Link(top / "home/.config/WENDLE.INI", "../../root/secret", ROOT);
                 },
                 "root/secret", nullptr},
        LinkRule{"UserThroughOwnLinkToOwnFile", USER, "home/.config",
                 [](const fs::path& top) {
                     Link(top / "home/.config/WENDLE.INI", "../dotfiles/wendle.ini", USER);
                 },
                 "home/dotfiles/wendle.ini", nullptr},
        LinkRule{"UserThroughOwnLinkToNoFileYet", USER, "home/.config",
                 [](const fs::path& top) {
                     Link(top / "home/.config/WENDLE.INI", "../dotfiles/new.ini", USER);
                 },
                 "home/dotfiles/new.ini", nullptr},
        LinkRule{"UserThroughOwnLinkToAnothersFile", USER, "home/.config",
                 [](const fs::path& top) {
                     Link(top / "home/.config/WENDLE.INI", "../../shared/others.ini", USER);
                 },
                 nullptr, OTHERS_FILE},
        LinkRule{"UserThroughOwnLinkToAnothersFileInOwnFolder", USER, "home/.config",
                 [](const fs::path& top) {
                     // The file lies in USER's own folder and has mode 0777, so its owner is the
                     // one thing left to refuse.
                     MakeFile(top / "home/dotfiles/given.ini", "[Default]\nHost=given\n", OTHER,
                              fs::perms::all);
                     Link(top / "home/.config/WENDLE.INI", "../dotfiles/given.ini", USER);
                 },
                 nullptr, OTHERS_FILE},
        LinkRule{"UserThroughOwnLinkIntoAnothersFolder", USER, "home/.config",
                 [](const fs::path& top) {
                     // The reverse of the row above: the file is USER's own, but the folder around
                     // it belongs to OTHER.
                     Link(top / "home/.config/WENDLE.INI", "../../shared/mine.ini", USER);
                 },
                 nullptr, OTHERS_FOLDER},
        LinkRule{"UserThroughOwnFolderLinkIntoAnothersFolder", USER, "home/.config",
                 [](const fs::path& top) {
                     fs::remove(top / "home/.config");
                     Link(top / "home/.config", "../shared", USER);
                 },
                 nullptr, OTHERS_FOLDER},
        LinkRule{"UserThroughAnothersLink", USER, "home/.config",
                 [](const fs::path& top) {
                     // The target is USER's own file in USER's own folder, so the link's owner
                     // alone causes the refusal.
                     Link(top / "home/.config/WENDLE.INI", "../dotfiles/wendle.ini", OTHER);
                 },
                 nullptr, OTHERS_LINK},
        LinkRule{"UserThroughARootLinkInThePath", USER, "home/settings",
                 [](const fs::path& top) { Link(top / "home/settings", ".config", ROOT); },
                 "home/.config/WENDLE.INI", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace profiletest
