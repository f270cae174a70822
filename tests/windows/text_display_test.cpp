// Window texts: bytes become lines as a person should see them, and copying a text back never
// overruns the caller's buffer or splits a character.
#include "platform/windows/text_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Checks how a window's bytes are decoded, how they are split into lines fit to show, and how a
// text is copied back into a caller's buffer. Bytes that are valid UTF-8 decode as such; otherwise
// each byte becomes one Latin-1 character, except that a last character cut short is tolerated.
// Controls that could steer a display come out as visible signs. Each table drives one
// parameterized test, and the cut rows are built by a function because they stop the same text at
// successive bytes.
struct LinesCase {
    const char* name;
    std::string bytes;
    QStringList lines;
};

void PrintTo(const LinesCase& row, std::ostream* out) {
    *out << row.name;
}

class DisplayLinesTable : public ::testing::TestWithParam<LinesCase> {};

TEST_P(DisplayLinesTable, SplitsAndDecodes) {
    EXPECT_EQ(platform::DisplayLines(GetParam().bytes), GetParam().lines);
}

// CR and LF in either order pair into one break, so two breaks in a row leave an empty line. C0
// controls other than tab and line breaks map to 0x2400 plus their code (0x1B to U+241B), and 0x7F
// to U+2421; C1 and direction controls become U+FFFD. Some literals are split because a hex escape
// would swallow a following letter such as the e of evil.
INSTANTIATE_TEST_SUITE_P(
    Texts, DisplayLinesTable,
    ::testing::Values(
        LinesCase{"CrLfIsOneBreak", "one\r\ntwo", {"one", "two"}},
        LinesCase{"LfCrIsOneBreak", "one\n\rtwo", {"one", "two"}},
        LinesCase{"LoneLfBreaks", "one\ntwo", {"one", "two"}},
        LinesCase{"LoneCrBreaks", "one\rtwo", {"one", "two"}},
        LinesCase{"TwoCrLfMakeAnEmptyLine", "one\r\n\r\ntwo", {"one", "", "two"}},
        LinesCase{"LfCrLfIsTwoBreaks", "a\n\r\nb", {"a", "", "b"}},
        LinesCase{"ValidUtf8Decodes", "caf\xC3\xA9", {QStringLiteral("caf\u00E9")}},
        LinesCase{"InvalidUtf8IsOneByteOneCharacter",
                  "caf\xE9 \xFF",
                  {QStringLiteral("caf\u00E9 \u00FF")}},
        LinesCase{"MarkupStaysCharacters", "<b>x</b>&amp;", {"<b>x</b>&amp;"}},
        LinesCase{"TrailingBreakEndsWithEmptyLine", "x\r\n", {"x", ""}},
        // What a server sends can neither reorder nor hide what is read.
        LinesCase{"RightToLeftOverrideIsShownNotObeyed",
                  "\xE2\x80\xAE"
                  "evil",
                  {QStringLiteral("\uFFFDevil")}},
        LinesCase{"EveryDirectionControlIsShown",
                  "\xD8\x9C\xE2\x80\x8E\xE2\x80\x8F\xE2\x80\xAA\xE2\x80\xAB"
                  "\xE2\x80\xAC\xE2\x80\xAD\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8"
                  "\xE2\x81\xA9",
                  {QString(11, QChar(0xFFFD))}},
        LinesCase{"C0ControlsShowTheirPictures",
                  "a\x01\x1B[31mb\x7F",
                  {QStringLiteral("a\u2401\u241B[31mb\u2421")}},
        LinesCase{"ByteOrderMarkIsACharacterLikeAnyOther",
                  "\xEF\xBB\xBFhi",
                  {QStringLiteral("\uFEFFhi")}},
        LinesCase{"TabStaysATab", "a\tb", {"a\tb"}},
        LinesCase{"C1ControlIsShown",
                  "a\xC2\x85"
                  "b\xC2\x9B",
                  {QStringLiteral("a\uFFFDb\uFFFD")}},
        LinesCase{"C1ControlFromALatin1ByteIsShown", "\x9B\xFF", {QStringLiteral("\uFFFD\u00FF")}},
        LinesCase{"OtherRightToLeftTextIsKept",
                  "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
                  {QStringLiteral("\u05E9\u05DC\u05D5\u05DD")}}),
    [](const auto& info) { return std::string(info.param.name); });

// A reply cut by a read of fixed size can end inside a character: what came whole shows as
// UTF-8, and the cut character as one replacement character, at every byte of the cut.
struct CutCase {
    std::string name;
    std::string bytes;
    QString shown;
};

void PrintTo(const CutCase& row, std::ostream* out) {
    *out << row.name;
}

