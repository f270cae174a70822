// Text operations of the window system: formatting into a fixed buffer, and the copy,
// append, length and caseless comparison of terminated texts.
#include "platform/windows/strings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/windows/fold_case.h"

namespace {

// Collects the output of one formatting and cuts it at the buffer's end, keeping room for
// the terminator, so that no directive can ever write past the buffer.
class BoundedWriter {
   public:
    BoundedWriter(char* buffer, std::size_t size) : buffer_(buffer), size_(size) {}

    void put(char c) {
        if (room() != 0) buffer_[count_++] = c;
    }
    // A field longer than the room left is cut at once, so a huge width costs no more than
    // the buffer it fills.
    void put(const char* text, std::size_t length) {
        length = std::min(length, room());
        if (length == 0) return;
        std::memcpy(buffer_ + count_, text, length);
        count_ += length;
    }
    void repeat(char c, std::size_t times) {
        times = std::min(times, room());
        if (times == 0) return;
        std::memset(buffer_ + count_, c, times);
        count_ += times;
    }
    int finish() {
        if (size_ != 0) buffer_[count_] = '\0';
        return static_cast<int>(count_);
    }

   private:
    // Characters that still fit before the terminator.
    std::size_t room() const { return size_ == 0 ? 0 : size_ - 1 - count_; }

    char* buffer_;
    std::size_t size_;
    std::size_t count_ = 0;
};

struct Directive {
    bool leftAlign = false;
    bool zeroPad = false;
    std::size_t width = 0;
    bool hasPrecision = false;
    std::size_t precision = 0;
    bool isLong = false;
};

// Any count at least this big fills every buffer, so a longer one is read as this one rather
// than wrapping round to a small count.
constexpr std::size_t COUNT_LIMIT = std::size_t{1} << 31;

// Reads the digits of a width or precision; answers the first character after them.
const char* ReadCount(const char* cursor, std::size_t* count) {
    for (; *cursor >= '0' && *cursor <= '9'; ++cursor) {
        *count = std::min(COUNT_LIMIT, *count * 10 + static_cast<std::size_t>(*cursor - '0'));
    }
    return cursor;
}

// Writes a field of `body` text (after a sign of signLength characters) padded to the
// directive's width.
void PutField(BoundedWriter& out, const Directive& directive, const char* sign,
              std::size_t signLength, const char* body, std::size_t bodyLength,
              std::size_t leadingZeros) {
    const std::size_t used = signLength + leadingZeros + bodyLength;
    const std::size_t padding = directive.width > used ? directive.width - used : 0;
    if (directive.leftAlign) {
        out.put(sign, signLength);
        out.repeat('0', leadingZeros);
        out.put(body, bodyLength);
        out.repeat(' ', padding);
    } else if (directive.zeroPad) {
        out.put(sign, signLength);
        out.repeat('0', leadingZeros + padding);
        out.put(body, bodyLength);
    } else {
        out.repeat(' ', padding);
        out.put(sign, signLength);
        out.repeat('0', leadingZeros);
        out.put(body, bodyLength);
    }
}

void PutNumber(BoundedWriter& out, Directive directive, bool negative, std::uint32_t magnitude,
               unsigned base, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    // Written from the end, most significant digit last.
    char body[16];
    std::size_t start = sizeof body;
    do {
        body[--start] = digits[magnitude % base];
        magnitude /= base;
    } while (magnitude != 0);
    const std::size_t length = sizeof body - start;

    std::size_t leadingZeros = 0;
    if (directive.hasPrecision) {
        // A precision asks for a least count of digits, and as with printf it cancels the
        // zero flag: "%05.3d" pads with blanks.
        if (directive.precision > length) leadingZeros = directive.precision - length;
        directive.zeroPad = false;
    }
    PutField(out, directive, "-", negative ? 1 : 0, body + start, length, leadingZeros);
}

void PutText(BoundedWriter& out, Directive directive, const char* text) {
    if (text == nullptr) text = "(null)";
    const std::size_t length =
        directive.hasPrecision ? strnlen(text, directive.precision) : std::strlen(text);
    directive.zeroPad = false;
    PutField(out, directive, "", 0, text, length, 0);
}

}  // namespace

