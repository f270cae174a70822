// Reading and editing the text of a profile file: the lines a write must keep, and the
// value a read must find.
#include "platform/profile/profile_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using platform::profile::FindValue;
using platform::profile::IsWritableKey;
using platform::profile::IsWritableSection;
using platform::profile::ListNames;
using platform::profile::RemoveSection;
using platform::profile::SetValue;

// Shared by the read, edit and list tests. Host stands in both [Other] and [Default], with [Other]
// first, so a search that ignored sections would answer other.example. The expected texts of
// several edit cases and the byte counts in ListsKeysAndSections are spelled out from these lines,
// so a change here means changing those too.
const char* const settings =
    "; Wendle settings\n"
    "[Other]\n"
    "Host=other.example\n"
    "\n"
    "[Default]\n"
    "  HOST = time.example.org  \n"
    "; a comment=not a key\n"
    "Interval=60\n"
    "AUTOSTART=1\n"
    "\n"
    "[Last]\n"
    "Key=value\n";

struct ReadCase {
    const char* name;
    const char* text;
    const char* section;
    const char* key;
    // Null and "" are different answers: a missing key or section gives null, while "User=" is
    // found and holds the empty text.
    const char* expected;  // null when nothing is found
};

// Rows print as their names in test listings.
void PrintTo(const ReadCase& row, std::ostream* out) {
    *out << row.name;
}

// The rows fix how a line is taken apart. "User=a=b" splits at its first equals sign, so the value
// is "a=b"; blanks around key and value fall away; a lone carriage return ends a line just as "\n"
// and "\r\n" do. Where a key stands twice, the first copy wins.
const ReadCase readCases[] = {
    {"SectionAndKeyIgnoreCase", settings, "default", "host", "time.example.org"},
    {"BlanksAroundKeyAndValueTrimmed", settings, "Default", "Host", "time.example.org"},
    {"KeyOfAnotherSectionNotSeen", settings, "Default", "Key", nullptr},
    {"FirstSectionWithTheKeyIsItsOwn", settings, "Other", "Host", "other.example"},
    {"CommentIsNoKey", settings, "Default", "; a comment", nullptr},
    {"MissingSection", settings, "Nowhere", "Host", nullptr},
    {"MissingKey", settings, "Default", "User", nullptr},
    {"KeyMatchedInCapitals", settings, "Default", "AutoStart", "1"},
    {"EmptyValueIsFound", "[Default]\nUser=\n", "Default", "User", ""},
    {"ValueMayHoldEquals", "[Default]\nUser=a=b\n", "Default", "User", "a=b"},
    {"CarriageReturnsIgnored", "[Default]\r\nTZ=EST5EDT\r\n", "Default", "TZ", "EST5EDT"},
    {"LastLineWithoutEnd", "[Default]\nTZ=CST6CDT", "Default", "TZ", "CST6CDT"},
    {"KeyBeforeAnySectionIsNobodys", "Host=x\n[Default]\n", "Default", "Host", nullptr},
    {"BlanksInsideSectionHeader", "[ Default ]\nHost=x\n", "Default", "Host", "x"},
    {"EmptyText", "", "Default", "Host", nullptr},
    {"CarriageReturnOnlyLineEnds", "[Other]\rTZ=a\r[Default]\rHost=h\rTZ=b\r", "Default", "TZ",
     "b"},
    {"ExtraCarriageReturnsAreNoPartOfTheValue", "[Default]\nTZ=EST5EDT\r\r\n", "Default", "TZ",
     "EST5EDT"},
    {"FirstOfTwoCopiesIsRead", "[Default]\nTZ=a\nTZ=b\n", "Default", "TZ", "a"},
};

class FindsValues : public ::testing::TestWithParam<ReadCase> {};

TEST_P(FindsValues, InItsSection) {
    const ReadCase& row = GetParam();
    const auto found = FindValue(row.text, row.section, row.key);
    if (row.expected == nullptr) {
        // The message is built only when the expectation fails, that is when there is a value, so
        // the dereference never meets an empty result.
        EXPECT_FALSE(found.has_value()) << *found;
    } else {
        // Must be an ASSERT: the next line dereferences the result, and an EXPECT would go on to
        // do so with nothing found.
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(*found, row.expected);
    }
}

