// Where private profile files live, and reading and replacing one as a whole.
#pragma once

#include <optional>
#include <string>

namespace platform::profile {

// The path of a profile file: a name with a '/' as given, a bare name in the configuration
// directory.
std::string ProfilePath(const std::string& fileName);
// For a bare name, makes the configuration directory's folders that are missing on the way a
// save may take; failures show when the save fails.
void MakeProfileFolders(const std::string& fileName);

// The file's text; empty when there is no such file; nothing when it exists but cannot be
// used (it cannot be read, is no regular file, or is far too large), so that a write never
// replaces what it could not see, and `problem` then tells why. Never waits for a writer.
std::optional<std::string> ReadProfileFile(const std::string& path, std::string* problem);

// Replaces the file with the text atomically: the whole text in a new file beside it, synced,
// then renamed over it, with the owner and mode of the file it replaces; a first file gets the
// mode any new file gets. Through a symbolic link the file the link points to is replaced and
// the link kept, where the link may be followed (save_place.h). The new file has no name
// until it is whole, and then the name `<file>.tmp` for the instant before the rename, so a
// crash leaves no more than that one beside the file, and the next save removes it; where
// something else holds that name, another one is taken. Answers why it failed, or nothing;
// the old file is then left as it was.
std::optional<std::string> ReplaceProfileFile(const std::string& path, const std::string& text);

}  // namespace platform::profile
