// The form of a private profile file: "[section]" lines, each followed by "key=value" lines;
// any other line (a comment, a blank, stray text) is kept as it stands through every edit.
#include "platform/profile/profile_text.h"

#include <cstddef>
#include <cstring>

#include "platform/windows/fold_case.h"

namespace platform::profile {
namespace {

constexpr std::string_view CR_LF = "\r\n";
constexpr std::string_view LF = "\n";
constexpr std::string_view CR = "\r";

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

}  // namespace

// Lines and their ends are views into the text as read, so that unchanged runs of lines
// are written back as one piece.
ProfileText::ProfileText(std::string text) : usualEnd_(LF) {
    const std::string_view all = storage_.emplace_back(std::move(text));
    const char* const data = all.data();
    const std::size_t size = all.size();
    std::size_t counts[3] = {0, 0, 0};  // CR LF, LF, CR
    std::size_t nextLf = 0;             // where the next LF is, once looked for
    bool lfFound = false;
    for (std::size_t start = 0; start < size;) {
        if (!lfFound || (nextLf < start && nextLf != size)) {
            const void* lf = std::memchr(data + start, '\n', size - start);
            nextLf = lf == nullptr ? size
                                   : static_cast<std::size_t>(static_cast<const char*>(lf) - data);
            lfFound = true;
        }
        const void* found = std::memchr(data + start, '\r', nextLf - start);
        std::size_t stop = nextLf;
        std::size_t endSize = 1;
        if (found != nullptr) {
            stop = static_cast<std::size_t>(static_cast<const char*>(found) - data);
            endSize = stop + 1 == nextLf ? 2 : 1;
        } else if (nextLf == size) {
            lines_.push_back({all.substr(start), {}});
            break;
        }
        const std::string_view end = all.substr(stop, endSize);
        ++counts[end == CR_LF ? 0 : end == LF ? 1 : 2];
        lines_.push_back({all.substr(start, stop - start), end});
        start = stop + endSize;
    }
    if (counts[0] > counts[1] && counts[0] >= counts[2])
        usualEnd_ = CR_LF;
    else if (counts[2] > counts[1] && counts[2] > counts[0])
        usualEnd_ = CR;
}

std::optional<ProfileText::Span> ProfileText::findSection(std::string_view section) const {
    const std::size_t count = lines_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const auto name = SectionName(lines_[i].body);
        if (!name || !SameName(*name, section)) continue;
        std::size_t end = i + 1;
        while (end < count && !SectionName(lines_[end].body)) ++end;
        return Span{i, end};
    }
    return std::nullopt;
}

// A line before `at` that has no end (the file's last) gets one, so that the new line
// starts a line of its own; the new line always ends. A CR before an LF would read as one
// line end, so a blank line after a CR and a CR before a blank line end in CR LF instead.
void ProfileText::insert(std::size_t at, std::string body) {
    if (at > 0 && lines_[at - 1].end.empty()) lines_[at - 1].end = usualEnd_;
    std::string_view end = usualEnd_;
    if (body.empty() && end == LF && at > 0 && lines_[at - 1].end == CR) end = CR_LF;
    if (end == CR && at < lines_.size() && lines_[at].body.empty() && lines_[at].end == LF)
        end = CR_LF;
    const std::string_view stored = storage_.emplace_back(std::move(body));
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Line{stored, end});
}

// After lines before `at` were taken out: a line that ends in CR and a blank line that ends
// in LF now stand together, and read as one line ending in CR LF, so they become that line;
// the bytes stay as they are.
void ProfileText::joinAt(std::size_t at) {
    if (at == 0 || at >= lines_.size() || lines_[at - 1].end != CR || !lines_[at].body.empty() ||
        lines_[at].end != LF)
        return;
    lines_[at - 1].end = CR_LF;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
}

std::optional<std::string> ProfileText::find(std::string_view section, std::string_view key) const {
    // Names are looked for as a write would have written them.
    const auto span = findSection(Trim(OnOneLine(section)));
    if (!span) return std::nullopt;
    const std::string keyName = OnOneLine(key);
    for (std::size_t i = span->header + 1; i < span->end; ++i) {
        const auto entry = KeyAndValue(lines_[i].body);
        if (entry && SameName(entry->key, Trim(keyName))) return std::string(entry->value);
    }
    return std::nullopt;
}

