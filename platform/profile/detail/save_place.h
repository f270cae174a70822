// Where a save goes, found by following the path one folder and one symbolic link at a time.
// A link owned by root is followed as a folder is. A link of the running user's own is
// followed only to a regular file of that user's (or to no file yet) in a folder of that
// user's, which keeps dotfiles kept elsewhere working. A link that anyone else owns is never
// followed: planted in a user's folder, it must not lead a save run by root into root's files.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "platform/profile/detail/file_descriptor.h"

namespace platform::profile {

struct SavePlace {
    FileDescriptor folder;                // the folder that holds the file (O_PATH)
    std::string name;                     // the file's name in that folder
    std::optional<struct stat> existing;  // the file there now; nothing when there is none yet
};

// The place of the file at the path; nothing when it may not be saved there, and `reason`
// then tells why. With `makeFolders`, missing folders on the way are made, readable by the
// running user alone.
std::optional<SavePlace> FindSavePlace(const std::string& path, bool makeFolders,
                                       std::string* reason);

}  // namespace platform::profile
