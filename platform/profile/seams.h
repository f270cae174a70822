// Seams for tests: the folder a test puts in place of the user's settings folder, the way of
// making new files on file systems that have no unnamed ones, a pause at each step of a save
// (where a test lets another writer in), and the clock by which leftovers are judged.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace platform::testing {

// The directory in which bare profile file names live, in place of the user's
// configuration directory (empty restores it).
void SetProfileDirectory(const std::string& directory);
// Saves make their new file under a name from the start, as on file systems that have no
// unnamed files (false restores the unnamed file where there is one).
void UseNamedTemporaryFiles(bool named);

// The steps of a save, in the order it takes them: the file read (also by a read that is no
// save, and again when another writer changed the file), the new file written and synced,
// the new file under its temporary name, the new file renamed over the old one. A save
// whose file changed since it read it goes back from its temporary name to the read.
enum class SaveStep : char { Read = 'R', Written = 'W', Named = 'N', Renamed = 'M' };
// Called as each step is reached, before the next is taken; an empty function removes it.
void SetSaveStepHook(std::function<void(SaveStep)> hook);

// Saves take the time as that far ahead when they judge how old a leftover of an earlier
// save is (zero restores the true time).
void ShiftLeftoverClock(std::chrono::seconds ahead);

}  // namespace platform::testing
