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
// read, so that a write never replaces what it could not see.
std::optional<std::string> ReadProfileFile(const std::string& path);

// Replaces the file with the text atomically: a temporary file beside it, synced, renamed
// over it. On failure the old file is left as it was and the answer is false.
bool ReplaceProfileFile(const std::string& path, const std::string& text);

}  // namespace platform::profile
