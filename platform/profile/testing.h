// Seams for tests: what a test drives or watches in place of a person, a server or the
// machine. Nothing here is used by the program itself.
#pragma once

#include <string>

namespace platform::testing {

// The directory in which bare profile file names live, in place of the user's
// configuration directory (empty restores it).
void SetProfileDirectory(const std::string& directory);

}  // namespace platform::testing