std::string ProfileText::listNames(const char* section) const {
    std::string names;
    if (section == nullptr) {
        for (const Line& line : lines_) {
            if (const auto name = SectionName(line.body)) {
                names += *name;
                names += '\0';
            }
        }
        return names;
    }
    const auto span = findSection(Trim(OnOneLine(section)));
    if (!span) return names;
    for (std::size_t i = span->header + 1; i < span->end; ++i) {
        if (const auto entry = KeyAndValue(lines_[i].body)) {
            names += entry->key;
            names += '\0';
        }
    }
    return names;
}

bool ProfileText::set(std::string_view section, std::string_view key, const char* value) {
    const std::string sectionName(Trim(OnOneLine(section)));
    const std::string keyName(Trim(OnOneLine(key)));
    const std::string newValue = value == nullptr ? std::string() : OnOneLine(value);

    const auto span = findSection(sectionName);
    if (!span) {
        if (value == nullptr) return false;
        // A new section stands apart from the one before it by a blank line.
        if (!lines_.empty() && !Trim(lines_.back().body).empty()) insert(lines_.size(), "");
        insert(lines_.size(), "[" + sectionName + "]");
        insert(lines_.size(), keyName + "=" + newValue);
        return true;
    }

    if (value == nullptr) {
        std::size_t kept = span->header + 1;
        for (std::size_t i = span->header + 1; i < span->end; ++i) {
            const auto entry = KeyAndValue(lines_[i].body);
            if (!entry || !SameName(entry->key, keyName)) lines_[kept++] = lines_[i];
        }
        if (kept == span->end) return false;
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(kept),
                     lines_.begin() + static_cast<std::ptrdiff_t>(span->end));
        // Lines that stay keep their places, so a CR line and a blank LF line can meet
        // anywhere in the section and at its end.
        for (std::size_t i = kept; i > span->header; --i) joinAt(i);
        return true;
    }

    std::size_t lastFilled = span->header;
    for (std::size_t i = span->header + 1; i < span->end; ++i) {
        const auto entry = KeyAndValue(lines_[i].body);
        if (entry && SameName(entry->key, keyName)) {
            std::string body = std::string(entry->key) + "=" + newValue;
            if (body == lines_[i].body) return false;
            lines_[i].body = storage_.emplace_back(std::move(body));
            return true;
        }
        if (!Trim(lines_[i].body).empty()) lastFilled = i;
    }
    // After the section's last filled line, so the blank lines that part it from the next
    // section stay where they are.
    insert(lastFilled + 1, keyName + "=" + newValue);
    return true;
}

bool ProfileText::removeSection(std::string_view section) {
    const auto span = findSection(Trim(OnOneLine(section)));
    if (!span) return false;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(span->header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(span->end));
    joinAt(span->header);
    return true;
}

bool ProfileText::apply(const ProfileEdit& edit) {
    if (!edit.key) return removeSection(edit.section);
    return set(edit.section, *edit.key, edit.value ? edit.value->c_str() : nullptr);
}

std::string ProfileText::text() const {
    std::size_t size = 0;
    for (const Line& line : lines_) size += line.body.size() + line.end.size();
    std::string text;
    text.reserve(size);
    // Pieces that lie one after the other in memory (untouched lines) are copied as one.
    const char* runStart = nullptr;
    std::size_t runSize = 0;
    const auto add = [&](std::string_view piece) {
        if (piece.empty()) return;
        if (runStart != nullptr && runStart + runSize == piece.data()) {
            runSize += piece.size();
            return;
        }
        if (runStart != nullptr) text.append(runStart, runSize);
        runStart = piece.data();
        runSize = piece.size();
    };
    for (const Line& line : lines_) {
        add(line.body);
        add(line.end);
    }
    if (runStart != nullptr) text.append(runStart, runSize);
    return text;
}

std::optional<std::string> FindValue(std::string_view text, std::string_view section,
                                     std::string_view key) {
    return ProfileText(std::string(text)).find(section, key);
}

std::string ListNames(std::string_view text, const char* section) {
    return ProfileText(std::string(text)).listNames(section);
}

std::string SetValue(std::string_view text, std::string_view section, std::string_view key,
                     const char* value) {
    ProfileText lines{std::string(text)};
    return lines.set(section, key, value) ? lines.text() : std::string(text);
}

std::string RemoveSection(std::string_view text, std::string_view section) {
    ProfileText lines{std::string(text)};
    return lines.removeSection(section) ? lines.text() : std::string(text);
}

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

}  // namespace platform::profile
