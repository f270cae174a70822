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

int SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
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
    // A byte order mark at the start is a character of the text like any other, not a hint
    // to be swallowed: the text must come back as the bytes it was.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                    QStringConverter::Flag::ConvertInitialBom);
    QString decoded = utf8.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (!utf8.hasError()) return decoded;
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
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
        const auto leadByte = static_cast<unsigned char>(text[lead]);
        if (lead < count && SequenceLength(leadByte) > int(count - lead)) count = lead;
    }
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}

}  // namespace platform
