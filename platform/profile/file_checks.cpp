// The kinds and sizes of file that can be settings files, and the words that tell why not.
#include "platform/profile/file_checks.h"

#include <cerrno>
#include <cstring>

namespace platform::profile {
namespace {

std::string Bound() {
    return std::to_string(LARGEST_PROFILE_BYTES >> 20) + " MiB";
}

}  // namespace

// An empty answer means the file can be used. The size is tested last, once the file is known to
// be regular; one of exactly `LARGEST_PROFILE_BYTES` still passes.
std::string WhyNotASettingsFile(const struct stat& info) {
    if (S_ISDIR(info.st_mode)) return SystemReason(EISDIR);
    if (S_ISFIFO(info.st_mode)) return "a named pipe, not a regular file";
    if (S_ISSOCK(info.st_mode)) return "a socket, not a regular file";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device, not a regular file";
    if (!S_ISREG(info.st_mode)) return "not a regular file";
    if (static_cast<std::size_t>(info.st_size) > LARGEST_PROFILE_BYTES)
        return "larger than " + Bound() + ", too large for a settings file";
    return {};
}

// Holds a text to the same bound as `WhyNotASettingsFile`, so a size accepted here is also
// accepted when read back.
std::string WhyNotToSave(std::size_t size) {
    if (size > LARGEST_PROFILE_BYTES)
        return "it would pass " + Bound() + ", too large for a settings file";
    return {};
}

// Copied into a string at once, as a later `strerror` call may overwrite its buffer.
std::string SystemReason(int error) {
    return std::strerror(error);
}

}  // namespace platform::profile
