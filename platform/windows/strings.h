// Text operations of the window system. Every operation that writes a text takes the
// destination as an array, so that it can never write past it: a text that does not fit is
// cut, and the destination is always terminated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// One value handed to a formatting directive: any integer (as the caller's type gives it)
// or a text. The directive, not the caller's type, decides how many bits of an integer count,
// so a caller can never make the formatter read a value of the wrong size.
struct FormatArgument {
    bool isText;
    std::int64_t integer;
    const char* text;

    template <typename T>
    requires std::is_integral_v<T> || std::is_enum_v<T> FormatArgument(T value)
        : isText(false), integer(static_cast<std::int64_t>(value)), text(nullptr) {}
    FormatArgument(const char* value) : isText(true), integer(0), text(value) {}
};

// Formats with the directives %d (signed 16-bit), %u, %x (unsigned 16-bit), %ld, %lu, %lx
// (32-bit), %s, %c and %%, with the flags, width and precision that go with them (as in
// %1.2d), into at most size - 1 characters and a terminator. A directive left without an
// argument shows 0, or "(null)" for a text. Answers the count of characters written.
int FormatText(char* buffer, std::size_t size, const char* format, const FormatArgument* arguments,
               std::size_t count);

template <std::size_t N, typename... Arguments>
int wsprintf(char (&buffer)[N], const char* format, const Arguments&... arguments) {
    const FormatArgument list[] = {FormatArgument(arguments)..., FormatArgument(0)};
    return FormatText(buffer, N, format, list, sizeof...(Arguments));
}

char* lstrcpyn(char* destination, const char* source, std::size_t size);
char* lstrcatn(char* destination, const char* source, std::size_t size);
int lstrlen(const char* text);
int lstrcmpi(const char* first, const char* second);

template <std::size_t N>
char* lstrcpy(char (&destination)[N], const char* source) {
    return lstrcpyn(destination, source, N);
}

template <std::size_t N>
char* lstrcat(char (&destination)[N], const char* source) {
    return lstrcatn(destination, source, N);
}
