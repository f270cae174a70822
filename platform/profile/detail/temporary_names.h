// The names saves give their new files beside the file they replace, and the leftovers of saves
// that ended before their rename. Each save's new file has a name of its own,
// "<file>.tmp-<system>-<process id>-<chance>", so that no save can take, remove or rename
// another's: two copies of the program saving at once each rename their own file.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace platform::profile {

// A name of this process's own for a new file beside the file `name`; a new one each call.
std::string NewTemporaryName(const std::string& name);

// The name that a save of the process `pid` on the system tagged `system` gives its new file;
// `chance` tells apart the names of one process.
std::string TemporaryName(const std::string& name, const std::string& system, pid_t pid,
                          std::uint32_t chance);

// Eight hex digits that stand for this boot of this machine and this process's process
// namespace: the same for every process whose ids this one sees, so that a process id in a
// name of that tag can be looked up. Where the system cannot be told, a tag of chance that
// no other process has.
const std::string& SystemTag();

// Removes from the folder what the saves of the file `name` left behind that no running save
// can be using: a new file whose process, on this system, is gone, or one that has not changed
// for a minute (as is the fixed "<file>.tmp" that earlier versions used). Only the running
// user's own files and links go; nothing else is touched, and nothing that fails here stops
// a save, which never needs these names.
void RemoveLeftovers(int folder, const std::string& name);

}  // namespace platform::profile
