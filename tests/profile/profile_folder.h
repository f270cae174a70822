// A folder of the test's own for profile files, the calls of one message run in it, what a
// test sees of the entries in it, and the users a test run as root can act as.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/dialogs/testing/hooks.h"
#include "platform/profile/seams.h"
#include "platform/windows/window_system.h"
#include "support/files.h"
#include "support/private_mounts.h"

namespace profiletest {

namespace fs = std::filesystem;

// Users the files of a test belong to; only a run as root (the namespace's) can make them.
constexpr uid_t ROOT = 0;
constexpr uid_t USER = 1234;
constexpr uid_t OTHER = 4321;

class ProfileFolder : public ::testing::Test {
   protected:
    void SetUp() override {
        char pattern[] = "/tmp/wendle-profile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory_ = pattern;
    }
    void TearDown() override {
        for (const fs::path& at : mounts_) testsupport::Unmount(at);
        platform::testing::SetProfileDirectory("");
        fs::remove_all(directory_);
    }
    // Shows the device at a path of the folder for as long as the test runs; false when no
    // mount can be made here.
    bool ShowDevice(const fs::path& device, const fs::path& at) {
        mounts_.push_back(at);
        return testsupport::ShowDeviceAt(device, at);
    }

    fs::path directory_;

   private:
    std::vector<fs::path> mounts_;
};

// The folder in place of the configuration directory, and the program's dialog, whose
// messages' handling the calls of a test can be run in, as the program's are.
class ProfileMessages : public ProfileFolder {
   protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProfileFolder::SetUp());
        platform::testing::SetProfileDirectory(directory_);
        dialog_ = platform::testing::CreateDialogFromResource("Torvin", Procedure);
        ASSERT_NE(dialog_, 0);
    }
    void TearDown() override {
        platform::testing::DestroyDialog(dialog_);
        ProfileFolder::TearDown();
    }

    // Runs the calls as the handling of one message.
    void InOneMessage(std::function<void()> calls) {
        handler_ = std::move(calls);
        SendMessage(dialog_, WM_RUN, 0, 0);
        handler_ = nullptr;
    }

   private:
    static constexpr UINT WM_RUN = WM_USER + 1;

    static BOOL Procedure(HWND, UINT message, WPARAM, LPARAM) {
        if (message != WM_RUN || !handler_) return FALSE;
        handler_();
        return TRUE;
    }

    static inline std::function<void()> handler_;
    HWND dialog_ = 0;
};

// Files larger than this are told by their size and time of change, not their text.
constexpr off_t LONGEST_TEXT_SHOWN = 1 << 16;

// An entry as a test compares it before and after: its kind, owner, mode and inode, and the
// text of a file or the target of a link.
inline std::string Describe(const fs::path& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return "missing";
    std::string text = std::to_string(info.st_mode) + " " + std::to_string(info.st_uid) + ":" +
                       std::to_string(info.st_gid) + " #" + std::to_string(info.st_ino);
    if (S_ISREG(info.st_mode) && info.st_size <= LONGEST_TEXT_SHOWN)
        text += " " + testsupport::ReadFile(path);
    else if (S_ISREG(info.st_mode))
        text += " " + std::to_string(info.st_size) + " bytes, changed at " +
                std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
    if (S_ISLNK(info.st_mode)) text += " -> " + fs::read_symlink(path).string();
    return text;
}

// Every entry below the folder, described; links are not followed.
inline std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        entries[entry.path().lexically_relative(folder).string()] = Describe(entry.path());
    return entries;
}

// Whether this run can give files to other users (it runs as the root of a namespace that
// maps them).
inline bool CanGiveFilesAway(const fs::path& folder) {
    const fs::path probe = folder / "probe";
    testsupport::WriteFile(probe, "");
    const bool given = geteuid() == 0 && chown(probe.c_str(), OTHER, OTHER) == 0;
    fs::remove(probe);
    return given;
}

// The id of a process that has ended and been reaped.
inline pid_t GonePid() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

inline void Own(const fs::path& path, uid_t user) {
    ASSERT_EQ(lchown(path.c_str(), user, user), 0) << path;
}

// For its lifetime the process acts on files as the user (a run as root only).
class ActingAs {
   public:
    explicit ActingAs(uid_t user) : user_(user) {
        if (user_ != ROOT) {
            EXPECT_EQ(setegid(user_), 0);
            EXPECT_EQ(seteuid(user_), 0);
        }
    }
    ~ActingAs() {
        if (user_ != ROOT) {
            EXPECT_EQ(seteuid(ROOT), 0);
            EXPECT_EQ(setegid(ROOT), 0);
        }
    }
    ActingAs(const ActingAs&) = delete;
    ActingAs& operator=(const ActingAs&) = delete;

   private:
    uid_t user_;
};

}  // namespace profiletest
