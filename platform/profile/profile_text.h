// The form of a private profile file as text: finding a value, and the edits a write makes.
// The text is split into lines once; every line a write does not touch keeps its bytes,
// its line end included, so a file comes back exactly as it was but for the edited lines.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::profile {

// One write of the profile calls: a key set to a value or removed (no value), or a whole
// section removed (no key).
struct ProfileEdit {
    std::string section;
    std::optional<std::string> key;
    std::optional<std::string> value;
};

// A profile file's text as lines. Each of CR LF, LF and CR ends a line; a line keeps the
// end it was read with, and lines a write adds take the end the file uses most.
class ProfileText {
   public:
    explicit ProfileText(std::string text);
    ProfileText(const ProfileText&) = delete;
    ProfileText& operator=(const ProfileText&) = delete;
    ProfileText(ProfileText&&) = default;
    ProfileText& operator=(ProfileText&&) = default;

    // The trimmed value of a key in a section (both matched without regard to ASCII case),
    // or nothing when the section or the key is missing.
    std::optional<std::string> find(std::string_view section, std::string_view key) const;

    // The key names of a section, or the section names of the file when `section` is null,
    // each followed by a NUL: the list the text-reading call gives for a null key or section.
    std::string listNames(const char* section) const;

    // Sets a key in a section: the value replaced in place (the key spelled as it stands in
    // the file), or the key added at the end of its section, or the section added at the end
    // of the text. A null value removes every copy of the key in its section. CR and LF in
    // the names and the value become blanks. Answers whether the text changed.
    bool set(std::string_view section, std::string_view key, const char* value);

    // Removes the section: its header and every line up to the next section. Answers whether
    // the text changed.
    bool removeSection(std::string_view section);

    // Makes the write, as set or removeSection does. Answers whether the text changed.
    bool apply(const ProfileEdit& edit);

    // The whole text as it now stands.
    std::string text() const;

   private:
    struct Line {
        std::string_view body;  // without its end
        std::string_view end;   // "\r\n", "\n", "\r", or empty for a last line without one
    };
    struct Span {
        std::size_t header;
        std::size_t end;
    };
    std::optional<Span> findSection(std::string_view section) const;
    void insert(std::size_t at, std::string body);
    void joinAt(std::size_t at);

    // The text as read, then the body of every line written since; a deque, so that the
    // lines' views stay valid as it grows.
    std::deque<std::string> storage_;
    std::vector<Line> lines_;
    std::string_view usualEnd_;
};

// The same rules over a whole text at a time, for a single look or edit.
std::optional<std::string> FindValue(std::string_view text, std::string_view section,
                                     std::string_view key);
std::string ListNames(std::string_view text, const char* section);
std::string SetValue(std::string_view text, std::string_view section, std::string_view key,
                     const char* value);
std::string RemoveSection(std::string_view text, std::string_view section);

// Whether a section or key name can stand in the file without changing its form: not empty,
// no '=' in a key, no ']' in a section, and not starting as a comment or a section header.
bool IsWritableSection(std::string_view section);
bool IsWritableKey(std::string_view key);

// The text with each CR and LF replaced by a blank.
std::string OnOneLine(std::string_view text);

}  // namespace platform::profile
