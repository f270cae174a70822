// Mounts in a mount namespace of the test process's own, which vanish with the process.
#include "support/private_mounts.h"

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace testsupport {
namespace {

namespace fs = std::filesystem;

// Done once per process, and a failure is remembered as well. The mounts are made private because
// a new namespace can inherit shared ones, through which later mounts would spread back to the
// machine's.
bool OwnMountNamespace() {
    static const bool made = unshare(CLONE_NEWNS) == 0 &&
                             mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return made;
}

}  // namespace

int MakeReadOnly(const fs::path& directory) {
    fs::permissions(directory, fs::perms::owner_read | fs::perms::owner_exec);
    const fs::path probe = directory / "probe";
    // Trying a real write shows whether the mode is enough; root gets past it and goes on to the
    // mount.
    if (std::FILE* file = std::fopen(probe.c_str(), "w"); file == nullptr)
        return EACCES;
    else
        std::fclose(file);
    fs::remove(probe);
    fs::permissions(directory, fs::perms::owner_all);
    // Takes two steps because the kernel ignores the read-only flag on the call that first makes a
    // bind mount.
    if (!OwnMountNamespace() ||
        mount(directory.c_str(), directory.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, directory.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return 0;
    return EROFS;
}

void UndoReadOnly(const fs::path& directory) {
    // Where the mode alone was enough there is no mount here; the call then fails and its result
    // is ignored.
    umount2(directory.c_str(), MNT_DETACH);
    fs::permissions(directory, fs::perms::owner_all);
}

bool ShowDeviceAt(const fs::path& device, const fs::path& at) {
    // A bind mount needs an existing target of the same kind, so an empty file is made first.
    std::ofstream{at};
    return OwnMountNamespace() && mount(device.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

void Unmount(const fs::path& at) {
    // MNT_DETACH takes the mount out of view even while something still has it open.
    umount2(at.c_str(), MNT_DETACH);
}

namespace {

constexpr const char* HOSTS_FILE = "/etc/hosts";
constexpr const char* ORDER_FILE = "/etc/gai.conf";

// Binds the file over target, which must exist: nothing is written at target.
bool Show(const fs::path& file, const char* target, std::string* error) {
    if (!fs::is_regular_file(target)) {
        *error = std::string(target) + " is missing here: nothing to show a file of ours at";
        return false;
    }
    if (!OwnMountNamespace() || mount(file.c_str(), target, nullptr, MS_BIND, nullptr) != 0) {
        *error = std::string("mount --bind over ") + target + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

PrivateResolverFiles::PrivateResolverFiles(const std::string& hosts, const std::string& order) {
    char pattern[] = "/tmp/wendle-resolver.XXXXXX";
    // mkdtemp writes the chosen name into the pattern itself, which is why that is an array.
    if (mkdtemp(pattern) == nullptr) {
        error_ = std::string("mkdtemp: ") + std::strerror(errno);
        return;
    }
    folder_ = pattern;
    std::ofstream(folder_ / "hosts") << hosts;
    hostsShown_ = Show(folder_ / "hosts", HOSTS_FILE, &error_);
    // An empty order leaves the machine's gai.conf in view and is no error.
    if (!hostsShown_ || order.empty()) return;
    std::ofstream(folder_ / "gai.conf") << order;
    orderShown_ = Show(folder_ / "gai.conf", ORDER_FILE, &error_);
}

PrivateResolverFiles::~PrivateResolverFiles() {
    // Each file has its own flag, so a constructor that failed halfway is undone exactly as far as
    // it came.
    if (orderShown_) Unmount(ORDER_FILE);
    if (hostsShown_) Unmount(HOSTS_FILE);
    // With an error code remove_all reports failure instead of throwing out of the destructor.
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

}  // namespace testsupport
