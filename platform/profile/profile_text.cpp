// The form of a private profile file: "[section]" lines, each followed by "key=value" lines;
// any other line (a comment, a blank, stray text) is kept as it stands through every edit.
#include "platform/profile/profile_text.h"

#include <cstddef>
#include <vector>

#include "platform/windows/fold_case.h"

namespace platform::profile {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool SameName(std::string_view first, std::string_view second) {
    if (first.size() != second.size()) return false;
    for (std::size_t i = 0; i < first.size(); ++i)
        if (FoldCase(first[i]) != FoldCase(second[i])) return false;
    return true;
}

// The file as lines without their ends, and the line end it uses, so that an edit writes
// new lines the way the old ones were written.
struct Lines {
    std::vector<std::string> lines;
    std::string end = "\n";
};

Lines Split(std::string_view text) {
    Lines result;
    bool endSeen = false;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        const bool hasEnd = newline != std::string_view::npos;
        if (hasEnd && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
            if (!endSeen) result.end = "\r\n";
        }
        if (hasEnd) endSeen = true;
        result.lines.emplace_back(line);
        text = hasEnd ? text.substr(newline + 1) : std::string_view();
    }
    return result;
}

std::string Join(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines.lines) {
        text += line;
        text += lines.end;
    }
    return text;
}

// The name of a "[section]" line, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    line.remove_prefix(1);
    const std::size_t close = line.find(']');
    return Trim(line.substr(0, close));
}

struct Entry {
    std::string_view key;
    std::string_view value;
};

// The key and value of a "key=value" line, or nothing for a comment or any other line.
std::optional<Entry> KeyAndValue(std::string_view line) {
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return std::nullopt;
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return Entry{Trim(trimmed.substr(0, equals)), Trim(trimmed.substr(equals + 1))};
}

// The span of lines that belong to a section: its header and the lines up to the next one.
struct Span {
    std::size_t header;
    std::size_t end;
};

std::optional<Span> FindSection(const Lines& lines, std::string_view section) {
    const std::size_t count = lines.lines.size();
    for (std::size_t i = 0; i < count; ++i) {
        const auto name = SectionName(lines.lines[i]);
        if (!name || !SameName(*name, section)) continue;
        std::size_t end = i + 1;
        while (end < count && !SectionName(lines.lines[end])) ++end;
        return Span{i, end};
    }
    return std::nullopt;
}

}  // namespace

std::string OnOneLine(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c == '\r' || c == '\n') c = ' ';
    return result;
}

bool IsWritableSection(std::string_view section) {
    const std::string name = OnOneLine(section);
    return !Trim(name).empty() && name.find(']') == std::string::npos;
}

bool IsWritableKey(std::string_view key) {
    const std::string name = OnOneLine(key);
    const std::string_view trimmed = Trim(name);
    return !trimmed.empty() && trimmed.front() != ';' && trimmed.front() != '[' &&
           trimmed.find('=') == std::string_view::npos;
}

std::optional<std::string> FindValue(std::string_view text, std::string_view section,
                                     std::string_view key) {
    const Lines lines = Split(text);
    const auto span = FindSection(lines, Trim(section));
    if (!span) return std::nullopt;
    for (std::size_t i = span->header + 1; i < span->end; ++i) {
        const auto entry = KeyAndValue(lines.lines[i]);
        if (entry && SameName(entry->key, Trim(key))) return std::string(entry->value);
    }
    return std::nullopt;
}

std::string ListNames(std::string_view text, const char* section) {
    const Lines lines = Split(text);
    std::string names;
    if (section == nullptr) {
        for (const std::string& line : lines.lines) {
            if (const auto name = SectionName(line)) {
                names += *name;
                names += '\0';
            }
        }
        return names;
    }
    const auto span = FindSection(lines, Trim(section));
    if (!span) return names;
    for (std::size_t i = span->header + 1; i < span->end; ++i) {
        if (const auto entry = KeyAndValue(lines.lines[i])) {
            names += entry->key;
            names += '\0';
        }
    }
    return names;
}

std::string SetValue(std::string_view text, std::string_view section, std::string_view key,
                     const char* value) {
    const std::string sectionName(Trim(OnOneLine(section)));
    const std::string keyName(Trim(OnOneLine(key)));
    const std::string newValue = value == nullptr ? std::string() : OnOneLine(value);

    Lines lines = Split(text);
    const auto span = FindSection(lines, sectionName);
    if (!span) {
        if (value == nullptr) return std::string(text);
        // A new section stands apart from the one before it by a blank line.
        if (!lines.lines.empty() && !Trim(lines.lines.back()).empty()) lines.lines.emplace_back();
        lines.lines.push_back("[" + sectionName + "]");
        lines.lines.push_back(keyName + "=" + newValue);
        return Join(lines);
    }

    std::size_t lastFilled = span->header;
    for (std::size_t i = span->header + 1; i < span->end; ++i) {
        const auto entry = KeyAndValue(lines.lines[i]);
        if (entry && SameName(entry->key, keyName)) {
            if (value == nullptr) {
                lines.lines.erase(lines.lines.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                lines.lines[i] = std::string(entry->key) + "=" + newValue;
            }
            return Join(lines);
        }
        if (!Trim(lines.lines[i]).empty()) lastFilled = i;
    }
    if (value == nullptr) return std::string(text);
    // After the section's last filled line, so the blank lines that part it from the next
    // section stay where they are.
    lines.lines.insert(lines.lines.begin() + static_cast<std::ptrdiff_t>(lastFilled + 1),
                       keyName + "=" + newValue);
    return Join(lines);
}

std::string RemoveSection(std::string_view text, std::string_view section) {
    Lines lines = Split(text);
    const auto span = FindSection(lines, Trim(OnOneLine(section)));
    if (!span) return std::string(text);
    lines.lines.erase(lines.lines.begin() + static_cast<std::ptrdiff_t>(span->header),
                      lines.lines.begin() + static_cast<std::ptrdiff_t>(span->end));
    return Join(lines);
}

}  // namespace platform::profile