// The row's name becomes part of the test's name, so it has to be unique within the table and made
// of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(ProfileText, FindsValues, ::testing::ValuesIn(readCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One table drives both editing functions. A null key picks RemoveSection; otherwise SetValue is
// called, and a null value passes through to it as the request to delete the key.
struct EditCase {
    const char* name;
    const char* before;
    const char* section;
    const char* key;    // null removes the section
    const char* value;  // null removes the key
    const char* after;
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay in the same
// namespace as EditCase.
void PrintTo(const EditCase& row, std::ostream* out) {
    *out << row.name;
}

// A replaced line is written anew: "  HOST = time.example.org  " becomes "HOST=new.example",
// keeping the key's spelling but not the blanks. In a value each line break character turns into
// one blank, so "root\r\n[Evil]" gives two blanks and cannot open a section. After a text ending
// in "\r", the separating blank line is written as "\r\n", because a bare "\n" would join the "\r"
// before it into a single line end.
const EditCase editCases[] = {
    {"ReplaceInPlaceKeepsKeySpellingAndOtherLines", settings, "DEFAULT", "host", "new.example",
     "; Wendle settings\n[Other]\nHost=other.example\n\n[Default]\nHOST=new.example\n"
     "; a comment=not a key\nInterval=60\nAUTOSTART=1\n\n[Last]\nKey=value\n"},
    {"AddKeyAtTheEndOfItsSectionBeforeTheBlank", settings, "Default", "User", "guest",
     "; Wendle settings\n[Other]\nHost=other.example\n\n[Default]\n  HOST = time.example.org  \n"
     "; a comment=not a key\nInterval=60\nAUTOSTART=1\nUser=guest\n\n[Last]\nKey=value\n"},
    {"AddKeyToTheLastSection", "[Default]\nHost=a\n", "Default", "TZ", "PST8PDT",
     "[Default]\nHost=a\nTZ=PST8PDT\n"},
    {"AddSectionAtTheEndApartByABlank", "[Other]\nA=1\n", "Default", "Host", "h",
     "[Other]\nA=1\n\n[Default]\nHost=h\n"},
    {"FirstWriteMakesTheSection", "", "Default", "Host", "h", "[Default]\nHost=h\n"},
    {"DeleteKeyLeavesTheRest", "[Default]\nHost=a\nTZ=x\nUser=b\n", "Default", "tz", nullptr,
     "[Default]\nHost=a\nUser=b\n"},
    {"DeleteMissingKeyChangesNothing", "[Default]\nHost=a", "Default", "TZ", nullptr,
     "[Default]\nHost=a"},
    {"DeleteKeyOfMissingSectionChangesNothing", "[Other]\nTZ=a\n", "Default", "TZ", nullptr,
     "[Other]\nTZ=a\n"},
    {"DeleteSectionUpToTheNext", settings, "default", nullptr, nullptr,
     "; Wendle settings\n[Other]\nHost=other.example\n\n[Last]\nKey=value\n"},
    {"LineBreaksInValueBecomeBlanks", "[Default]\nUser=a\n", "Default", "User",
     "root\r\n[Evil]\nHost=x", "[Default]\nUser=root  [Evil] Host=x\n"},
    {"CrLfFileStaysCrLf", "[Default]\r\nHost=a\r\n", "Default", "TZ", "x",
     "[Default]\r\nHost=a\r\nTZ=x\r\n"},
    {"EmptyValueIsWritten", "[Default]\nUser=a\n", "Default", "User", "", "[Default]\nUser=\n"},
    {"ValueWithEqualsIsKept", "", "Default", "User", "a=b", "[Default]\nUser=a=b\n"},
    {"ExtraCarriageReturnsOfAnUntouchedLineKept", "[Default]\nz\r\r\nHost=a\n", "Default", "Host",
     "b", "[Default]\nz\r\r\nHost=b\n"},
    {"CrLfLineInAnLfFileKept", "[Default]\nA=1\r\nB=2\n", "Default", "B", "3",
     "[Default]\nA=1\r\nB=3\n"},
    {"LoneCarriageReturnAtTheEndKept", "[Default]\nHost=a\n\r", "Default", "Host", "b",
     "[Default]\nHost=b\n\r"},
    {"UntouchedLastLineKeepsItsMissingEnd", "[Other]\nA=1\n[Default]\nHost=a", "Other", "A", "2",
     "[Other]\nA=2\n[Default]\nHost=a"},
    {"KeyAddedAfterALastLineWithoutEnd", "[Default]\nHost=a", "Default", "TZ", "x",
     "[Default]\nHost=a\nTZ=x\n"},
    {"DeleteKeyDeletesEveryCopyInItsSection", "[Default]\nTZ=a\nHost=x\ntz=b\n[Other]\nTZ=c\n",
     "Default", "TZ", nullptr, "[Default]\nHost=x\n[Other]\nTZ=c\n"},
    {"CarriageReturnOnlyFileStaysSo", "[Default]\rHost=a\r", "Default", "TZ", "x",
     "[Default]\rHost=a\rTZ=x\r"},
    {"BlankLineAfterACrLineStaysALine", "[Other]\nA=1\nB=2\r", "Default", "Host", "h",
     "[Other]\nA=1\nB=2\r\r\n[Default]\nHost=h\n"},
    {"NewLinesTakeTheFilesUsualEnd", "[Default]\r\r\nA=1\nB=2\n", "Default", "C", "3",
     "[Default]\r\r\nA=1\nB=2\nC=3\n"},
};

class EditsText : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditsText, KeepingEverythingElse) {
    const EditCase& row = GetParam();
    const std::string after = row.key == nullptr
                                  ? RemoveSection(row.before, row.section)
                                  : SetValue(row.before, row.section, row.key, row.value);
    // The whole text is compared, so a change to any byte outside the edited line fails the row,
    // line ends included.
    EXPECT_EQ(after, row.after);
}

