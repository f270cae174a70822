// The profile files that the calls made while one message is handled work on: each is read
// and parsed once, edited in memory, and written back once, as one atomic replace, when the
// handling of the message ends. Calls made outside any message are each a burst of their own.
// Where another program changed the file since the burst read it, the burst's writes are made
// again in that program's file, which keeps all else that program wrote.
#pragma once

#include <string>

#include "platform/profile/profile_text.h"

namespace platform::profile {

// The text of the profile file of that name (profile_file.h) for the current burst, read at
// its first use in the burst. Null when the file exists but cannot be used (the reason is told
// on stderr).
const ProfileText* BurstText(const std::string& fileName);

// Makes the write in the burst's text of the file, whose missing folders are made at its first
// write, so that the end of the burst saves it. False when the file exists but cannot be used
// (the reason is told on stderr, once per burst).
bool BurstWrite(const std::string& fileName, const ProfileEdit& edit);

// Ends a call: outside any message the burst ends here; answers false when a file it wrote
// back could not be saved.
bool EndCall();

// Writes every changed file back now and forgets what the burst read. A failed save tells
// stderr the file's path and the reason; the old file is then left as it was. Runs by itself
// at the end of each message and when the process exits; a signal handler that ends the
// process by other means calls it first. Answers false when any save failed.
bool SaveProfileWrites();

// The last save that failed: the file's path and the reason, on two lines; empty when the
// last save that had anything to do went well.
const std::string& LastSaveFailure();

}  // namespace platform::profile
