// Window texts as bytes, decoded for showing and copied back without overrunning the caller.
#include "platform/windows/text_display.h"

#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {
namespace {

bool IsContinuationByte(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The bytes a lead byte starts, and the range its second byte must fall in, so that no
// character is written longer than it need be, none is a surrogate and none lies beyond
// U+10FFFF; 0 for a byte that starts no character (which is then one of its own).
struct Lead {
    int length;
    unsigned char low;
    unsigned char high;
};

Lead LeadOf(unsigned char byte) {
    if (byte < 0x80) return {1, 0, 0};
    if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF};
    if (byte == 0xE0) return {3, 0xA0, 0xBF};
    if (byte == 0xED) return {3, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x80, 0xBF};
    if (byte == 0xF0) return {4, 0x90, 0xBF};
    if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF};
    if (byte == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

// How far a byte string reads as UTF-8.
struct Utf8Reading {
    std::size_t whole = 0;   // the bytes from the start that are whole, valid characters
    bool cutAtEnd = false;   // all the bytes after them begin one character that was cut off
    bool multiByte = false;  // a character of more than one byte is among the whole ones
};

Utf8Reading ReadUtf8(std::string_view bytes) {
    Utf8Reading reading;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const Lead lead = LeadOf(static_cast<unsigned char>(bytes[at]));
        if (lead.length == 0) break;
        bool valid = true;
        for (int k = 1; k < lead.length && valid; ++k) {
            if (at + static_cast<std::size_t>(k) == bytes.size()) {
                reading.whole = at;
                reading.cutAtEnd = true;
                return reading;
            }
            const auto next = static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]);
            valid = k == 1 ? next >= lead.low && next <= lead.high : IsContinuationByte(next);
        }
        if (!valid) break;
        if (lead.length > 1) reading.multiByte = true;
        at += static_cast<std::size_t>(lead.length);
    }
    reading.whole = at;
    return reading;
}

// Which way a text's bytes are read: the decision is made for the text as a whole.
enum class Encoding { Utf8, CutUtf8, Latin1 };

// A text is UTF-8 when its bytes are; or when they are UTF-8 up to one character cut off at
// their end (as a read of fixed size cuts a reply), as long as a character of more than one
// byte shows the text to be UTF-8: without one, a last byte such as Latin-1's "é" is as
// likely a character of its own. Any other text is Latin-1, one byte one character.
Encoding EncodingOf(const Utf8Reading& reading, std::string_view bytes) {
    if (reading.whole == bytes.size()) return Encoding::Utf8;
    if (reading.cutAtEnd && reading.multiByte) return Encoding::CutUtf8;
    return Encoding::Latin1;
}

constexpr QChar CUT_CHARACTER(0xFFFD);

