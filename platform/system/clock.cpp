// Setting the computer's clock, or, in tests, telling a recorder what would have been set.
#include "platform/system/clock.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <utility>

#include "platform/system/testing.h"

namespace {

std::function<int(std::int64_t)>& recorder() {
    static std::function<int(std::int64_t)> installed;
    return installed;
}

}  // namespace

namespace platform::testing {

void SetClockRecorder(std::function<int(std::int64_t)> clockRecorder) {
    recorder() = std::move(clockRecorder);
}

}  // namespace platform::testing

int SetComputerClock(std::int64_t utcSeconds) {
    if (recorder()) return recorder()(utcSeconds);
    timespec instant{};
    instant.tv_sec = static_cast<std::time_t>(utcSeconds);
    if (instant.tv_sec != utcSeconds) return EOVERFLOW;
    return ::clock_settime(CLOCK_REALTIME, &instant) == 0 ? 0 : errno;
}

const char* ClockErrorText(int error) {
    return std::strerror(error);
}
