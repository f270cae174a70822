// Where private profile files live, and reading and replacing one as a whole.
#pragma once

#include <optional>
#include <string>

namespace platform::profile {

// The path of a profile file: a name with a '/' as given, a bare name in the configuration
// directory, which is created when missing if the file is to be written.
enum class Purpose { reading, writing };
std::string ProfilePath(const std::string& fileName, Purpose purpose);

// The file's text; empty when there is no such file; nothing when it exists but cannot be
// read, so that a write never replaces what it could not see (`error` then tells why).
std::optional<std::string> ReadProfileFile(const std::string& path, int* error = nullptr);

// Replaces the file with the text atomically: the whole text in a new file beside it, synced,
// then renamed over it. Through a symbolic link, the file the link points to is replaced and
// the link kept. The new file has no name until it is whole, and then the one fixed name
// `<file>.tmp` for the instant before the rename, so a crash leaves no more than that one
// beside the file, and the next save removes it. Answers 0, or the errno of the step that
// failed; the old file is then left as it was.
int ReplaceProfileFile(const std::string& path, const std::string& text);

}  // namespace platform::profile
