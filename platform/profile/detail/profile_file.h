// Where private profile files live, and reading and replacing one as a whole.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/profile/seams.h"

namespace platform::profile {

// The path of a profile file: a name with a '/' as given, a bare name in the configuration
// directory.
std::string ProfilePath(const std::string& fileName);
// For a bare name, makes the configuration directory's folders that are missing on the way a
// save may take; failures show when the save fails.
void MakeProfileFolders(const std::string& fileName);

// What tells one version of a file from the next: which file it is, its size and its times of
// change. A writer that replaces the file makes another file; one that writes into it changes
// its times.
struct FileStamp {
    dev_t device;
    ino_t inode;
    off_t size;
    std::int64_t modified;  // nanoseconds
    std::int64_t changed;
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const struct stat& info);

// A profile file as read: its text, and the stamp of the file it came from; no stamp when
// there was no file.
struct ProfileFileText {
    std::string text;
    std::optional<FileStamp> stamp;
};

// The file's text; empty when there is no such file; nothing when it exists but cannot be
// used (it cannot be read, is no regular file, or is far too large), so that a write never
// replaces what it could not see, and `problem` then tells why. Never waits for a writer.
std::optional<ProfileFileText> ReadProfileFile(const std::string& path, std::string* problem);

// The text to save instead, made from the text the file holds now.
using Rebase = std::function<std::string(std::string current)>;

// Replaces the file with the text atomically: the whole text in a new file beside it, synced,
// then renamed over it, with the owner and mode of the file it replaces; a first file gets the
// mode any new file gets. Through a symbolic link the file the link points to is replaced and
// the link kept, where the link may be followed (save_place.h). The new file has no name
// until it is whole, and then one of this save's own (temporary_names.h) for the instant
// before the rename; leftovers of earlier saves are removed as it starts.
//
// Just before the rename the file must still be the one `read` stamps: when another writer
// changed it meanwhile, the save reads it again and saves what `rebase` makes of it instead,
// a few times at most, and then replaces what it last read. Answers why it failed, or
// nothing; the old file is then left as it was.
std::optional<std::string> ReplaceProfileFile(const std::string& path,
                                              std::optional<FileStamp> read, std::string text,
                                              const Rebase& rebase);

// Tells a test's hook that a save reached the step.
void ReachSaveStep(testing::SaveStep step);

}  // namespace platform::profile
