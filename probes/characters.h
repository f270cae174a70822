// The character classes the program reads its numbers and zone names with: plain ASCII,
// whatever the locale says.
#pragma once

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
