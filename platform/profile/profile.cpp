// The private profile calls: each reads the whole file, looks or edits through the text
// rules, and a write replaces the file in one step.
#include "platform/profile/profile.h"

#include <cstring>
#include <optional>
#include <string>

#include "platform/profile/profile_file.h"
#include "platform/profile/profile_text.h"

namespace {

std::optional<std::string> ReadProfile(const char* fileName) {
    using namespace platform::profile;
    return ReadProfileFile(ProfilePath(fileName, Purpose::reading));
}

// The text to give back: a value, a default, or a NUL-separated list of names.
std::string LookUp(const char* section, const char* key, const char* defaultValue,
                   const char* fileName) {
    const std::string fallback = defaultValue == nullptr ? "" : defaultValue;
    if (fileName == nullptr) return fallback;
    const auto text = ReadProfile(fileName);
    if (!text) return fallback;
    if (section == nullptr || key == nullptr) {
        const std::string names = platform::profile::ListNames(*text, section);
        return names.empty() ? fallback : names;
    }
    return platform::profile::FindValue(*text, section, key).value_or(fallback);
}

}  // namespace

int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                            char* buffer, int size, const char* fileName) {
    if (buffer == nullptr || size <= 0) return 0;
    const std::string found = LookUp(section, key, defaultValue, fileName);
    const bool isList = section == nullptr || key == nullptr;
    // A list ends with a second NUL, and so keeps room for both terminators.
    const std::size_t room = static_cast<std::size_t>(size) - (isList && size >= 2 ? 2 : 1);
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
    const auto text = ReadProfile(fileName);
    if (!text) return static_cast<UINT>(defaultValue);
    const auto value = platform::profile::FindValue(*text, section, key);
    if (!value || value->empty() || (*value)[0] < '0' || (*value)[0] > '9')
        return static_cast<UINT>(defaultValue);
    UINT number = 0;
    for (const char c : *value) {
        if (c < '0' || c > '9') break;
        number = static_cast<UINT>(number * 10 + static_cast<UINT>(c - '0'));
    }
    return number;
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName) {
    using namespace platform::profile;
    if (section == nullptr || fileName == nullptr || !IsWritableSection(section)) return FALSE;
    if (key != nullptr && !IsWritableKey(key)) return FALSE;

    const std::string path = ProfilePath(fileName, Purpose::writing);
    const auto text = ReadProfileFile(path);
    if (!text) return FALSE;
    const std::string edited =
        key == nullptr ? RemoveSection(*text, section) : SetValue(*text, section, key, value);
    if (edited == *text) return TRUE;
    return ReplaceProfileFile(path, edited) ? TRUE : FALSE;
}