std::vector<CutCase> CutCases() {
    struct Character {
        const char* name;
        std::string bytes;
        QString decoded;
    };
    const Character characters[] = {
        {"TwoByte", "\xC3\xA9", QStringLiteral("\u00E9")},
        {"ThreeByte", "\xE2\x82\xAC", QStringLiteral("\u20AC")},
        {"FourByte", "\xF0\x9F\x98\x80", QStringLiteral("\U0001F600")},
    };
    const std::string before = "Time from host: ";
    std::vector<CutCase> rows;
    for (const Character& c : characters) {
        // For the three-byte character kept runs 1, 2, 3: the first two rows end in U+FFFD, the
        // last in the decoded character.
        for (std::size_t kept = 1; kept <= c.bytes.size(); ++kept) {
            const bool whole = kept == c.bytes.size();
            // Two whole copies come before the last one, giving the decoder the sign of UTF-8 it
            // needs to treat the end as a cut.
            rows.push_back(
                {std::string(c.name) + (whole ? "Whole" : "CutAfter" + std::to_string(kept)),
                 before + c.bytes + c.bytes + c.bytes.substr(0, kept),
                 QString::fromStdString(before) + c.decoded + c.decoded +
                     (whole ? c.decoded : QString(QChar(0xFFFD)))});
        }
    }
    // Where the text gives no other sign of being UTF-8, or is no UTF-8 before its end, its
    // last byte is one character like every other.
    rows.push_back({"Latin1LastByteIsNoCut", "caf\xE9", QStringLiteral("caf\u00E9")});
    rows.push_back({"CutAfterAsciiOnlyIsLatin1", "abc\xC3", QStringLiteral("abc\u00C3")});
    // 0xFF occurs nowhere in UTF-8, so the valid pair after it is also shown byte by byte.
    rows.push_back({"InvalidBeforeTheCutIsLatin1Whole", "\xFF\xC3\xA9\xC3",
                    QStringLiteral("\u00FF\u00C3\u00A9\u00C3")});
    // The first of the two leads has no continuation byte after it, so the text is invalid before
    // its end and C3 A9 too becomes two characters.
    rows.push_back({"TwoLeadsAtTheEndAreNoCut", "\xC3\xA9\xC3\xC3",
                    QStringLiteral("\u00C3\u00A9\u00C3\u00C3")});
    // UTF-8 leads stop at 0xF4, so 0xF5 cannot be the start of a cut character.
    rows.push_back(
        {"ByteThatStartsNoCharacterIsNoCut", "\xC3\xA9\xF5", QStringLiteral("\u00C3\u00A9\u00F5")});
    // After 0xE0 the next byte must be at least 0xA0; with 0x80 no third byte could complete a
    // valid character.
    rows.push_back(
        {"OverlongStartIsNoCut", "\xC3\xA9\xE0\x80", QStringLiteral("\u00C3\u00A9\u00E0\u0080")});
    // 0xED followed by 0xA0 would begin at U+D800, a surrogate, which UTF-8 excludes.
    rows.push_back(
        {"SurrogateStartIsNoCut", "\xC3\xA9\xED\xA0", QStringLiteral("\u00C3\u00A9\u00ED\u00A0")});
    // 0xF4 followed by 0x90 would begin at U+110000, one past the last code point.
    rows.push_back({"BeyondTheLastCodePointIsNoCut", "\xC3\xA9\xF4\x90",
                    QStringLiteral("\u00C3\u00A9\u00F4\u0090")});
    return rows;
}

class CutText : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutText, ShowsWhatCameWholeAsUtf8) {
    EXPECT_EQ(platform::DecodeWindowText(GetParam().bytes), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Texts, CutText, ::testing::ValuesIn(CutCases()),
                         [](const auto& info) { return info.param.name; });

struct CopyCase {
    const char* name;
    std::string text;
    // The size told to the function, terminator included. Keep it from 1 to 16: the test's buffer
    // has 16 bytes, and reading the result back needs a terminator.
    int size;
    std::string copied;
};

void PrintTo(const CopyCase& row, std::ostream* out) {
    *out << row.name;
}

class CopyWindowTextTable : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyWindowTextTable, StaysWithinTheBuffer) {
    const CopyCase& row = GetParam();
    char buffer[16];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    const int count = platform::CopyWindowText(row.text, buffer, row.size);
    EXPECT_EQ(std::string(buffer), row.copied);
    EXPECT_EQ(count, static_cast<int>(row.copied.size()));
    // Bytes from size on must keep their fill, which catches a write past the stated size even
    // though it stays inside the real array.
    for (int i = row.size; i < 16; ++i) EXPECT_EQ(buffer[i], '#') << "written past size at " << i;
}

// One byte goes to the terminator. Size 3 leaves two, and h with half of C3 A9 falls back to h;
// size 4 takes the pair whole. The bytes ab E9 E9 E9 are no UTF-8, so each is a character and the
// cut after three gives ab E9.
INSTANTIATE_TEST_SUITE_P(
    Texts, CopyWindowTextTable,
    ::testing::Values(CopyCase{"FitsWhole", "host", 8, "host"},
                      CopyCase{"CutToSizeLessOne", "example.org", 5, "exam"},
                      CopyCase{"SizeOneGivesEmpty", "abc", 1, ""},
                      CopyCase{"TwoByteCharacterNotSplit", "h\xC3\xA9llo", 3, "h"},
                      CopyCase{"TwoByteCharacterFitsWhole", "h\xC3\xA9llo", 4, "h\xC3\xA9"},
                      CopyCase{"FourByteCharacterNotSplit", "a\xF0\x9F\x98\x80", 4, "a"},
                      CopyCase{"Latin1BytesCutAnywhere", "ab\xE9\xE9\xE9", 4, "ab\xE9"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
