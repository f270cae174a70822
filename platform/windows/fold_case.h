// Case folding as the window system compares names: ASCII letters only, so that every other
// byte, UTF-8 included, compares as it is.
#pragma once

namespace platform {

constexpr unsigned char FoldCase(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

}  // namespace platform
