// Formatting into fixed buffers and the caseless comparison of texts.
#include "platform/windows/strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace {

// Pins down how wsprintf, lstrcpy, lstrcat and lstrcmpi treat texts, mostly with tables whose rows
// pair an input with the exact result. Each table feeds one parameterized test, and a row's name
// becomes part of the test's name. Ordinary formatting goes through wsprintf into a roomy buffer.
// The cutting tests call FormatText through FormatInto, which lets them state a size, and keep a
// guard byte after the buffer to show an overrun. Returned counts leave out the terminator.
struct NumberCase {
    const char* name;
    const char* format;
    int value;
    const char* expected;
};

// Rows print as their names in test listings.
void PrintTo(const NumberCase& row, std::ostream* out) {
    *out << row.name;
}

// %d and %u read the low 16 bits, so 70000 - 65536 gives 4464 and 40000 - 65536 gives -25536; the
// l prefix widens this to 32 bits. Precision sets a least number of digits with the sign outside
// it, so -7 at .3 is -007, whereas the zero flag fills the whole width: -42 at 05 is -0042.
const NumberCase numberCases[] = {
    {"MinusOneIsSigned", "%d", -1, "-1"},
    {"ShortDirectiveKeepsLow16BitsOnly", "%d", 70000, "4464"},
    {"ShortDirectiveWrapsToNegative", "%d", 40000, "-25536"},
    {"PrecisionGivesAtLeastTwoDigits", "%1.2d", 5, "05"},
    {"PrecisionDoesNotCutLongerNumbers", "%1.2d", 123, "123"},
    {"PrecisionKeepsSignBeforeZeros", "%.3d", -7, "-007"},
    {"WidthPadsWithBlanksOnTheLeft", "%4d", 42, "  42"},
    {"MinusFlagPadsOnTheRight", "%-4d|", 42, "42  |"},
    {"ZeroFlagPadsAfterTheSign", "%05d", -42, "-0042"},
    {"PrecisionCancelsZeroFlag", "%05.3d", 7, "  007"},
    {"UnsignedShortSeesMinusOneAsMax", "%u", -1, "65535"},
    {"HexShortIsLowerCase", "%x", 0xBEEF, "beef"},
    {"HexShortKeepsLow16Bits", "%x", 0x12345, "2345"},
    {"LongKeepsAll32Bits", "%ld", 70000, "70000"},
    {"LongNegative", "%ld", -2147483647 - 1, "-2147483648"},
    {"LongUnsigned", "%lu", -1, "4294967295"},
    {"LongHex", "%lx", 0x12345678, "12345678"},
    {"CharacterDirective", "[%c]", 'A', "[A]"},
    {"DoublePercentIsOnePercent", "%d%%", 50, "50%"},
    {"UnknownDirectiveIsCopied", "%q%d", 3, "%q3"},
    {"PercentAtTheEndIsCopied", "%d%", 3, "3%"},
};

class FormatsNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(FormatsNumbers, AsTheDirectiveAsks) {
    const NumberCase& row = GetParam();
    char buffer[64];
    // The fill leaves no accidental zero byte behind the result, so a missing terminator shows in
    // the comparison.
    std::memset(buffer, 'x', sizeof buffer);
    const int count = wsprintf(buffer, row.format, row.value);
    EXPECT_STREQ(buffer, row.expected);
    EXPECT_EQ(count, static_cast<int>(std::strlen(row.expected)));
}

// GoogleTest needs these names to be unique within the suite and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Wsprintf, FormatsNumbers, ::testing::ValuesIn(numberCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct TextCase {
    const char* name;
    const char* format;
    const char* value;
    const char* expected;
};

void PrintTo(const TextCase& row, std::ostream* out) {
    *out << row.name;
}

// A width is the least number of characters and a precision the most: ab at width 6 gains four
// blanks, abcdef at .3 keeps abc.
const TextCase textCases[] = {
    {"TextIsCopied", "Time from %s: now", "localhost", "Time from localhost: now"},
    {"NullTextSaysNull", "%s", nullptr, "(null)"},
    {"WidthRightAligns", "%6s|", "ab", "    ab|"},
    {"MinusFlagLeftAligns", "%-6s|", "ab", "ab    |"},
    {"PrecisionCutsText", "%.3s", "abcdef", "abc"},
    {"EmptyText", "<%s>", "", "<>"},
};

class FormatsTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(FormatsTexts, AsTheDirectiveAsks) {
    const TextCase& row = GetParam();
    char buffer[64];
    EXPECT_EQ(wsprintf(buffer, row.format, row.value), static_cast<int>(std::strlen(row.expected)));
    EXPECT_STREQ(buffer, row.expected);
}

INSTANTIATE_TEST_SUITE_P(Wsprintf, FormatsTexts, ::testing::ValuesIn(textCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The directive decides how many bits count, whatever integer type the caller passed.
TEST(Wsprintf, DirectiveNotCallerTypeDecidesTheWidth) {
    char buffer[64];
    // %ld keeps 32 bits of the 64-bit argument: 5000000000 - 4294967296 is 705032704.
    wsprintf(buffer, "%ld %d %lu %s", 5000000000LL, static_cast<short>(-3),
             static_cast<unsigned char>(200), "end");
    EXPECT_STREQ(buffer, "705032704 -3 200 end");
}

TEST(Wsprintf, MissingArgumentsShowZeroAndNull) {
    char buffer[64];
    wsprintf(buffer, "%d %s %ld", 7);
    EXPECT_STREQ(buffer, "7 (null) 0");
}

TEST(Wsprintf, SeveralArgumentsInOrder) {
    char buffer[64];
    wsprintf(buffer, "%d:%1.2d:%1.2d %s %ld", 3, 4, 15, "PST", 100000);
    EXPECT_STREQ(buffer, "3:04:15 PST 100000");
}

template <typename... Arguments>
int FormatInto(char* buffer, std::size_t size, const char* format, const Arguments&... arguments) {
    // The extra zero argument keeps the array from being empty when no arguments are given; the
    // count passed on leaves it out.
    const FormatArgument list[] = {FormatArgument(arguments)..., FormatArgument(0)};
    return FormatText(buffer, size, format, list, sizeof...(Arguments));
}

// The byte after the buffer is a guard that no directive may touch.
TEST(Wsprintf, CutsAtTheBufferEndAndTerminates) {
    // Members of type char need no padding, so guard sits directly behind the last buffer byte.
    struct Guarded {
        char buffer[8];
        char guard;
    } text;
    std::memset(&text, '#', sizeof text);
    EXPECT_EQ(FormatInto(text.buffer, sizeof text.buffer, "%s", "a.long.host.name"), 7);
    EXPECT_STREQ(text.buffer, "a.long.");
    EXPECT_EQ(text.guard, '#');

    std::memset(&text, '#', sizeof text);
    // The number is right-aligned behind 19 blanks, so the seven places that fit are blank and the
    // 5 is lost.
    EXPECT_EQ(FormatInto(text.buffer, sizeof text.buffer, "%20d", 5), 7);
    EXPECT_STREQ(text.buffer, "       ");
    EXPECT_EQ(text.guard, '#');

    std::memset(&text, '#', sizeof text);
    EXPECT_EQ(FormatInto(text.buffer, sizeof text.buffer, "ab%ld%ld", 123456, 789012), 7);
    EXPECT_STREQ(text.buffer, "ab12345");
    EXPECT_EQ(text.guard, '#');

    std::memset(&text, '#', sizeof text);
    // Size 1 has room for the terminator alone, so the byte after it must stay as filled.
    EXPECT_EQ(FormatInto(text.buffer, 1, "%s", "x"), 0);
    EXPECT_EQ(text.buffer[0], '\0');
    EXPECT_EQ(text.buffer[1], '#');
}

// A width or precision far past the buffer fills the buffer and ends there: the field is
// cut, never counted out, and a width too big for any integer is no smaller for it.
struct HugeFieldCase {
    const char* name;
    const char* format;
    const char* expected;
};

void PrintTo(const HugeFieldCase& row, std::ostream* out) {
    *out << row.name;
}

// 18446744073709551617 is 2^64 + 1, which wraps to 1 in 64 bits and as a width would print 42
// instead of blanks; 18446744073709551615 is 2^64 - 1, which reads as -1 when taken as signed. The
// left-aligned 42 takes two places and blanks fill the other five, leaving no room for the bar.
const HugeFieldCase hugeFieldCases[] = {
    {"RightAlignedWidthIsAllBlanks", "%999999999d", "       "},
    {"LeftAlignedWidthKeepsTheNumber", "%-999999999d|", "42     "},
    {"ZeroPaddedWidthIsAllZeros", "%0999999999d", "0000000"},
    {"PrecisionIsAllZeros", "%.999999999d", "0000000"},
    {"TextWidthIsAllBlanks", "%999999999s", "       "},
    {"WidthOfAllBitsSet", "%18446744073709551615d", "       "},
    {"WidthPastAnyIntegerDoesNotWrapToSmall", "%18446744073709551617d", "       "},
    {"PrecisionPastAnyInteger", "%.18446744073709551617d", "0000000"},
};

class FormatsHugeFields : public ::testing::TestWithParam<HugeFieldCase> {};

TEST_P(FormatsHugeFields, FillTheBufferAndStop) {
    const HugeFieldCase& row = GetParam();
    struct Guarded {
        char buffer[8];
        char guard;
    } text;
    std::memset(&text, '#', sizeof text);
    // An s in the format marks the text rows, since the argument's type has to match the
    // directive; the number rows hold no s.
    const bool isText = std::strchr(row.format, 's') != nullptr;
    const int count = isText ? FormatInto(text.buffer, sizeof text.buffer, row.format, "ab")
                             : FormatInto(text.buffer, sizeof text.buffer, row.format, 42);
    EXPECT_EQ(count, 7);
    EXPECT_STREQ(text.buffer, row.expected);
    EXPECT_EQ(text.guard, '#');
}

INSTANTIATE_TEST_SUITE_P(Wsprintf, FormatsHugeFields, ::testing::ValuesIn(hugeFieldCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct CompareCase {
    const char* name;
    const char* first;
    const char* second;
    int sign;
};

void PrintTo(const CompareCase& row, std::ostream* out) {
    *out << row.name;
}

// The characters [ and { are 0x5B and 0x7B, apart by 0x20 like a capital and its small letter, so
// folding by that bit alone would call them equal.
const CompareCase compareCases[] = {
    {"EqualTexts", "Time", "Time", 0},
    {"CaseIsIgnored", "DAYTIME", "DayTime", 0},
    {"LessWhenSmallerLetter", "Tovo", "Users", -1},
    {"GreaterWhenLargerLetterWhateverItsCase", "time", "DAYTIME", 1},
    {"PrefixIsLess", "Time", "Timer", -1},
    {"LongerIsGreater", "Timer", "TIME", 1},
    {"EmptyIsLessThanAnything", "", "a", -1},
    {"NonLettersAreNotFolded", "[", "{", -1},
};

class ComparesCaselessly : public ::testing::TestWithParam<CompareCase> {};

// Reduces a result to -1, 0 or 1, since a strcmp-like comparison promises the sign and not the
// size.
int Sign(int value) {
    return (value > 0) - (value < 0);
}

TEST_P(ComparesCaselessly, WithStrcmpSign) {
    const CompareCase& row = GetParam();
    EXPECT_EQ(Sign(lstrcmpi(row.first, row.second)), row.sign);
    EXPECT_EQ(Sign(lstrcmpi(row.second, row.first)), -row.sign);
}

INSTANTIATE_TEST_SUITE_P(Lstrcmpi, ComparesCaselessly, ::testing::ValuesIn(compareCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Lstrcpy, CopyAndAppendCutToTheDestination) {
    struct Guarded {
        char buffer[6];
        char guard;
    } text;
    std::memset(&text, '#', sizeof text);
    // Six bytes hold five characters and the terminator, so the seven-letter text ends after
    // Winso.
    lstrcpy(text.buffer, "Winsock");
    EXPECT_STREQ(text.buffer, "Winso");
    EXPECT_EQ(text.guard, '#');

    lstrcpy(text.buffer, "ab");
    lstrcat(text.buffer, "cdefgh");
    EXPECT_STREQ(text.buffer, "abcde");
    EXPECT_EQ(text.guard, '#');
    EXPECT_EQ(lstrlen(text.buffer), 5);

    // The buffer is already full, so the append must leave the text as it is.
    lstrcat(text.buffer, "more");
    EXPECT_STREQ(text.buffer, "abcde");
}

}  // namespace
