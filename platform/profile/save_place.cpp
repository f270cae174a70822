// Following a path to the place of a save: each step looked at without following it, each
// folder opened before the next step, so that what was checked is what the save uses.
#include "platform/profile/detail/save_place.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>

#include "platform/profile/file_checks.h"

namespace platform::profile {
namespace {

constexpr int MOST_LINKS = 40;
constexpr mode_t NEW_FOLDER_MODE = S_IRWXU;

constexpr const char* OTHERS_LINK = "it is reached through a symbolic link that another user owns";
constexpr const char* OTHERS_FILE = "a symbolic link leads to a file that another user owns";
constexpr const char* OTHERS_FOLDER = "a symbolic link leads into a folder that another user owns";

// The steps of a path, without empty ones and ".".
std::deque<std::string> Steps(const std::string& path) {
    std::deque<std::string> steps;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string step = path.substr(start, end - start);
        if (!step.empty() && step != ".") steps.push_back(std::move(step));
        start = end + 1;
    }
    return steps;
}

FileDescriptor OpenFolder(int at, const char* name) {
    return FileDescriptor(::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

std::optional<SavePlace> Refuse(std::string* reason, std::string why) {
    *reason = std::move(why);
    return std::nullopt;
}

// The place once the path has been walked: the kind of file that is there, and for a path
// that went through a link of the user's own, the owners of the file and its folder.
std::optional<SavePlace> Check(SavePlace place, bool throughOwnLink, std::string* reason) {
    if (place.existing) {
        if (std::string why = WhyNotASettingsFile(*place.existing); !why.empty())
            return Refuse(reason, std::move(why));
    }
    if (!throughOwnLink) return place;
    if (place.existing && place.existing->st_uid != ::geteuid()) return Refuse(reason, OTHERS_FILE);
    struct stat folder {};
    if (::fstat(place.folder.get(), &folder) != 0) return Refuse(reason, SystemReason(errno));
    if (folder.st_uid != ::geteuid()) return Refuse(reason, OTHERS_FOLDER);
    return place;
}

}  // namespace

std::optional<SavePlace> FindSavePlace(const std::string& path, bool makeFolders,
                                       std::string* reason) {
    std::deque<std::string> steps = Steps(path);
    FileDescriptor folder = OpenFolder(AT_FDCWD, path.starts_with('/') ? "/" : ".");
    bool throughOwnLink = false;
    int links = 0;
    while (!steps.empty()) {
        if (folder.get() < 0) return Refuse(reason, SystemReason(errno));
        const std::string step = std::move(steps.front());
        steps.pop_front();
        const bool last = steps.empty();
        if (step == "..") {
            if (last) return Refuse(reason, SystemReason(EISDIR));
            folder = OpenFolder(folder.get(), "..");
            continue;
        }

        struct stat info {};
        if (::fstatat(folder.get(), step.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) return Refuse(reason, SystemReason(errno));
            if (last) return Check({std::move(folder), step, std::nullopt}, throughOwnLink, reason);
            if (!makeFolders ||
                (::mkdirat(folder.get(), step.c_str(), NEW_FOLDER_MODE) != 0 && errno != EEXIST))
                return Refuse(reason, SystemReason(makeFolders ? errno : ENOENT));
            steps.push_front(step);  // looked at again, now that it is there
            continue;
        }

        if (S_ISLNK(info.st_mode)) {
            if (++links > MOST_LINKS) return Refuse(reason, SystemReason(ELOOP));
            if (info.st_uid != 0 && info.st_uid != ::geteuid()) return Refuse(reason, OTHERS_LINK);
            throughOwnLink = throughOwnLink || info.st_uid != 0;
            char target[PATH_MAX];
            const ssize_t length = ::readlinkat(folder.get(), step.c_str(), target, sizeof target);
            if (length < 0) return Refuse(reason, SystemReason(errno));
            if (length == 0 || static_cast<std::size_t>(length) == sizeof target)
                return Refuse(reason, SystemReason(length == 0 ? ENOENT : ENAMETOOLONG));
            const std::string followed(target, static_cast<std::size_t>(length));
            if (followed.starts_with('/')) folder = OpenFolder(AT_FDCWD, "/");
            std::deque<std::string> more = Steps(followed);
            steps.insert(steps.begin(), more.begin(), more.end());
            if (steps.empty()) return Refuse(reason, SystemReason(EISDIR));  // a link to "/"
            continue;
        }

        if (last) return Check({std::move(folder), step, info}, throughOwnLink, reason);
        if (!S_ISDIR(info.st_mode)) return Refuse(reason, SystemReason(ENOTDIR));
        folder = OpenFolder(folder.get(), step.c_str());
    }
    return Refuse(reason, SystemReason(EISDIR));  // the path names a folder
}

}  // namespace platform::profile
