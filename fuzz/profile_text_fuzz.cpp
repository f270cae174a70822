// Any text as a profile file and any run of writes over it: the text comes back byte for byte
// when nothing is written; every line that a write does not touch stays, bytes and order; and
// at the end every key written reads back its last value, every key deleted reads as missing.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/profile/profile_text.h"

namespace {

using platform::profile::IsWritableKey;
using platform::profile::IsWritableSection;
using platform::profile::OnOneLine;
using platform::profile::ProfileText;

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The lines of a text with their ends, each of CR LF, LF and CR ending one.
std::vector<std::string> RawLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        lines.push_back(text.substr(start, i + 1 - start));
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Whether a line is a "key=value" line of the key, wherever it stands.
bool IsLineOfKey(const std::string& raw, const std::string& key) {
    std::string line = raw;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '[') return false;
    const std::size_t equals = line.find('=');
    return equals != std::string::npos && Lower(Trim(line.substr(0, equals))) == key;
}

// Every old line but the key's own stands in the new text, in order and byte for byte, its
// end included; a last line without an end may have gained one. (Where an edit brings a line
// that ends in CR next to a blank line that ends in LF, the two read as one line afterwards,
// so the lines are looked for as bytes, not as lines of the new text.)
void CheckUntouchedLinesKept(const std::string& before, const std::string& after,
                             const std::string& key) {
    const std::vector<std::string> old = RawLines(before);
    std::size_t at = 0;
    for (const std::string& line : old) {
        if (IsLineOfKey(line, key)) continue;
        const std::size_t found = after.find(line, at);
        if (found == std::string::npos) std::abort();
        at = found + line.size();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string original = input.ConsumeRandomLengthString(4096);
    ProfileText text{original};
    if (text.text() != original) std::abort();

    std::map<std::pair<std::string, std::string>, std::optional<std::string>> written;
    while (input.remaining_bytes() > 0) {
        const bool remove = input.ConsumeBool();
        const std::string section = input.ConsumeRandomLengthString(16);
        const std::string key = input.ConsumeRandomLengthString(16);
        // A value reaches the calls as a C string, so it ends at its first NUL.
        const std::string value = input.ConsumeRandomLengthString(64).c_str();
        if (!IsWritableSection(section) || !IsWritableKey(key)) continue;
        const std::string before = text.text();
        const bool changed = text.set(section, key, remove ? nullptr : value.c_str());
        const std::string after = text.text();
        if (changed == (after == before)) std::abort();
        const std::string keyName = Lower(Trim(OnOneLine(key)));
        CheckUntouchedLinesKept(before, after, keyName);
        written[{Lower(Trim(OnOneLine(section))), keyName}] =
            remove ? std::nullopt : std::optional(Trim(OnOneLine(value)));
    }

    // What the file holds reads the same once read again.
    const ProfileText reread{text.text()};
    if (reread.text() != text.text()) std::abort();
    for (const auto& [name, value] : written) {
        if (reread.find(name.first, name.second) != value) std::abort();
        if (text.find(name.first, name.second) != value) std::abort();
    }
    return 0;
}
