// Profile files on disk: the user's configuration directory for bare names, a read that takes
// only a regular file of a settings file's size, and a whole-file replace that never leaves a
// torn or empty file behind, whatever fails.
#include "platform/profile/detail/profile_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>
#include <string_view>

#include "platform/profile/detail/file_descriptor.h"
#include "platform/profile/detail/save_place.h"
#include "platform/profile/file_checks.h"
#include "platform/profile/seams.h"

namespace platform::profile {
namespace {

// Names tried for the new file before a save gives up.
constexpr int MOST_TEMPORARY_NAMES = 16;

// Set by tests only, in place of the configuration directory.
std::string& ProfileDirectoryOverride() {
    static std::string directory;
    return directory;
}

// Set by tests only: no unnamed new files.
bool namedTemporaryFiles = false;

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

// The names the new file may take, in turn: the file's own ".tmp" name, then names of chance.
std::string TemporaryName(const std::string& name, int attempt) {
    if (attempt == 0) return name + ".tmp";
    static std::mt19937 random{std::random_device{}()};
    constexpr const char* DIGITS = "0123456789abcdef";
    std::string chance = name + ".tmp-";
    for (std::uint32_t bits = random(), i = 0; i < 8; ++i, bits >>= 4) chance += DIGITS[bits & 15];
    return chance;
}

// Frees the file's own ".tmp" name of what a crashed save of this user's left there, a file
// or a link; anything else stays, and the save takes another name.
bool FreeOwnTemporaryName(int folder, const std::string& name) {
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (info.st_uid != ::geteuid() || !(S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)))
        return false;
    return ::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT;
}

// Puts the new file under a temporary name with `place`, which answers false and sets errno
// to EEXIST when the name is taken; answers the name, or nothing (errno tells why).
template <typename Place>
std::optional<std::string> UnderATemporaryName(int folder, const std::string& name, Place place) {
    for (int attempt = 0; attempt < MOST_TEMPORARY_NAMES; ++attempt) {
        const std::string candidate = TemporaryName(name, attempt);
        if (attempt == 0 && !FreeOwnTemporaryName(folder, candidate)) continue;
        if (place(candidate)) return candidate;
        if (errno != EEXIST) return std::nullopt;
    }
    errno = EEXIST;
    return std::nullopt;
}

// Gives a whole unnamed file a name: through /proc, which needs no privilege, else by the
// descriptor itself.
bool LinkUnnamed(int descriptor, int folder, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno == EEXIST) return false;
    return ::linkat(descriptor, "", folder, name.c_str(), AT_EMPTY_PATH) == 0;
}

// The new file takes the owner and mode of the one it replaces, as an editor's does. A user
// cannot give a file away: the file is then theirs, in the group where that can be kept.
bool KeepOwnerAndMode(int descriptor, const struct stat& old) {
    struct stat now {};
    if (::fstat(descriptor, &now) != 0) return false;
    // Where neither can be kept, the file is the saver's own and still takes the old mode.
    [[maybe_unused]] const bool kept =
        (now.st_uid == old.st_uid && now.st_gid == old.st_gid) ||
        ::fchown(descriptor, old.st_uid, old.st_gid) == 0 ||
        ::fchown(descriptor, static_cast<uid_t>(-1), old.st_gid) == 0;
    return ::fchmod(descriptor, old.st_mode & 07777) == 0;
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

std::optional<std::string> ReadProfileFile(const std::string& path, std::string* problem) {
    // Looked at before it is opened: opening a pipe waits for a writer, opening a device may
    // do what the device does on an open.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return std::string();
        *problem = SystemReason(errno);
        return std::nullopt;
    }
    if (std::string why = WhyNotASettingsFile(info); !why.empty()) {
        *problem = std::move(why);
        return std::nullopt;
    }
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT) return std::string();
        *problem = SystemReason(errno);
        return std::nullopt;
    }
    // What was looked at may have been swapped for something else since.
    if (::fstat(file.get(), &info) != 0) {
        *problem = SystemReason(errno);
        return std::nullopt;
    }
    if (std::string why = WhyNotASettingsFile(info); !why.empty()) {
        *problem = std::move(why);
        return std::nullopt;
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[65536];
    // One byte beyond the bound is read, to see a file that grew past it.
    while (text.size() <= LARGEST_PROFILE_BYTES) {
        const std::size_t room = LARGEST_PROFILE_BYTES + 1 - text.size();
        const ssize_t count = ::read(file.get(), chunk, room < sizeof chunk ? room : sizeof chunk);
        if (count == 0) return text;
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

std::optional<std::string> ReplaceProfileFile(const std::string& path, const std::string& text) {
    if (std::string why = WhyNotToSave(text.size()); !why.empty()) return why;
    std::string reason;
    auto place = FindSavePlace(path, false, &reason);
    if (!place) return reason;
    const int folder = place->folder.get();

    // A first file is created as any file is, 0666 less the umask; one that replaces another
    // starts private and takes the old one's owner and mode below.
    const mode_t mode = place->existing ? S_IRUSR | S_IWUSR : 0666;
    FileDescriptor file;
    if (!namedTemporaryFiles)
        file = FileDescriptor(::openat(folder, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, mode));
    std::optional<std::string> temporary;  // the new file's name, once it has one
    if (file.get() < 0) {
        // Where the file system has no unnamed files, the new file is named at once.
        if (!namedTemporaryFiles && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return SystemReason(errno);
        temporary = UnderATemporaryName(folder, place->name, [&](const std::string& name) {
            constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
            file = FileDescriptor(::openat(folder, name.c_str(), flags, mode));
            return file.get() >= 0;
        });
        if (!temporary) return SystemReason(errno);
    }
    const auto failed = [&](int error) {
        if (temporary) ::unlinkat(folder, temporary->c_str(), 0);
        return SystemReason(error);
    };
    if (place->existing && !KeepOwnerAndMode(file.get(), *place->existing)) return failed(errno);
    if (!WriteAll(file.get(), text) || ::fsync(file.get()) != 0) return failed(errno);
    if (!temporary) {
        temporary = UnderATemporaryName(folder, place->name, [&](const std::string& name) {
            return LinkUnnamed(file.get(), folder, name);
        });
        if (!temporary) return SystemReason(errno);
    }
    if (!file.close() || ::renameat(folder, temporary->c_str(), folder, place->name.c_str()) != 0)
        return failed(errno);
    // The rename itself is made lasting by syncing the folder that holds it.
    FileDescriptor directory(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() >= 0) ::fsync(directory.get());
    return std::nullopt;
}

}  // namespace platform::profile

namespace platform::testing {

void SetProfileDirectory(const std::string& directory) {
    profile::ProfileDirectoryOverride() = directory;
}

void UseNamedTemporaryFiles(bool named) {
    profile::namedTemporaryFiles = named;
}

}  // namespace platform::testing
