// The private profile calls: each looks or edits through the text rules, on the file as the
// current burst of calls holds it; the burst writes the file back in one step.
#include "platform/profile/profile.h"

#include <cstring>
#include <string>

#include "platform/profile/detail/profile_burst.h"
#include "platform/profile/detail/profile_file.h"
#include "platform/profile/profile_text.h"

namespace {

using platform::profile::ProfileText;

// The pointer leads into the burst's own copy of the file and dies when the burst is saved, which
// EndCall may do at once; callers copy out what they need first. A missing file gives an empty
// text, one that cannot be used gives null.
const ProfileText* ReadProfile(const char* fileName) {
    using namespace platform::profile;
    return BurstText(fileName);
}

// The text to give back: a value, a default, or a NUL-separated list of names.
std::string LookUp(const char* section, const char* key, const char* defaultValue,
                   const char* fileName) {
    const std::string fallback = defaultValue == nullptr ? "" : defaultValue;
    if (fileName == nullptr) return fallback;
    const ProfileText* text = ReadProfile(fileName);
    if (text == nullptr) return fallback;
    // A null section lists the sections, whatever the key; a section with a null key lists that
    // section's keys.
    if (section == nullptr || key == nullptr) {
        const std::string names = text->listNames(section);
        return names.empty() ? fallback : names;
    }
    // A key that is there with nothing after its '=' gives an empty text, not the default.
    return text->find(section, key).value_or(fallback);
}

}  // namespace

int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                            char* buffer, int size, const char* fileName) {
    if (buffer == nullptr || size <= 0) return 0;
    const std::string found = LookUp(section, key, defaultValue, fileName);
    platform::profile::EndCall();
    const bool isList = section == nullptr || key == nullptr;
    // A list ends with a second NUL, and so keeps room for both terminators.
    const std::size_t room = static_cast<std::size_t>(size) - (isList && size >= 2 ? 2 : 1);
    // Each listed name carries its own NUL, which counts: "a" and "bc" make 5 bytes. With a size
    // of 5, room is 3, so "a", NUL, "b" is copied, two NULs follow and the answer is 3.
    const std::size_t count = found.size() < room ? found.size() : room;
    std::memcpy(buffer, found.data(), count);
    buffer[count] = '\0';
    if (isList && size >= 2) buffer[count + 1] = '\0';
    return static_cast<int>(count);
}

UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                          const char* fileName) {
    if (section == nullptr || key == nullptr || fileName == nullptr)
        return static_cast<UINT>(defaultValue);
    const ProfileText* text = ReadProfile(fileName);
    // Found as a copy, so it outlives the EndCall below.
    const auto value = text == nullptr ? std::nullopt : text->find(section, key);
    platform::profile::EndCall();
    // The value must start with a digit: "12px" reads as 12, while "-5" gives the default.
    if (!value || value->empty() || (*value)[0] < '0' || (*value)[0] > '9')
        return static_cast<UINT>(defaultValue);
    UINT number = 0;
    for (const char c : *value) {
        if (c < '0' || c > '9') break;
        // Too large a number wraps around, as unsigned arithmetic does.
        number = static_cast<UINT>(number * 10 + static_cast<UINT>(c - '0'));
    }
    return number;
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName) {
    using namespace platform::profile;
    if (section == nullptr && key == nullptr && value == nullptr)
        return SaveProfileWrites() ? TRUE : FALSE;
    // Refused before the burst is touched, since a name holding ']' would not read back as
    // written.
    if (section == nullptr || fileName == nullptr || !IsWritableSection(section)) return FALSE;
    if (key != nullptr && !IsWritableKey(key)) return FALSE;

    // Without a key the edit removes the section, even when a value is given.
    ProfileEdit edit{section, std::nullopt, std::nullopt};
    if (key != nullptr) edit.key = key;
    if (value != nullptr) edit.value = value;
    const bool written = BurstWrite(fileName, edit);
    // Called even when the write was refused, to end the burst it opened. While a message is
    // handled this answers true with nothing saved yet.
    const bool saved = EndCall();
    return written && saved ? TRUE : FALSE;
}

int GetProfileSaveFailure(char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return 0;
    const std::string& failure = platform::profile::LastSaveFailure();
    const std::size_t room = static_cast<std::size_t>(size) - 1;
    const std::size_t count = failure.size() < room ? failure.size() : room;
    std::memcpy(buffer, failure.data(), count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}