QString DecodeUtf8(std::string_view bytes) {
    // A byte order mark at the start is a character of the text like any other, not a hint
    // to be swallowed: the text must come back as the bytes it was.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                    QStringConverter::Flag::ConvertInitialBom);
    return utf8.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

QString Decode(std::string_view bytes, Encoding encoding, const Utf8Reading& reading) {
    switch (encoding) {
        case Encoding::Utf8:
            return DecodeUtf8(bytes);
        case Encoding::CutUtf8:
            return DecodeUtf8(bytes.substr(0, reading.whole)) + CUT_CHARACTER;
        case Encoding::Latin1:
            break;
    }
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

// A text shown to a person shows every character it holds and obeys none of those that
// would act rather than be read. C0 controls show as their pictures from the Control
// Pictures block (U+2400 plus the code: NUL as U+2400, ESC as U+241B) and DEL as U+2421; C1
// controls and the bidirectional formatting characters have no pictures and show as the
// replacement character U+FFFD, so that a reply can never reorder the letters around it.
// CR and LF are left for the line split, and TAB stays a tab.
constexpr char16_t CONTROL_PICTURES = 0x2400;
constexpr char16_t DELETE_PICTURE = 0x2421;
constexpr char16_t REPLACEMENT = 0xFFFD;

bool IsDirectionControl(char16_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

char16_t VisibleCharacter(char16_t c) {
    if (c < 0x20 && c != u'\r' && c != u'\n' && c != u'\t') return CONTROL_PICTURES + c;
    if (c == 0x7F) return DELETE_PICTURE;
    if ((c >= 0x80 && c <= 0x9F) || IsDirectionControl(c)) return REPLACEMENT;
    return c;
}

// An ASCII byte that is the character it shows.
bool ShowsAsItIs(char byte) {
    const auto b = static_cast<unsigned char>(byte);
    return b < 0x80 && VisibleCharacter(b) == b;
}

// Where each character of a text read as UTF-8 starts among its bytes, one entry for each of
// the two halves of a character beyond U+FFFF, one for a cut character, and the end last.
std::vector<std::size_t> CharacterStarts(std::string_view bytes, const Utf8Reading& reading) {
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < reading.whole;) {
        const int length = LeadOf(static_cast<unsigned char>(bytes[at])).length;
        starts.push_back(at);
        if (length == 4) starts.push_back(at);
        at += static_cast<std::size_t>(length);
    }
    if (reading.whole < bytes.size()) starts.push_back(reading.whole);
    starts.push_back(bytes.size());
    return starts;
}

}  // namespace

QString DecodeWindowText(std::string_view bytes) {
    const Utf8Reading reading = ReadUtf8(bytes);
    return Decode(bytes, EncodingOf(reading, bytes), reading);
}

EditedText::EditedText(std::string_view given) : given_(given), shown_(DecodeWindowText(given)) {}

std::string EditedText::bytes(const QString& now) const {
    if (now == shown_) return given_;
    const Utf8Reading reading = ReadUtf8(given_);
    const Encoding encoding = EncodingOf(reading, given_);
    if (encoding == Encoding::Latin1) {
        const bool fits =
            std::all_of(now.begin(), now.end(), [](QChar c) { return c.unicode() <= 0xFF; });
        return fits ? now.toLatin1().toStdString() : now.toStdString();
    }
    const std::vector<std::size_t> starts = CharacterStarts(given_, reading);
    const qsizetype shownSize = shown_.size();
    if (starts.size() != static_cast<std::size_t>(shownSize) + 1) return now.toStdString();

    // The characters before and after the change, which keep their bytes.
    qsizetype before = 0;
    while (before < shownSize && before < now.size() && shown_[before] == now[before]) ++before;
    // A cut character that something now follows is cut no more: it is written as the
    // replacement character it showed as, so that the text stays UTF-8.
    if (encoding == Encoding::CutUtf8 && before == shownSize) --before;
    qsizetype after = 0;
    const qsizetype mostAfter = std::min(shownSize, now.size()) - before;
    while (after < mostAfter && shown_[shownSize - 1 - after] == now[now.size() - 1 - after])
        ++after;
    // Never between the two halves of a character beyond U+FFFF.
    if (before > 0 && shown_[before - 1].isHighSurrogate()) --before;
    if (after > 0 && shown_[shownSize - after].isLowSurrogate()) --after;

    std::string result = given_.substr(0, starts[static_cast<std::size_t>(before)]);
    result += now.mid(before, now.size() - before - after).toStdString();
    result += given_.substr(starts[static_cast<std::size_t>(shownSize - after)]);
    return result;
}

QStringList DisplayLines(std::string_view bytes) {
    // Printable ASCII, tabs and line breaks, as nearly every text is, show as they are.
    QString text;
    if (std::all_of(bytes.begin(), bytes.end(), ShowsAsItIs)) {
        text = QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    } else {
        text = DecodeWindowText(bytes);
        for (QChar& c : text) c = QChar(VisibleCharacter(c.unicode()));
    }
    QStringList lines;
    const QChar* chars = text.constData();
    const qsizetype size = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = chars[i].unicode();
        if (c != u'\r' && c != u'\n') continue;
        lines.append(text.mid(start, i - start));
        // A CR and an LF side by side, in either order, are one break.
        if (i + 1 < size && chars[i + 1].unicode() == (c == u'\r' ? u'\n' : u'\r')) ++i;
        start = i + 1;
    }
    lines.append(start == 0 ? text : text.mid(start));
    return lines;
}

int CopyWindowText(std::string_view text, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return 0;
    std::size_t count = std::min(text.size(), static_cast<std::size_t>(size - 1));
    if (count < text.size()) {
        // Step back over the continuation bytes to the character's first byte; drop the
        // character when it does not fit whole.
        std::size_t lead = count;
        while (lead > 0 && count - lead < 3 && IsContinuationByte(text[lead])) --lead;
        const int length = LeadOf(static_cast<unsigned char>(text[lead])).length;
        if (lead < count && length > int(count - lead)) count = lead;
    }
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}

}  // namespace platform
