// Seams for tests: the folder a test puts in place of the user's settings folder, and the
// way of making new files on file systems that have no unnamed ones.
#pragma once

#include <string>

namespace platform::testing {

// The directory in which bare profile file names live, in place of the user's
// configuration directory (empty restores it).
void SetProfileDirectory(const std::string& directory);
// Saves make their new file under a name from the start, as on file systems that have no
// unnamed files (false restores the unnamed file where there is one).
void UseNamedTemporaryFiles(bool named);

}  // namespace platform::testing