int FormatText(char* buffer, std::size_t size, const char* format, const FormatArgument* arguments,
               std::size_t count) {
    std::size_t used = 0;
    const auto next = [&]() -> FormatArgument {
        return used < count ? arguments[used++] : FormatArgument(0);
    };
    BoundedWriter out(buffer, size);
    if (format == nullptr) return out.finish();

    const char* cursor = format;
    while (*cursor != '\0') {
        if (*cursor != '%') {
            // The text up to the next directive, in one piece.
            const char* end = std::strchr(cursor, '%');
            const std::size_t length =
                end != nullptr ? static_cast<std::size_t>(end - cursor) : std::strlen(cursor);
            out.put(cursor, length);
            cursor += length;
            continue;
        }
        const char* start = cursor++;
        Directive directive;
        for (;; ++cursor) {
            if (*cursor == '-')
                directive.leftAlign = true;
            else if (*cursor == '0')
                directive.zeroPad = true;
            else
                break;
        }
        cursor = ReadCount(cursor, &directive.width);
        if (*cursor == '.') {
            directive.hasPrecision = true;
            cursor = ReadCount(cursor + 1, &directive.precision);
        }
        if (*cursor == 'l') {
            directive.isLong = true;
            ++cursor;
        }

        switch (*cursor) {
            case 'd':
            case 'i': {
                // A short directive looks at the low 16 bits only, a long one at 32.
                const std::int64_t argument = next().integer;
                const std::int32_t value = directive.isLong ? static_cast<std::int32_t>(argument)
                                                            : static_cast<std::int16_t>(argument);
                const bool negative = value < 0;
                const std::uint32_t magnitude = negative ? 0u - static_cast<std::uint32_t>(value)
                                                         : static_cast<std::uint32_t>(value);
                PutNumber(out, directive, negative, magnitude, 10, false);
                break;
            }
            case 'u':
            case 'x':
            case 'X': {
                const std::int64_t argument = next().integer;
                const std::uint32_t value = directive.isLong ? static_cast<std::uint32_t>(argument)
                                                             : static_cast<std::uint16_t>(argument);
                const unsigned base = *cursor == 'u' ? 10 : 16;
                PutNumber(out, directive, false, value, base, *cursor == 'X');
                break;
            }
            case 's':
                PutText(out, directive, next().text);
                break;
            case 'c': {
                const char c = static_cast<char>(next().integer);
                directive.zeroPad = false;
                PutField(out, directive, "", 0, &c, 1, 0);
                break;
            }
            case '%':
                out.put('%');
                break;
            default:
                // An unknown directive is text: copy it as it stands, leaving any argument
                // untouched. A '%' at the very end is copied too.
                if (*cursor == '\0') {
                    out.put(start, static_cast<std::size_t>(cursor - start));
                    return out.finish();
                }
                out.put(start, static_cast<std::size_t>(cursor - start + 1));
                break;
        }
        ++cursor;
    }
    return out.finish();
}

char* lstrcpyn(char* destination, const char* source, std::size_t size) {
    if (destination == nullptr || size == 0) return destination;
    std::size_t i = 0;
    if (source != nullptr)
        for (; i + 1 < size && source[i] != '\0'; ++i) destination[i] = source[i];
    destination[i] = '\0';
    return destination;
}

char* lstrcatn(char* destination, const char* source, std::size_t size) {
    if (destination == nullptr || size == 0) return destination;
    std::size_t length = 0;
    while (length < size && destination[length] != '\0') ++length;
    // A destination without a terminator inside its size is cut to fit, never overrun.
    if (length == size) {
        destination[size - 1] = '\0';
        return destination;
    }
    lstrcpyn(destination + length, source, size - length);
    return destination;
}

int lstrlen(const char* text) {
    return text == nullptr ? 0 : static_cast<int>(std::strlen(text));
}

int lstrcmpi(const char* first, const char* second) {
    if (first == nullptr) first = "";
    if (second == nullptr) second = "";
    for (;; ++first, ++second) {
        const unsigned char a = platform::FoldCase(*first);
        const unsigned char b = platform::FoldCase(*second);
        if (a != b) return a < b ? -1 : 1;
        if (a == '\0') return 0;
    }
}
