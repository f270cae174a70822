// A run of writes with random names and values, over a file that starts with random lines:
// every key reads back the last value written to it, so no write lands in the wrong section,
// clobbers another key or lets a value break the file's form. Fixed seed, so a failure can be
// repeated.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include "platform/profile/profile_text.h"

namespace {

using platform::profile::FindValue;
using platform::profile::IsWritableKey;
using platform::profile::IsWritableSection;
using platform::profile::OnOneLine;
using platform::profile::SetValue;

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string RandomText(std::mt19937& random, const char* alphabet, int longest) {
    const std::string letters = alphabet;
    std::uniform_int_distribution<int> length(0, longest);
    std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
    std::string text;
    for (int n = length(random); n > 0; --n) text += letters[pick(random)];
    return text;
}

TEST(ProfileWrites, EveryKeyReadsBackTheLastValueWrittenToIt) {
    std::mt19937 random(1200);
    const char* nameLetters = "DefaultHostTZabc 12=;[]";
    const char* valueLetters = "PST8PDT time.nist.gov 60 ;#=[]\r\n\t";
    int writes = 0;
    for (int file = 0; file < 200; ++file) {
        std::string text = RandomText(random, "[Default]\nHost=x\n; note\r\n=\n[]\n", 60);
        std::map<std::pair<std::string, std::string>, std::string> written;
        for (int write = 0; write < 30; ++write) {
            const std::string section = RandomText(random, nameLetters, 8);
            const std::string key = RandomText(random, nameLetters, 8);
            const std::string value = RandomText(random, valueLetters, 12);
            if (!IsWritableSection(section) || !IsWritableKey(key)) continue;
            text = SetValue(text, section, key, value.c_str());
            ++writes;
            written[{Lower(Trimmed(section)), Lower(Trimmed(key))}] = Trimmed(OnOneLine(value));
        }
        for (const auto& [name, value] : written) {
            const std::optional<std::string> found = FindValue(text, name.first, name.second);
            ASSERT_TRUE(found.has_value()) << "[" << name.first << "] " << name.second << "\n"
                                           << text;
            EXPECT_EQ(*found, value) << "[" << name.first << "] " << name.second << "\n" << text;
        }
    }
    EXPECT_GT(writes, 1000) << "too few of the random names could be written to try anything";
}

}  // namespace
