// Settings files that are no regular file, or far larger than any settings file: reading
// neither waits nor floods and gives the defaults, no write goes over them, and stderr tells
// why each time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/profile/file_checks.h"
#include "platform/profile/profile.h"
#include "profile_folder.h"

namespace profiletest {
namespace {

using platform::profile::LARGEST_PROFILE_BYTES;

// A read that waits for a writer of a pipe is let go after this, and counts as failed.
constexpr auto RESCUE_AFTER = std::chrono::seconds(5);

// Keeps the process from taking more than another gigabyte of memory while it lives, so that
// a read without a bound fails here instead of taking the machine's memory.
class MemoryBound {
   public:
    MemoryBound() {
        getrlimit(RLIMIT_AS, &before_);
        std::ifstream statm("/proc/self/statm");
        long pages = 0;
        statm >> pages;
        rlimit bound = before_;
        bound.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) +
                         (rlim_t{1} << 30);
        setrlimit(RLIMIT_AS, &bound);
    }
    ~MemoryBound() { setrlimit(RLIMIT_AS, &before_); }
    MemoryBound(const MemoryBound&) = delete;
    MemoryBound& operator=(const MemoryBound&) = delete;

   private:
    rlimit before_{};
};

// Opens a pipe for writing once a reader has waited too long for one, which lets the reader
// go; answers whether it had to.
class PipeRescue {
   public:
    explicit PipeRescue(const fs::path& pipe)
        : thread_([this, pipe] {
              const auto deadline = std::chrono::steady_clock::now() + RESCUE_AFTER;
              while (!done_ && std::chrono::steady_clock::now() < deadline)
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              if (done_) return;
              rescued_ = true;
              const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
              if (writer >= 0) close(writer);
          }) {}
    ~PipeRescue() { finish(); }
    PipeRescue(const PipeRescue&) = delete;
    PipeRescue& operator=(const PipeRescue&) = delete;
    bool finish() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
        return rescued_;
    }

   private:
    std::atomic<bool> done_{false};
    std::atomic<bool> rescued_{false};
    std::thread thread_;
};

enum class Kind { pipe, socket, folder, device };

struct KindCase {
    const char* name;
    Kind kind;
    bool throughLink;  // WENDLE.INI is a link to the thing, not the thing itself
    const char* reason;
};

void PrintTo(const KindCase& row, std::ostream* out) {
    *out << row.name;
}

class NotARegularFile : public ProfileFolder, public ::testing::WithParamInterface<KindCase> {
   protected:
    // Makes the thing; false when it cannot be made here.
    bool Plant(const fs::path& at) {
        switch (GetParam().kind) {
            case Kind::pipe:
                return mkfifo(at.c_str(), 0600) == 0;
            case Kind::folder:
                return fs::create_directory(at);
            case Kind::device:
                return ShowDevice("/dev/zero", at);
            case Kind::socket: {
                socket_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                std::strncpy(address.sun_path, at.c_str(), sizeof address.sun_path - 1);
                return bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            }
        }
        return false;
    }
    void TearDown() override {
        if (socket_ >= 0) close(socket_);
        ProfileFolder::TearDown();
    }
    int socket_ = -1;
};

