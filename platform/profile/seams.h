// Seams for tests: the folder a test puts in place of the user's settings folder.
#pragma once

#include <string>

namespace platform::testing {

// The directory in which bare profile file names live, in place of the user's
// configuration directory (empty restores it).
void SetProfileDirectory(const std::string& directory);

}  // namespace platform::testing
