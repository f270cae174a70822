// The desktop's time service (org.freedesktop.timedate1 on the system bus), which sets the
// clock for a user once polkit allows it: the way an ordinary user's clock is set.
#pragma once

#include <cstdint>
#include <string>

namespace platform::timeservice {

enum class Answer {
    Set,          // the service set the clock
    Unavailable,  // no system bus, or no time service on it
    Refused,      // the service answered with an error, or never answered: see message
};

struct Outcome {
    Answer answer = Answer::Unavailable;
    std::string message;  // the service's (or the bus's) own words for a refusal
};

// Asks the service to set the clock to the instant, in microseconds since 1970 UTC, letting it
// ask the user for authorisation. Waits for the answer as a blocking call does, in a nested
// event loop, at most the reply time-out; a cancel of the blocking call ends the wait early.
// While a request is on its way, a second one waits for that request's answer instead of
// asking again.
Outcome SetTime(std::int64_t microsecondsUtc);

}  // namespace platform::timeservice
