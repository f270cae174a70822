// Window texts as bytes, decoded for showing and copied back without overrunning the caller.
#include "platform/windows/text_display.h"

#include <QStringDecoder>
#include <algorithm>
#include <cstring>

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

}  // namespace

QString DecodeWindowText(std::string_view bytes) {
    const Utf8Reading reading = ReadUtf8(bytes);
    return Decode(bytes, EncodingOf(reading, bytes), reading);
}

QStringList DisplayLines(std::string_view bytes) {
    QString text = DecodeWindowText(bytes);
    for (QChar& c : text) c = QChar(VisibleCharacter(c.unicode()));
    QStringList lines;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n') {
            current.append(c);
            continue;
        }
        // A CR and an LF side by side, in either order, are one break.
        const bool pair = i + 1 < text.size() && ((c == u'\r' && text.at(i + 1) == u'\n') ||
                                                  (c == u'\n' && text.at(i + 1) == u'\r'));
        if (pair) ++i;
        lines.append(current);
        current.clear();
    }
    lines.append(current);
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
