// Mounts that only the test's own process sees: a folder made read-only, and a device shown
// at a path of the test's own folder (so that a test never plants anything in /dev). The first
// of them moves the process into a mount namespace of its own.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// Makes the directory read-only for this process: by its mode, or where the test runs as
// the namespace's root (whom modes do not stop) by a read-only mount of it. Answers the errno
// a write into it then fails with, or 0 when it cannot be made read-only here.
int MakeReadOnly(const std::filesystem::path& directory);
// Undoes MakeReadOnly, so that the directory can be removed.
void UndoReadOnly(const std::filesystem::path& directory);

// Shows the device (say /dev/null) at `at`, an empty file that the call makes; false when no
// mount can be made here. Unmount takes it away again.
bool ShowDeviceAt(const std::filesystem::path& device, const std::filesystem::path& at);
void Unmount(const std::filesystem::path& at);

// The resolver's files of the test's own, seen in place of the machine's by this process and
// the lookups it starts: a hosts file at /etc/hosts and, when order is given, a gai.conf at
// /etc/gai.conf, which orders a name's addresses (a "precedence ::ffff:0:0/96 100" line puts
// IPv4 first). The machine's files are never written; the view ends with the object.
class PrivateResolverFiles {
   public:
    explicit PrivateResolverFiles(const std::string& hosts, const std::string& order = "");
    ~PrivateResolverFiles();
    PrivateResolverFiles(const PrivateResolverFiles&) = delete;
    PrivateResolverFiles& operator=(const PrivateResolverFiles&) = delete;

    // False when the files could not be put in place (error() says why).
    bool ready() const { return error_.empty(); }
    const std::string& error() const { return error_; }

   private:
    std::filesystem::path folder_;
    bool hostsShown_ = false;
    bool orderShown_ = false;
    std::string error_;
};

}  // namespace testsupport
