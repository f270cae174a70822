// Any typed zone and any instant: the date text is whole and within its buffer, and for a
// zone without daylight time it is the C library's UTC calendar moved by the zone's offset.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "probes/zone.h"

namespace {

constexpr int DATE_TEXT_SIZE = 64;

// The date text the C library's calendar gives for local seconds since 1970.
std::string LibraryDate(std::int64_t localSeconds, const char* zoneName) {
    const std::time_t seconds = static_cast<std::time_t>(localSeconds);
    std::tm broken{};
    if (gmtime_r(&seconds, &broken) == nullptr) std::abort();
    char text[DATE_TEXT_SIZE];
    std::strftime(text, sizeof text, "%a %b %d %H:%M:%S %Y ", &broken);
    return std::string(text) + zoneName;
}

void CheckInRange(const LocalTime& time) {
    if (time.month < 1 || time.month > 12 || time.dayOfMonth < 1 || time.dayOfMonth > 31 ||
        time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59 || time.second < 0 ||
        time.second > 59 || time.weekday < 0 || time.weekday > 6 || time.dayOfYear < 0 ||
        time.dayOfYear > 365) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t length) {
    FuzzedDataProvider data(bytes, length);
    // Every moment a reply can stand for, and far beyond.
    const auto t =
        data.ConsumeIntegralInRange<std::int64_t>(-(std::int64_t{1} << 34), std::int64_t{1} << 34);
    const int size = data.ConsumeIntegralInRange<int>(1, DATE_TEXT_SIZE);
    const std::string typed = data.ConsumeRemainingBytesAsString();

    zoneSetting = ParseZone(typed.c_str());
    if (std::strlen(zoneSetting.standardName) != 3) std::abort();
    const LocalTime time = ToLocalTime(t);
    CheckInRange(time);

    // Exactly the size asked for, so that the address checker sees any byte written past it.
    std::vector<char> buffer(static_cast<std::size_t>(size));
    FormatDate(time, buffer.data(), size);
    const std::size_t shownLength = strnlen(buffer.data(), buffer.size());
    if (shownLength == buffer.size()) std::abort();

    const std::int64_t standard = t - zoneSetting.offsetSeconds;
    const std::int64_t local = time.isDaylight ? standard + 3600 : standard;
    if (time.isDaylight && !zoneSetting.hasDaylight) std::abort();
    const std::string expected =
        LibraryDate(local, time.isDaylight ? zoneSetting.daylightName : zoneSetting.standardName);
    // The whole text when it fits, else as much of it as the buffer holds.
    if (expected.compare(0, shownLength, buffer.data()) != 0) std::abort();
    if (size > static_cast<int>(expected.size()) && shownLength != expected.size()) std::abort();
    return 0;
}
