// Temporary names of saves: made of the system, the process and chance, and read back to tell
// a leftover of a save that can no longer run from the new file of a save under way.
#include "platform/profile/detail/temporary_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

#include "platform/profile/detail/file_descriptor.h"
#include "platform/profile/seams.h"

namespace platform::profile {
namespace {

constexpr const char* BOOT_ID = "/proc/sys/kernel/random/boot_id";
constexpr const char* PROCESS_NAMESPACE = "/proc/self/ns/pid";

// A new file unchanged for this long belongs to no save under way: a save changes its new
// file (writes it, names it) within the time its writing and syncing take.
constexpr auto LEFTOVER_AGE = std::chrono::minutes(1);

constexpr std::size_t TAG_DIGITS = 8;
constexpr const char* HEX_DIGITS = "0123456789abcdef";

std::chrono::seconds leftoverClockShift{0};

std::mt19937& Chance() {
    static std::mt19937 chance{std::random_device{}()};
    return chance;
}

std::string Hex(std::uint32_t bits) {
    std::string digits(TAG_DIGITS, '0');
    for (std::size_t i = TAG_DIGITS; i-- > 0; bits >>= 4) digits[i] = HEX_DIGITS[bits & 15];
    return digits;
}

std::optional<std::string> BootId() {
    FileDescriptor file(::open(BOOT_ID, O_RDONLY | O_CLOEXEC));
    char id[64];
    const ssize_t size = file.get() < 0 ? -1 : ::read(file.get(), id, sizeof id);
    if (size <= 0) return std::nullopt;
    return std::string(id, static_cast<std::size_t>(size));
}

std::string MakeSystemTag() {
    const std::optional<std::string> boot = BootId();
    struct stat space {};
    if (!boot || ::stat(PROCESS_NAMESPACE, &space) != 0) return Hex(Chance()());
    // FNV-1a over the boot's id and the namespace's inode.
    std::uint32_t hash = 2166136261u;
    for (const char c : *boot + ":" + std::to_string(space.st_ino)) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return Hex(hash);
}

bool IsHex(std::string_view text) {
    return text.size() == TAG_DIGITS &&
           text.find_first_not_of(HEX_DIGITS) == std::string_view::npos;
}

// The system and the process of a temporary name of the file's, or nothing for any other
// name.
struct Maker {
    std::string_view system;
    pid_t pid;
};

std::optional<Maker> MakerOf(std::string_view entry, const std::string& name) {
    const std::string prefix = name + ".tmp-";
    if (!entry.starts_with(prefix)) return std::nullopt;
    entry.remove_prefix(prefix.size());
    // <system>-<pid>-<chance>
    const std::size_t first = entry.find('-');
    const std::size_t last = entry.rfind('-');
    if (first == std::string_view::npos || first == last) return std::nullopt;
    const std::string_view system = entry.substr(0, first);
    const std::string_view pid = entry.substr(first + 1, last - first - 1);
    if (!IsHex(system) || !IsHex(entry.substr(last + 1)) || pid.empty() || pid.size() > 9 ||
        pid.find_first_not_of("0123456789") != std::string_view::npos || pid[0] == '0')
        return std::nullopt;
    return Maker{system, static_cast<pid_t>(std::stol(std::string(pid)))};
}

bool IsRunning(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

bool UnchangedForAMinute(const struct stat& info) {
    using namespace std::chrono;
    const auto changed = system_clock::time_point(duration_cast<system_clock::duration>(
        seconds(info.st_ctim.tv_sec) + nanoseconds(info.st_ctim.tv_nsec)));
    return system_clock::now() + leftoverClockShift - changed >= LEFTOVER_AGE;
}

bool IsLeftover(const std::string& entry, const std::string& name, const struct stat& info) {
    if (info.st_uid != ::geteuid() || !(S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)))
        return false;
    if (entry == name + ".tmp") return UnchangedForAMinute(info);
    const std::optional<Maker> maker = MakerOf(entry, name);
    if (!maker) return false;
    if (UnchangedForAMinute(info)) return true;
    return maker->system == SystemTag() && !IsRunning(maker->pid);
}

struct CloseDirectory {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

}  // namespace

std::string TemporaryName(const std::string& name, const std::string& system, pid_t pid,
                          std::uint32_t chance) {
    return name + ".tmp-" + system + "-" + std::to_string(pid) + "-" + Hex(chance);
}

std::string NewTemporaryName(const std::string& name) {
    return TemporaryName(name, SystemTag(), ::getpid(), static_cast<std::uint32_t>(Chance()()));
}

const std::string& SystemTag() {
    static const std::string tag = MakeSystemTag();
    return tag;
}

void RemoveLeftovers(int folder, const std::string& name) {
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return;
    const std::unique_ptr<DIR, CloseDirectory> directory(::fdopendir(listed));
    if (!directory) {
        ::close(listed);
        return;
    }
    const std::string start = name + ".tmp";
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(directory.get())) {
        const std::string entryName = entry->d_name;
        if (!entryName.starts_with(start)) continue;
        struct stat info {};
        if (::fstatat(folder, entryName.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            IsLeftover(entryName, name, info))
            leftovers.push_back(entryName);
    }
    for (const std::string& leftover : leftovers) ::unlinkat(folder, leftover.c_str(), 0);
}

}  // namespace platform::profile

namespace platform::testing {

void ShiftLeftoverClock(std::chrono::seconds ahead) {
    profile::leftoverClockShift = ahead;
}

}  // namespace platform::testing
