// The profile calls made while one message is handled: the file is read once and written
// back once, as one replace, when the handling ends; a read after a write sees the write; the
// next message sees what another program wrote meanwhile.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/dialogs/dialog_template.h"
#include "platform/profile/profile.h"
#include "platform/windows/testing/hooks.h"
#include "platform/windows/window_system.h"
#include "profile_folder.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;
using testsupport::CountEntries;
using testsupport::ReadFile;
using testsupport::WriteFile;

std::string Read(const char* key) {
    char value[64];
    GetPrivateProfileString("Default", key, "<missing>", value, sizeof value, "WENDLE.INI");
    return value;
}

// How often a file of the directory was opened and renamed into place, as inotify saw it.
class FileWatch {
   public:
    FileWatch(const fs::path& directory, std::string name) : name_(std::move(name)) {
        descriptor_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // Closes are watched too, so that the kernel cannot fold repeated opens into one.
        inotify_add_watch(descriptor_, directory.c_str(), IN_OPEN | IN_CLOSE | IN_MOVED_TO);
    }
    ~FileWatch() { close(descriptor_); }
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    void count(int* opened, int* replaced) const {
        *opened = *replaced = 0;
        alignas(inotify_event) char buffer[65536];
        for (ssize_t size; (size = read(descriptor_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && name_ == event->name) {
                    if (event->mask & IN_OPEN) ++*opened;
                    if (event->mask & IN_MOVED_TO) ++*replaced;
                }
                at += sizeof(inotify_event) + event->len;
            }
        }
    }

   private:
    std::string name_;
    int descriptor_;
};

class ProfileBurst : public profiletest::ProfileMessages {};

const char* const eightKeys[] = {"Host",  "Interval", "User",        "TZ",
                                 "Alarm", "GoMin",    "Hourly Rate", "Service"};

TEST_F(ProfileBurst, WritesOfOneMessageReachTheFileAsOneReplace) {
    const fs::path path = directory_ / "WENDLE.INI";
    WriteFile(path, "; kept\n[Default]\nHost=old\n");
    FileWatch watch(directory_, "WENDLE.INI");
    InOneMessage([&] {
        for (const char* key : eightKeys) {
            EXPECT_EQ(WritePrivateProfileString("Default", key, "new", "WENDLE.INI"), TRUE);
            EXPECT_EQ(Read(key), "new") << "a read after a write in the same message sees it";
        }
        EXPECT_EQ(ReadFile(path), "; kept\n[Default]\nHost=old\n") << "written before the end";
    });
    int opened = 0;
    int replaced = 0;
    watch.count(&opened, &replaced);
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(opened, 2) << "the file is read once for the whole message (and once by the test)";
    EXPECT_EQ(ReadFile(path),
              "; kept\n[Default]\nHost=new\nInterval=new\nUser=new\nTZ=new\nAlarm=new\n"
              "GoMin=new\nHourly Rate=new\nService=new\n");
    EXPECT_EQ(CountEntries(directory_), 1u);
}

TEST_F(ProfileBurst, ReadsOfOneMessageReadTheFileOnce) {
    WriteFile(directory_ / "WENDLE.INI", "[Default]\nHost=h\nAutoStart=1\n");
    FileWatch watch(directory_, "WENDLE.INI");
    InOneMessage([&] {
        for (const char* key : eightKeys) Read(key);
        EXPECT_EQ(GetPrivateProfileInt("Default", "AutoStart", 0, "WENDLE.INI"), 1u);
        EXPECT_EQ(Read("Host"), "h");
    });
    int opened = 0;
    int replaced = 0;
    watch.count(&opened, &replaced);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(replaced, 0) << "reading never writes";
}

TEST_F(ProfileBurst, NextMessageSeesWhatAnotherProgramWrote) {
    const fs::path path = directory_ / "WENDLE.INI";
    WriteFile(path, "[Default]\nHost=first\n");
    InOneMessage([] { EXPECT_EQ(Read("Host"), "first"); });
    WriteFile(path, "[Default]\nHost=second\n");
    InOneMessage([] { EXPECT_EQ(Read("Host"), "second"); });
    InOneMessage([] { WritePrivateProfileString("Default", "TZ", "x", "WENDLE.INI"); });
    EXPECT_EQ(ReadFile(path), "[Default]\nHost=second\nTZ=x\n");
}

TEST_F(ProfileBurst, HandlerThatWaitsInAnEventLoopHasItsWritesSavedMeanwhile) {
    // A blocking call or a message box runs a loop of its own inside the handler; the settings
    // written before it must not wait for that to end.
    const fs::path path = directory_ / "WENDLE.INI";
    InOneMessage([&] {
        WritePrivateProfileString("Default", "Host", "a", "WENDLE.INI");
        platform::testing::ProcessMessages(100);
        EXPECT_EQ(ReadFile(path), "[Default]\nHost=a\n");
        WritePrivateProfileString("Default", "TZ", "b", "WENDLE.INI");
    });
    EXPECT_EQ(ReadFile(path), "[Default]\nHost=a\nTZ=b\n");
}

