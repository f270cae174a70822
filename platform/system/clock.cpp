// Setting the computer's clock: directly when the process may, else through the desktop's
// time service, whose answer is posted to the window that asked; or, in tests, telling a
// recorder what would have been set.
#include "platform/system/clock.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <string>
#include <utility>

#include "platform/system/detail/time_service_call.h"
#include "platform/system/seams.h"
#include "platform/windows/messages.h"

namespace {

constexpr std::int64_t MICROSECONDS_PER_SECOND = 1000000;

std::function<int(std::int64_t)>& recorder() {
    static std::function<int(std::int64_t)> installed;
    return installed;
}

std::function<int(std::int64_t)>& directClock() {
    static std::function<int(std::int64_t)> installed;
    return installed;
}

// The time service's words for the refusal whose answer is being handled, which
// ClockErrorText gives for TIME_SERVICE_REFUSED.
std::string& refusal() {
    static std::string text;
    return text;
}

// Whether the system has refused this process the right to set the clock. A running process
// gains no such right (a user namespace of its own grants none over the system's clock), so
// once refused it goes straight to the time service rather than ask again at every reply.
bool& refusedDirectly() {
    static bool refused = false;
    return refused;
}

int SetDirectly(std::int64_t utcSeconds) {
    if (directClock()) return directClock()(utcSeconds);
    timespec instant{};
    instant.tv_sec = static_cast<std::time_t>(utcSeconds);
    if (instant.tv_sec != utcSeconds) return EOVERFLOW;
    if (refusedDirectly()) return EPERM;
    if (::clock_settime(CLOCK_REALTIME, &instant) == 0) return 0;
    const int error = errno;
    if (error == EPERM) refusedDirectly() = true;
    return error;
}

constexpr const char* ABSENT = "Operation not permitted (no time service on the system bus)";
constexpr const char* UNCLEAR = "the time service gave an unexpected answer";
constexpr const char* SLOW = "the time service has not answered in 2 minutes";

// Posts the service's answer to the window that asked. A refusal's words are put in place
// just before its message is handled, so that answers queued one behind the other each tell
// their own.
void PostAnswer(HWND window, UINT message, const platform::timeservice::Outcome& outcome) {
    using platform::timeservice::Answer;
    LPARAM answer = 0;
    std::function<bool()> beforeDelivery;
    switch (outcome.answer) {
        case Answer::Set:
            break;
        case Answer::Unavailable:
            answer = TIME_SERVICE_ABSENT;
            break;
        case Answer::Unexpected:
            answer = TIME_SERVICE_UNCLEAR;
            break;
        case Answer::Waiting:
            answer = TIME_SERVICE_SLOW;
            break;
        case Answer::Refused:
        case Answer::Syncing:
            answer =
                outcome.answer == Answer::Refused ? TIME_SERVICE_REFUSED : TIME_SERVICE_SYNCING;
            beforeDelivery = [words = outcome.message] {
                refusal() = words;
                return true;
            };
            break;
    }
    platform::PostWindowMessage(window, message, 0, answer, std::move(beforeDelivery));
}

}  // namespace

namespace platform::testing {

void SetClockRecorder(std::function<int(std::int64_t)> clockRecorder) {
    recorder() = std::move(clockRecorder);
}

void SetDirectClock(std::function<int(std::int64_t)> clock) {
    directClock() = std::move(clock);
}

}  // namespace platform::testing

int SetComputerClock(std::int64_t utcSeconds, HWND window, UINT message) {
    if (recorder()) return recorder()(utcSeconds);
    const int error = SetDirectly(utcSeconds);
    // Only a process without the right to set the clock asks the service; its other errors
    // are about the instant and would be the service's too.
    if (error != EPERM) return error;
    if (utcSeconds > std::numeric_limits<std::int64_t>::max() / MICROSECONDS_PER_SECOND ||
        utcSeconds < std::numeric_limits<std::int64_t>::min() / MICROSECONDS_PER_SECOND)
        return EOVERFLOW;
    const bool asked = platform::timeservice::SetTime(
        utcSeconds * MICROSECONDS_PER_SECOND,
        [window, message](const platform::timeservice::Outcome& outcome) {
            PostAnswer(window, message, outcome);
        });
    return asked ? CLOCK_ASKED : TIME_SERVICE_ABSENT;
}

int SetClockDirectly(std::int64_t utcSeconds) {
    if (recorder()) return recorder()(utcSeconds);
    return SetDirectly(utcSeconds);
}

const char* ClockErrorText(int error) {
    switch (error) {
        case TIME_SERVICE_REFUSED:
        case TIME_SERVICE_SYNCING:
            return refusal().c_str();
        case TIME_SERVICE_ABSENT:
            return ABSENT;
        case TIME_SERVICE_UNCLEAR:
            return UNCLEAR;
        case TIME_SERVICE_SLOW:
            return SLOW;
        default:
            return std::strerror(error);
    }
}
