// Profile files on disk: the user's configuration directory for bare names, and a whole-file
// replace that never leaves a torn or empty file behind, whatever fails.
#include "platform/profile/profile_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "platform/profile/seams.h"

namespace platform::profile {
namespace {

// Set by tests only, in place of the configuration directory.
std::string& ProfileDirectoryOverride() {
    static std::string directory;
    return directory;
}

std::string HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return ".";
}

// Makes the directory and its missing parents; failures show later, when the write fails.
void MakeDirectories(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0700);
    mkdir(path.c_str(), 0700);
}

std::string ConfigurationDirectory() {
    if (!ProfileDirectoryOverride().empty()) return ProfileDirectoryOverride();
    // A relative XDG_CONFIG_HOME is not to be used.
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    return configHome != nullptr && configHome[0] == '/' ? std::string(configHome)
                                                         : HomeDirectory() + "/.config";
}

class FileDescriptor {
   public:
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept
        : descriptor_(std::exchange(other.descriptor_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            if (descriptor_ >= 0) ::close(descriptor_);
            descriptor_ = std::exchange(other.descriptor_, -1);
        }
        return *this;
    }
    ~FileDescriptor() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    int get() const { return descriptor_; }
    bool close() {
        const int descriptor = descriptor_;
        descriptor_ = -1;
        return ::close(descriptor) == 0;
    }

   private:
    int descriptor_;
};

bool WriteAll(int descriptor, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(descriptor, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file at the end of the path's symbolic links, which need not exist yet; nothing when
// the links cannot be followed (a loop, a part that cannot be read).
std::optional<std::string> FollowLinks(std::string path, int* error) {
    constexpr int MOST_LINKS = 40;
    for (int link = 0; link < MOST_LINKS; ++link) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            if (errno == ENOENT) return path;
            *error = errno;
            return std::nullopt;
        }
        if (!S_ISLNK(info.st_mode)) return path;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length <= 0) {
            *error = length < 0 ? errno : ENOENT;
            return std::nullopt;
        }
        target.resize(static_cast<std::size_t>(length));
        path = target.front() == '/' ? target : DirectoryOf(path) + "/" + target;
    }
    *error = ELOOP;
    return std::nullopt;
}

// A new file under the name, where a stale one (from a crash) is replaced.
FileDescriptor CreateExclusively(const std::string& name) {
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
    FileDescriptor file(::open(name.c_str(), flags, S_IRUSR | S_IWUSR));
    if (file.get() < 0 && errno == EEXIST && ::unlink(name.c_str()) == 0)
        file = FileDescriptor(::open(name.c_str(), flags, S_IRUSR | S_IWUSR));
    return file;
}

// Gives a whole unnamed file the name, where a stale file of that name (from a crash) is
// taken away first. Through /proc, which needs no privilege, else by the descriptor itself.
bool LinkUnnamed(int descriptor, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::unlink(name.c_str()) != 0 && errno != ENOENT) return false;
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
            ::linkat(descriptor, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)
            return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

}  // namespace

std::string ProfilePath(const std::string& fileName, Purpose purpose) {
    if (fileName.find('/') != std::string::npos) return fileName;
    const std::string directory = ConfigurationDirectory();
    if (purpose == Purpose::writing) MakeDirectories(directory);
    return directory + "/" + fileName;
}

std::optional<std::string> ReadProfileFile(const std::string& path, int* error) {
    int ignored = 0;
    int& failure = error != nullptr ? *error : ignored;
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT) return std::string();
        failure = errno;
        return std::nullopt;
    }
    std::string text;
    struct stat info {};
    if (::fstat(file.get(), &info) == 0 && info.st_size > 0)
        text.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t count = ::read(file.get(), chunk, sizeof chunk);
        if (count == 0) return text;
        if (count < 0) {
            if (errno == EINTR) continue;
            failure = errno;
            return std::nullopt;
        }
        text.append(chunk, static_cast<std::size_t>(count));
    }
}

int ReplaceProfileFile(const std::string& path, const std::string& text) {
    int error = 0;
    const auto target = FollowLinks(path, &error);
    if (!target) return error;
    const std::string temporary = *target + ".tmp";

    // The new file keeps the old one's permissions; a first file gets the usual ones.
    struct stat old {};
    const mode_t mode = ::stat(target->c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    FileDescriptor file(
        ::open(DirectoryOf(*target).c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, S_IRUSR | S_IWUSR));
    bool named = false;  // whether the temporary name stands, and is to go on failure
    if (file.get() < 0) {
        // Where the file system has no unnamed files, the new file is made under the fixed
        // name at once.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
        file = CreateExclusively(temporary);
        if (file.get() < 0) return errno;
        named = true;
    }
    const auto failed = [&](int reason) {
        if (named) ::unlink(temporary.c_str());
        return reason;
    };
    if (::fchmod(file.get(), mode) != 0 || !WriteAll(file.get(), text) || ::fsync(file.get()) != 0)
        return failed(errno);
    if (!named) {
        if (!LinkUnnamed(file.get(), temporary)) return errno;
        named = true;
    }
    if (!file.close() || ::rename(temporary.c_str(), target->c_str()) != 0) return failed(errno);
    // The rename itself is made lasting by syncing the directory that holds it.
    FileDescriptor directory(
        ::open(DirectoryOf(*target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() >= 0) ::fsync(directory.get());
    return 0;
}

}  // namespace platform::profile

namespace platform::testing {

void SetProfileDirectory(const std::string& directory) {
    profile::ProfileDirectoryOverride() = directory;
}

}  // namespace platform::testing