TEST_F(ProfileBurst, EveryCopyOfADeletedKeyIsGoneFromTheFile) {
    const fs::path path = directory_ / "WENDLE.INI";
    WriteFile(path, "[Default]\nTZ=a\nHost=h\nTZ=b\n");
    EXPECT_EQ(WritePrivateProfileString("Default", "TZ", nullptr, "WENDLE.INI"), TRUE);
    EXPECT_EQ(Read("TZ"), "<missing>");
    EXPECT_EQ(ReadFile(path), "[Default]\nHost=h\n");
}

TEST_F(ProfileBurst, FailedSaveTellsStderrOnceAndLeavesTheFolderAsItWas) {
    // A directory where the file should be: each of Exit's keys fails, one line says so.
    fs::create_directory(directory_ / "WENDLE.INI");
    ::testing::internal::CaptureStderr();
    InOneMessage([] {
        for (const char* key : eightKeys)
            WritePrivateProfileString("Default", key, "v", "WENDLE.INI");
    });
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(told, "Wendle16: cannot save " + (directory_ / "WENDLE.INI").string() + ": " +
                        std::strerror(EISDIR) + "\n");
    EXPECT_TRUE(fs::is_directory(directory_ / "WENDLE.INI"));
    EXPECT_EQ(CountEntries(directory_), 1u);
}

struct SaveNowCase {
    const char* name;
    std::function<void(const fs::path& file)> plant;  // what stands at the file's name
    const char* reason;                               // why it cannot be saved; null: saved
};

void PrintTo(const SaveNowCase& row, std::ostream* out) {
    *out << row.name;
}

class SaveNow : public ProfileBurst, public ::testing::WithParamInterface<SaveNowCase> {};

// The null call saves the message's writes before it ends, so that the one who pressed a
// button can be told at once; the failure is told once, on stderr and in its text.
TEST_P(SaveNow, WritesTheMessagesWritesAtOnceAndTellsAFailureOnce) {
    const SaveNowCase& row = GetParam();
    const fs::path path = directory_ / "WENDLE.INI";
    row.plant(path);
    ::testing::internal::CaptureStderr();
    InOneMessage([&] {
        WritePrivateProfileString("Default", "Host", "now", "WENDLE.INI");
        WritePrivateProfileString("Default", "TZ", "EST5EDT", "WENDLE.INI");
        EXPECT_EQ(WritePrivateProfileString(nullptr, nullptr, nullptr, "WENDLE.INI"),
                  row.reason == nullptr ? TRUE : FALSE);
        if (row.reason == nullptr) {
            EXPECT_EQ(ReadFile(path), "[Default]\nHost=now\nTZ=EST5EDT\n");
        }
        char failure[512] = "unchanged";
        GetProfileSaveFailure(failure, sizeof failure);
        EXPECT_EQ(failure, row.reason == nullptr ? "" : path.string() + "\n" + row.reason);
    });
    const std::string told = ::testing::internal::GetCapturedStderr();
    const std::string expected =
        row.reason == nullptr ? ""
                              : "Wendle16: cannot save " + path.string() + ": " + row.reason + "\n";
    EXPECT_EQ(told, expected) << "told once, not again when the message ended";
}

INSTANTIATE_TEST_SUITE_P(
    Files, SaveNow,
    ::testing::Values(
        SaveNowCase{"NothingInTheWay", [](const fs::path&) {}, nullptr},
        SaveNowCase{"OldFile", [](const fs::path& at) { WriteFile(at, "[Default]\nHost=a\n"); },
                    nullptr},
        SaveNowCase{"FolderInTheWay", [](const fs::path& at) { fs::create_directory(at); },
                    "Is a directory"},
        SaveNowCase{"PipeInTheWay", [](const fs::path& at) { mkfifo(at.c_str(), 0600); },
                    "a named pipe, not a regular file"}),
    [](const auto& info) { return std::string(info.param.name); });

// A save that goes well after one that failed leaves no failure to tell.
TEST_F(ProfileBurst, SavedFileLeavesNoFailureToTell) {
    const fs::path path = directory_ / "WENDLE.INI";
    fs::create_directory(path);
    ::testing::internal::CaptureStderr();
    InOneMessage([] { WritePrivateProfileString("Default", "Host", "a", "WENDLE.INI"); });
    ::testing::internal::GetCapturedStderr();
    char failure[512];
    GetProfileSaveFailure(failure, sizeof failure);
    EXPECT_NE(std::string(failure), "");
    fs::remove(path);
    InOneMessage([] { WritePrivateProfileString("Default", "Host", "a", "WENDLE.INI"); });
    InOneMessage([] { Read("Host"); });
    GetProfileSaveFailure(failure, sizeof failure);
    EXPECT_STREQ(failure, "");
}

}  // namespace
