// Any bytes as a window text: decoding loses no byte (a character cut off at the end of UTF-8
// shows as one replacement character), the lines hold no line break and no character that
// would act rather than be read, a field gives back the bytes it was given and joins what is
// typed into it in its own encoding, and copying back stays within the buffer and never splits
// a character.
#include <fuzzer/FuzzedDataProvider.h>

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/windows/text_display.h"

namespace {

// UTF-8 as the standard has it: shortest forms only, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        int length = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (i + static_cast<std::size_t>(length) > bytes.size()) return false;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        const char32_t shortest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (code < shortest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

int LeadLength(unsigned char lead) {
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// Whether the bytes are UTF-8 with a character of more than one byte, but for the start of one
// more character cut off at their end; whole: the bytes before that start.
bool IsCutUtf8(const std::string& bytes, std::size_t* whole) {
    for (std::size_t cut = 1; cut <= 3 && cut <= bytes.size(); ++cut) {
        const std::string body = bytes.substr(0, bytes.size() - cut);
        const std::string tail = bytes.substr(bytes.size() - cut);
        const int length = LeadLength(static_cast<unsigned char>(tail[0]));
        if (length <= static_cast<int>(cut) || !IsValidUtf8(body)) continue;
        if (std::none_of(body.begin(), body.end(), [](char c) { return c & 0x80; })) continue;
        // Some way to complete the character makes it valid.
        for (const char next : {'\x80', '\x90', '\xA0'}) {
            if (IsValidUtf8(tail + std::string(static_cast<std::size_t>(length) - cut, next))) {
                *whole = body.size();
                return true;
            }
        }
    }
    return false;
}

bool ActsRatherThanReads(char16_t c) {
    return (c < 0x20 && c != u'\t') || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E ||
           c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void CheckDecode(const std::string& bytes) {
    const QString decoded = platform::DecodeWindowText(bytes);
    std::size_t whole = 0;
    if (IsValidUtf8(bytes)) {
        if (decoded.toUtf8() != QByteArray(bytes.data(), qsizetype(bytes.size()))) std::abort();
    } else if (IsCutUtf8(bytes, &whole)) {
        if (decoded.isEmpty() || decoded.back() != QChar(0xFFFD) ||
            decoded.chopped(1).toUtf8() != QByteArray(bytes.data(), qsizetype(whole)))
            std::abort();
    } else if (decoded.toLatin1() != QByteArray(bytes.data(), qsizetype(bytes.size())) ||
               decoded.size() != qsizetype(bytes.size())) {
        std::abort();
    }
}

void CheckLines(const std::string& bytes) {
    const QString decoded = platform::DecodeWindowText(bytes);
    const QStringList lines = platform::DisplayLines(bytes);
    if (lines.isEmpty()) std::abort();
    qsizetype shown = 0;
    for (const QString& line : lines) {
        for (const QChar c : line)
            if (ActsRatherThanReads(c.unicode())) std::abort();
        shown += line.size();
    }
    // Every character but the breaks is shown, one for one.
    qsizetype breaks = 0;
    for (const QChar c : decoded) breaks += c == u'\r' || c == u'\n' ? 1 : 0;
    if (shown + breaks != decoded.size()) std::abort();
    // A break is one or two of CR and LF, so there are at least half as many lines as breaks.
    if (lines.size() - 1 > breaks || 2 * (lines.size() - 1) < breaks) std::abort();
}

// What a person may type: letters of one, two, three and four bytes, a control character,
// and the replacement character itself.
const char16_t* const TYPED[] = {u"a", u"\u00E9", u"\u20AC", u"\U0001F600", u"\x01", u"\uFFFD"};

// A change a person makes: some characters taken out at a place, some typed in there.
struct Edit {
    std::uint16_t at;
    int removed;
    std::vector<std::size_t> typed;  // indices into TYPED
};

Edit TakeEdit(FuzzedDataProvider& provider) {
    Edit edit{provider.ConsumeIntegral<std::uint16_t>(), provider.ConsumeIntegralInRange(0, 4), {}};
    const int count = provider.ConsumeIntegralInRange(0, 3);
    // Always three, so that every input gives up the same bytes to its edit.
    for (int i = 0; i < 3; ++i) {
        const auto typed = provider.ConsumeIntegralInRange<std::size_t>(0, std::size(TYPED) - 1);
        if (i < count) edit.typed.push_back(typed);
    }
    return edit;
}

void CheckEdit(const std::string& bytes, const Edit& edit) {
    const platform::EditedText field(bytes);
    if (field.bytes(field.shown()) != bytes) std::abort();

    QString now = field.shown();
    const qsizetype at = edit.at % (now.size() + 1);
    now.remove(at, edit.removed);
    for (const std::size_t typed : edit.typed) now.insert(at, QString::fromUtf16(TYPED[typed]));
    const std::string edited = field.bytes(now);
    std::size_t whole = 0;
    if (IsValidUtf8(bytes)) {
        // UTF-8 stays UTF-8 and reads as what the person left in the field.
        if (now.isValidUtf16() &&
            (!IsValidUtf8(edited) || platform::DecodeWindowText(edited) != now))
            std::abort();
    } else if (!IsCutUtf8(bytes, &whole)) {
        // Latin-1 stays Latin-1 while it can hold the text, and becomes UTF-8 when it cannot.
        const bool fits =
            std::all_of(now.begin(), now.end(), [](QChar c) { return c.unicode() <= 0xFF; });
        if (fits && QByteArray::fromStdString(edited) != now.toLatin1()) std::abort();
        if (!fits && now.isValidUtf16() && !IsValidUtf8(edited)) std::abort();
    }
}

void CheckCopy(const std::string& bytes, int size) {
    // Exactly the size given, so that the address checker sees any byte written past it.
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 1), '#');
    const int copied = platform::CopyWindowText(bytes, size > 0 ? buffer.data() : nullptr, size);
    if (size <= 0) {
        if (copied != 0) std::abort();
        return;
    }
    if (copied < 0 || copied >= size || buffer[static_cast<std::size_t>(copied)] != '\0')
        std::abort();
    const std::string kept(buffer.data(), static_cast<std::size_t>(copied));
    if (bytes.compare(0, kept.size(), kept) != 0) std::abort();
    // Only a character that does not fit whole is left out: at most three bytes of one.
    const std::size_t room = std::min(bytes.size(), static_cast<std::size_t>(size - 1));
    if (kept.size() + 3 < room) std::abort();
    if (IsValidUtf8(bytes) && !IsValidUtf8(kept)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length) {
    FuzzedDataProvider provider(data, length);
    const int size = provider.ConsumeIntegralInRange<int>(-1, 300);
    const Edit edit = TakeEdit(provider);
    const std::string bytes = provider.ConsumeRemainingBytesAsString();
    CheckDecode(bytes);
    CheckLines(bytes);
    CheckEdit(bytes, edit);
    CheckCopy(bytes, size);
    return 0;
}
