// The formatter under any format and any arguments: it stays within its buffer and always
// terminates; and for the directives it shares with the C library, it writes what snprintf
// writes, cut at the buffer's end.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/windows/strings.h"

namespace {

constexpr std::size_t MAX_BUFFER = 300;
constexpr std::size_t MAX_ARGUMENTS = 8;

// Any format, any arguments, any buffer size: only the bounds are checked.
void FormatAnything(FuzzedDataProvider& data) {
    const std::size_t size = data.ConsumeIntegralInRange<std::size_t>(0, MAX_BUFFER);
    const std::string format = data.ConsumeRandomLengthString(200);
    std::vector<std::string> texts;
    std::vector<FormatArgument> arguments;
    const std::size_t count = data.ConsumeIntegralInRange<std::size_t>(0, MAX_ARGUMENTS);
    texts.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (data.ConsumeBool()) {
            texts.push_back(data.ConsumeRandomLengthString(40));
            arguments.emplace_back(texts.back().c_str());
        } else {
            arguments.emplace_back(data.ConsumeIntegral<std::int64_t>());
        }
    }
    // Exactly the size asked for, so that the address checker sees any byte written past it.
    std::vector<char> buffer(size);
    const int written = FormatText(buffer.data(), size, format.c_str(), arguments.data(), count);
    if (size == 0) {
        if (written != 0) std::abort();
        return;
    }
    if (written < 0 || static_cast<std::size_t>(written) >= size) std::abort();
    if (buffer[static_cast<std::size_t>(written)] != '\0') std::abort();
}

void CompareWithSnprintf(FuzzedDataProvider& data) {
    const std::size_t size = data.ConsumeIntegralInRange<std::size_t>(1, MAX_BUFFER);
    std::string ours;
    std::string expected;
    std::vector<std::string> texts;
    std::vector<FormatArgument> arguments;
    texts.reserve(MAX_ARGUMENTS);
    const std::size_t pieces = data.ConsumeIntegralInRange<std::size_t>(0, MAX_ARGUMENTS);
    for (std::size_t piece = 0; piece < pieces; ++piece) {
        std::string literal = data.ConsumeRandomLengthString(12);
        literal.erase(std::remove_if(literal.begin(), literal.end(),
                                     [](char c) { return c == '%' || c == '\0'; }),
                      literal.end());
        ours += literal;
        expected += literal;

        // Flags, width and precision as both formatters read them. A precision of 0 and the
        // zero flag on texts are left out: the C library gives those meanings of its own.
        const char conversion = "dixXucs%"[data.ConsumeIntegralInRange<int>(0, 7)];
        if (conversion == '%') {
            ours += "%%";
            expected += '%';
            continue;
        }
        const bool isNumber = conversion != 's' && conversion != 'c';
        const bool isLong = isNumber && data.ConsumeBool();
        std::string directive = "%";
        if (data.ConsumeBool()) directive += '-';
        if (isNumber && data.ConsumeBool()) directive += '0';
        if (data.ConsumeBool())
            directive += std::to_string(data.ConsumeIntegralInRange<int>(0, 400));
        if (conversion != 'c' && data.ConsumeBool())
            directive += "." + std::to_string(data.ConsumeIntegralInRange<int>(1, 400));
        ours += directive + (isLong ? "l" : "") + conversion;

        char shown[1024];
        const std::string theirs = directive + conversion;
        if (conversion == 's') {
            std::string text = data.ConsumeRandomLengthString(40);
            text = text.substr(0, text.find('\0'));
            texts.push_back(text);
            arguments.emplace_back(texts.back().c_str());
            std::snprintf(shown, sizeof shown, theirs.c_str(), texts.back().c_str());
        } else {
            const std::int64_t value = data.ConsumeIntegral<std::int64_t>();
            arguments.emplace_back(value);
            if (conversion == 'c') {
                // A NUL character ends the text for strlen; leave it to FormatAnything.
                const char c = static_cast<char>(value) == '\0' ? 'x' : static_cast<char>(value);
                arguments.back() = FormatArgument(c);
                std::snprintf(shown, sizeof shown, theirs.c_str(), c);
            } else if (conversion == 'd' || conversion == 'i') {
                const int v =
                    isLong ? static_cast<std::int32_t>(value) : static_cast<std::int16_t>(value);
                std::snprintf(shown, sizeof shown, theirs.c_str(), v);
            } else {
                const unsigned v =
                    isLong ? static_cast<std::uint32_t>(value) : static_cast<std::uint16_t>(value);
                std::snprintf(shown, sizeof shown, theirs.c_str(), v);
            }
        }
        expected += shown;
    }
    if (expected.size() >= size) expected.resize(size - 1);

    std::vector<char> buffer(size);
    const int written =
        FormatText(buffer.data(), size, ours.c_str(), arguments.data(), arguments.size());
    if (static_cast<std::size_t>(written) != expected.size()) std::abort();
    if (std::memcmp(buffer.data(), expected.c_str(), expected.size() + 1) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t length) {
    FuzzedDataProvider data(bytes, length);
    if (data.ConsumeBool()) {
        FormatAnything(data);
    } else {
        CompareWithSnprintf(data);
    }
    return 0;
}