INSTANTIATE_TEST_SUITE_P(ProfileText, EditsText, ::testing::ValuesIn(editCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileText, WrittenValueReadsBackWhateverItHolds) {
    // Several of these would be read as a comment, a header or a second line if they stood at the
    // start of a line of their own.
    for (const char* value : {"plain", "a=b", "; not a comment", "[Other]", "x\ny", "x\r"}) {
        const std::string text = SetValue(settings, "Default", "User", value);
        const auto found = FindValue(text, "Default", "User");
        ASSERT_TRUE(found.has_value()) << value;
        // Only the line breaks change, and the key stays in its own section.
        std::string expected = value;
        // Works out what should come back: the write turns each line break into a blank and the
        // read trims the end. "x\ny" returns as "x y", while "x\r" is stored as "x " and returns
        // as "x".
        for (char& c : expected)
            if (c == '\n' || c == '\r') c = ' ';
        while (!expected.empty() && expected.back() == ' ') expected.pop_back();
        EXPECT_EQ(*found, expected);
        // Guards the neighbours: the section after the edited one is still readable, and the new
        // key has not landed in the one before it.
        EXPECT_EQ(FindValue(text, "Last", "Key"), "value");
        EXPECT_FALSE(FindValue(text, "Other", "User").has_value());
    }
}

TEST(ProfileText, NamesWithLineBreaksReadBackAsWritten) {
    const std::string text = SetValue("", "Old\rSection", "Host\nName", "h");
    EXPECT_EQ(text, "[Old Section]\nHost Name=h\n");
    // The lookup has to treat line breaks in names as the write does; otherwise a caller could not
    // find again what it stored under the very same name.
    EXPECT_EQ(FindValue(text, "Old\rSection", "Host\nName"), "h");
    // "Old\nSection" reaches the section written as "Old\rSection", since both come down to "Old
    // Section". The length is given because the list holds a zero byte: nine characters and their
    // terminator make 10.
    EXPECT_EQ(ListNames(text, "Old\nSection"), std::string("Host Name\0", 10));
}

// Each refused name would be read back as something else: an equals sign ends the key early, a
// leading semicolon makes a comment, a bracket makes or closes a header, and a name of blanks
// alone is trimmed to nothing.
TEST(ProfileText, NamesThatWouldBreakTheFormAreRefused) {
    EXPECT_TRUE(IsWritableKey("Hourly Rate"));
    EXPECT_FALSE(IsWritableKey(""));
    EXPECT_FALSE(IsWritableKey("a=b"));
    EXPECT_FALSE(IsWritableKey(";Host"));
    EXPECT_FALSE(IsWritableKey("[Host]"));
    EXPECT_FALSE(IsWritableKey(" \r\n"));
    EXPECT_TRUE(IsWritableSection("Default"));
    EXPECT_FALSE(IsWritableSection("De]fault"));
    EXPECT_FALSE(IsWritableSection("  "));
}

TEST(ProfileText, ListsKeysAndSections) {
    // Each name is followed by a zero byte, so the length must be passed or the string would stop
    // at the first one: 5 + 9 + 10 = 24. The commented line is not listed although it holds an
    // equals sign.
    EXPECT_EQ(ListNames(settings, "Default"), std::string("HOST\0Interval\0AUTOSTART\0", 24));
    // A null section asks for the section names instead of keys, in file order: 6 + 8 + 5 = 19
    // bytes.
    EXPECT_EQ(ListNames(settings, nullptr), std::string("Other\0Default\0Last\0", 19));
    EXPECT_EQ(ListNames(settings, "Nowhere"), "");
}

}  // namespace
