// The form of a private profile file as text: finding a value, and the edits a write makes.
// Pure functions over the file's whole text, so that every rule can be tried on a string.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::profile {

// The trimmed value of a key in a section (both matched without regard to ASCII case), or
// nothing when the section or the key is missing.
std::optional<std::string> FindValue(std::string_view text, std::string_view section,
                                     std::string_view key);

// The key names of a section, or the section names of the file when `section` is null, each
// followed by a NUL: the list the text-reading call gives for a null key or section.
std::string ListNames(std::string_view text, const char* section);

// The text after setting a key in a section: the value replaced in place (the key spelled as
// it stands in the file), or the key added at the end of its section, or the section added at
// the end of the text. A null value removes the key. CR and LF in the names and the value
// become blanks.
std::string SetValue(std::string_view text, std::string_view section, std::string_view key,
                     const char* value);

// The text without the section: its header and every line up to the next section.
std::string RemoveSection(std::string_view text, std::string_view section);

// Whether a section or key name can stand in the file without changing its form: not empty,
// no '=' in a key, no ']' in a section, and not starting as a comment or a section header.
bool IsWritableSection(std::string_view section);
bool IsWritableKey(std::string_view key);

// The text with each CR and LF replaced by a blank.
std::string OnOneLine(std::string_view text);

}  // namespace platform::profile