TEST_P(NotARegularFile, ReadsAsMissingIsNeverWrittenOverAndIsTold) {
    const KindCase& row = GetParam();
    const fs::path thing = directory_ / (row.throughLink ? "thing" : "WENDLE.INI");
    if (!Plant(thing)) GTEST_SKIP() << "cannot make one here";
    if (row.throughLink) fs::create_symlink("thing", directory_ / "WENDLE.INI");
    platform::testing::SetProfileDirectory(directory_);
    const auto before = Snapshot(directory_);
    const std::string path = (directory_ / "WENDLE.INI").string();

    char value[40] = "";
    ::testing::internal::CaptureStderr();
    {
        const MemoryBound bound;
        PipeRescue rescue(thing);
        EXPECT_EQ(GetPrivateProfileString("Default", "Host", "default.example", value, sizeof value,
                                          "WENDLE.INI"),
                  15);
        EXPECT_FALSE(rescue.finish()) << "the read waited for a writer of the pipe";
    }
    EXPECT_STREQ(value, "default.example");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Wendle16: cannot read " + path + ": " + row.reason + "\n");

    ::testing::internal::CaptureStderr();
    {
        PipeRescue rescue(thing);
        EXPECT_EQ(WritePrivateProfileString("Default", "Host", "new.example", "WENDLE.INI"), FALSE);
        EXPECT_FALSE(rescue.finish()) << "the write waited for a writer of the pipe";
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Wendle16: cannot save " + path + ": " + row.reason + "\n");
    EXPECT_EQ(Snapshot(directory_), before) << "nothing in the folder changed";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NotARegularFile,
    ::testing::Values(KindCase{"Pipe", Kind::pipe, false, "a named pipe, not a regular file"},
                      KindCase{"LinkToAPipe", Kind::pipe, true, "a named pipe, not a regular file"},
                      KindCase{"Socket", Kind::socket, false, "a socket, not a regular file"},
                      KindCase{"Folder", Kind::folder, false, "Is a directory"},
                      KindCase{"LinkToAFolder", Kind::folder, true, "Is a directory"},
                      KindCase{"Device", Kind::device, false, "a device, not a regular file"},
                      KindCase{"LinkToADevice", Kind::device, true,
                               "a device, not a regular file"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SizeCase {
    const char* name;
    std::uintmax_t size;  // the file's size; all but its first line is a hole
    bool used;            // read and written as any settings file
};

void PrintTo(const SizeCase& row, std::ostream* out) {
    *out << row.name;
}

class LargeFile : public ProfileFolder, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(LargeFile, BeyondTheBoundIsNeitherReadNorWrittenOver) {
    const SizeCase& row = GetParam();
    const fs::path path = directory_ / "WENDLE.INI";
    testsupport::WriteFile(path, "[Default]\nHost=big\n");
    fs::resize_file(path, row.size);
    platform::testing::SetProfileDirectory(directory_);
    const auto before = Snapshot(directory_);
    struct stat was {};
    stat(path.c_str(), &was);

    char value[40] = "";
    const MemoryBound bound;
    ::testing::internal::CaptureStderr();
    GetPrivateProfileString("Default", "Host", "default", value, sizeof value, "WENDLE.INI");
    const std::string readTold = ::testing::internal::GetCapturedStderr();
    ::testing::internal::CaptureStderr();
    const BOOL written = WritePrivateProfileString("Default", "Host", "new", "WENDLE.INI");
    const std::string saveTold = ::testing::internal::GetCapturedStderr();

    if (row.used) {
        EXPECT_STREQ(value, "big");
        EXPECT_EQ(readTold, "");
        EXPECT_EQ(written, TRUE) << saveTold;
        EXPECT_EQ(fs::file_size(path), row.size);
        return;
    }
    const std::string reason = ": larger than 4 MiB, too large for a settings file\n";
    EXPECT_STREQ(value, "default");
    EXPECT_EQ(readTold, "Wendle16: cannot read " + path.string() + reason);
    EXPECT_EQ(written, FALSE);
    EXPECT_EQ(saveTold, "Wendle16: cannot save " + path.string() + reason);
    EXPECT_EQ(Snapshot(directory_), before);
    struct stat is {};
    stat(path.c_str(), &is);
    EXPECT_EQ(is.st_blocks, was.st_blocks) << "the holes were filled";
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, LargeFile,
    ::testing::Values(SizeCase{"AtTheBound", LARGEST_PROFILE_BYTES, true},
                      SizeCase{"OneByteBeyond", LARGEST_PROFILE_BYTES + 1, false},
                      SizeCase{"TwoGigabytes", std::uintmax_t{2} << 30, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The writer keeps to the bound too: a save that would take the file past it is refused, so
// that the next start can still read what was saved.
TEST_F(ProfileFolder, SaveThatWouldPassTheBoundIsRefused) {
    const fs::path path = directory_ / "WENDLE.INI";
    testsupport::WriteFile(path, "[Default]\nHost=big\n");
    fs::resize_file(path, LARGEST_PROFILE_BYTES);
    platform::testing::SetProfileDirectory(directory_);
    const auto before = Snapshot(directory_);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(WritePrivateProfileString("Default", "Host", "bigger", "WENDLE.INI"), FALSE);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Wendle16: cannot save " + path.string() +
                  ": it would pass 4 MiB, too large for a settings file\n");
    EXPECT_EQ(Snapshot(directory_), before);
}

}  // namespace
}  // namespace profiletest
