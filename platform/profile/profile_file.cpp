// Profile files on disk: the user's configuration directory for bare names, and a whole-file
// replace that never leaves a torn or empty file behind, whatever fails.
#include "platform/profile/profile_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/profile/testing.h"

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

}  // namespace

std::string ProfilePath(const std::string& fileName, Purpose purpose) {
    if (fileName.find('/') != std::string::npos) return fileName;
    const std::string directory = ConfigurationDirectory();
    if (purpose == Purpose::writing) MakeDirectories(directory);
    return directory + "/" + fileName;
}

std::optional<std::string> ReadProfileFile(const std::string& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT) return std::string();
        return std::nullopt;
    }
    std::string text;
    char chunk[4096];
    for (;;) {
        const ssize_t count = ::read(file.get(), chunk, sizeof chunk);
        if (count == 0) return text;
        if (count < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        text.append(chunk, static_cast<std::size_t>(count));
    }
}

bool ReplaceProfileFile(const std::string& path, const std::string& text) {
    std::string temporary = path + ".XXXXXX";
    FileDescriptor file(::mkstemp(temporary.data()));
    if (file.get() < 0) return false;

    // The new file keeps the old one's permissions; a first file gets the usual ones.
    struct stat old {};
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    const bool written =
        ::fchmod(file.get(), mode) == 0 && WriteAll(file.get(), text) && ::fsync(file.get()) == 0;
    if (!file.close() || !written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself is made lasting by syncing the directory that holds it.
    FileDescriptor directory(::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() >= 0) ::fsync(directory.get());
    return true;
}

}  // namespace platform::profile

namespace platform::testing {

void SetProfileDirectory(const std::string& directory) {
    profile::ProfileDirectoryOverride() = directory;
}

}  // namespace platform::testing
