// Text operations of the window system. Every operation that writes a text takes the
// destination as an array, so that it can never write past it: a text that does not fit is
// cut, and the destination is always terminated.
#pragma once

#include <cstdarg>
#include <cstddef>

// Formats with the directives %d (signed 16-bit), %u, %x (unsigned 16-bit), %ld, %lu, %lx
// (32-bit), %s, %c and %%, with the flags, width and precision that go with them (as in
// %1.2d). Answers the count of characters written, without the terminator.
int wvsprintf(char* buffer, std::size_t size, const char* format, std::va_list arguments);

template <std::size_t N>
int wsprintf(char (&buffer)[N], const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const int written = wvsprintf(buffer, N, format, arguments);
    va_end(arguments);
    return written;
}

char* lstrcpyn(char* destination, const char* source, std::size_t size);
char* lstrcatn(char* destination, const char* source, std::size_t size);
int lstrlen(const char* text);
int lstrcmpi(const char* first, const char* second);

template <std::size_t N>
char* lstrcpy(char (&destination)[N], const char* source)
{
    return lstrcpyn(destination, source, N);
}

template <std::size_t N>
char* lstrcat(char (&destination)[N], const char* source)
{
    return lstrcatn(destination, source, N);
}
