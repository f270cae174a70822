// The character classes the program reads its numbers and zone names with: plain ASCII,
// whatever the locale says.
#pragma once

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A blank before a typed number: space, tab, or a line or page break.
inline bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

inline bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
