// Replacing a profile file as a whole: a new file beside it, written and synced, then renamed
// over it, so that no torn or empty file is ever left behind, whatever fails; and a look, just
// before the rename, at whether another writer changed the file since it was read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/profile/detail/file_descriptor.h"
#include "platform/profile/detail/profile_file.h"
#include "platform/profile/detail/save_place.h"
#include "platform/profile/detail/temporary_names.h"
#include "platform/profile/file_checks.h"

namespace platform::profile {
namespace {

using testing::SaveStep;

// Names tried for the new file before a save gives up.
constexpr int MOST_TEMPORARY_NAMES = 16;

// Times a save writes its new file when another writer keeps changing the file under it; the
// last time it replaces what it read, so that such a writer cannot keep it from ever landing.
constexpr int MOST_SAVE_ATTEMPTS = 4;

// Set by tests only: no unnamed new files.
bool namedTemporaryFiles = false;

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

// Puts the new file under a temporary name of its own with `place`, which answers false and
// sets errno to EEXIST when the name is taken; answers the name, or nothing (errno tells why).
template <typename Place>
std::optional<std::string> UnderATemporaryName(const std::string& name, Place place) {
    for (int attempt = 0; attempt < MOST_TEMPORARY_NAMES; ++attempt) {
        std::string candidate = NewTemporaryName(name);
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

// Whether the file at the place is still the one the save read, or there is still none.
bool StillAsRead(const SavePlace& place, const std::optional<FileStamp>& read) {
    struct stat now {};
    if (::fstatat(place.folder.get(), place.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT && !read;
    return read && StampOf(now) == *read;
}

// What one attempt at a save came to: the new file in place, the file found changed (and the
// new file gone again), or a failure and its reason.
struct Attempt {
    enum Outcome { SAVED, CHANGED, FAILED } outcome;
    std::string reason;
};

Attempt Failure(int error) {
    return {Attempt::FAILED, SystemReason(error)};
}

// Writes the text into a new file at the place and renames it over the file there, unless
// `read` is given and the file there is no longer the one it stamps.
Attempt SaveOnce(const SavePlace& place, const std::string& text,
                 const std::optional<FileStamp>* read) {
    const int folder = place.folder.get();
    // A first file is created as any file is, 0666 less the umask; one that replaces another
    // starts private and takes the old one's owner and mode below.
    const mode_t mode = place.existing ? S_IRUSR | S_IWUSR : 0666;
    FileDescriptor file;
    if (!namedTemporaryFiles)
        file = FileDescriptor(::openat(folder, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, mode));
    std::optional<std::string> temporary;  // the new file's name, once it has one
    if (file.get() < 0) {
        // Where the file system has no unnamed files, the new file is named at once.
        if (!namedTemporaryFiles && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return Failure(errno);
        temporary = UnderATemporaryName(place.name, [&](const std::string& name) {
            constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
            file = FileDescriptor(::openat(folder, name.c_str(), flags, mode));
            return file.get() >= 0;
        });
        if (!temporary) return Failure(errno);
    }
    const auto failed = [&](int error) {
        if (temporary) ::unlinkat(folder, temporary->c_str(), 0);
        return Failure(error);
    };
    if (place.existing && !KeepOwnerAndMode(file.get(), *place.existing)) return failed(errno);
    if (!WriteAll(file.get(), text) || ::fsync(file.get()) != 0) return failed(errno);
    ReachSaveStep(SaveStep::Written);
    if (!temporary) {
        temporary = UnderATemporaryName(place.name, [&](const std::string& name) {
            return LinkUnnamed(file.get(), folder, name);
        });
        if (!temporary) return Failure(errno);
    }
    ReachSaveStep(SaveStep::Named);
    if (read != nullptr && !StillAsRead(place, *read)) {
        ::unlinkat(folder, temporary->c_str(), 0);
        return {Attempt::CHANGED, {}};
    }
    if (!file.close() || ::renameat(folder, temporary->c_str(), folder, place.name.c_str()) != 0)
        return failed(errno);
    ReachSaveStep(SaveStep::Renamed);
    // The rename itself is made lasting by syncing the folder that holds it.
    FileDescriptor directory(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() >= 0) ::fsync(directory.get());
    return {Attempt::SAVED, {}};
}

}  // namespace

std::optional<std::string> ReplaceProfileFile(const std::string& path,
                                              std::optional<FileStamp> read, std::string text,
                                              const Rebase& rebase) {
    for (int attempt = 1;; ++attempt) {
        if (std::string why = WhyNotToSave(text.size()); !why.empty()) return why;
        std::string reason;
        const auto place = FindSavePlace(path, false, &reason);
        if (!place) return reason;
        if (attempt == 1) RemoveLeftovers(place->folder.get(), place->name);
        const bool last = attempt == MOST_SAVE_ATTEMPTS;
        Attempt result = SaveOnce(*place, text, last ? nullptr : &read);
        if (result.outcome == Attempt::SAVED) return std::nullopt;
        if (result.outcome == Attempt::FAILED) return std::move(result.reason);
        // Another writer's file, read as it now stands, with this save's writes made in it.
        auto current = ReadProfileFile(path, &reason);
        if (!current) return reason;
        text = rebase(std::move(current->text));
        read = current->stamp;
    }
}

}  // namespace platform::profile

namespace platform::testing {

void UseNamedTemporaryFiles(bool named) {
    profile::namedTemporaryFiles = named;
}

}  // namespace platform::testing
