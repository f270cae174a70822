// Profile files on disk: the user's configuration directory for bare names, and a read that
// takes only a regular file of a settings file's size and stamps the file it read.
#include "platform/profile/detail/profile_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/profile/detail/file_descriptor.h"
#include "platform/profile/detail/save_place.h"
#include "platform/profile/file_checks.h"

namespace platform::profile {
namespace {

// Set by tests only, in place of the configuration directory.
std::string& ProfileDirectoryOverride() {
    static std::string directory;
    return directory;
}

// Set by tests only, to pause a save at each of its steps.
std::function<void(testing::SaveStep)>& SaveStepHook() {
    static std::function<void(testing::SaveStep)> hook;
    return hook;
}

std::string HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return ".";
}

std::string ConfigurationDirectory() {
    if (!ProfileDirectoryOverride().empty()) return ProfileDirectoryOverride();
    // A relative XDG_CONFIG_HOME is not to be used.
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    return configHome != nullptr && configHome[0] == '/' ? std::string(configHome)
                                                         : HomeDirectory() + "/.config";
}

}  // namespace

std::string ProfilePath(const std::string& fileName) {
    if (fileName.find('/') != std::string::npos) return fileName;
    return ConfigurationDirectory() + "/" + fileName;
}

void MakeProfileFolders(const std::string& fileName) {
    if (fileName.find('/') != std::string::npos) return;
    std::string ignored;
    FindSavePlace(ProfilePath(fileName), true, &ignored);
}

FileStamp StampOf(const struct stat& info) {
    const auto nanoseconds = [](const timespec& time) {
        return std::int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec;
    };
    return {info.st_dev, info.st_ino, info.st_size, nanoseconds(info.st_mtim),
            nanoseconds(info.st_ctim)};
}

std::optional<ProfileFileText> ReadProfileFile(const std::string& path, std::string* problem) {
    const ProfileFileText none;
    // Looked at before it is opened: opening a pipe waits for a writer, opening a device may
    // do what the device does on an open.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            *problem = SystemReason(errno);
            return std::nullopt;
        }
        ReachSaveStep(testing::SaveStep::Read);
        return none;
    }
    if (std::string why = WhyNotASettingsFile(info); !why.empty()) {
        *problem = std::move(why);
        return std::nullopt;
    }
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno != ENOENT) {
            *problem = SystemReason(errno);
            return std::nullopt;
        }
        ReachSaveStep(testing::SaveStep::Read);
        return none;
    }
    // What was looked at may have been swapped for something else since. Stamped before it
    // is read, so that a write made while it is read shows as a change.
    if (::fstat(file.get(), &info) != 0) {
        *problem = SystemReason(errno);
        return std::nullopt;
    }
    if (std::string why = WhyNotASettingsFile(info); !why.empty()) {
        *problem = std::move(why);
        return std::nullopt;
    }
    ProfileFileText read{{}, StampOf(info)};
    std::string& text = read.text;
    text.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[65536];
    // One byte beyond the bound is read, to see a file that grew past it.
    while (text.size() <= LARGEST_PROFILE_BYTES) {
        const std::size_t room = LARGEST_PROFILE_BYTES + 1 - text.size();
        const ssize_t count = ::read(file.get(), chunk, room < sizeof chunk ? room : sizeof chunk);
        if (count == 0) {
            ReachSaveStep(testing::SaveStep::Read);
            return read;
        }
        if (count < 0) {
            if (errno == EINTR) continue;
            *problem = SystemReason(errno);
            return std::nullopt;
        }
        text.append(chunk, static_cast<std::size_t>(count));
    }
    info.st_size = static_cast<off_t>(text.size());
    *problem = WhyNotASettingsFile(info);
    return std::nullopt;
}

void ReachSaveStep(testing::SaveStep step) {
    if (SaveStepHook()) SaveStepHook()(step);
}

}  // namespace platform::profile

namespace platform::testing {

void SetProfileDirectory(const std::string& directory) {
    profile::ProfileDirectoryOverride() = directory;
}

void SetSaveStepHook(std::function<void(SaveStep)> hook) {
    profile::SaveStepHook() = std::move(hook);
}

}  // namespace platform::testing
