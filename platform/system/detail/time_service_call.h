// The desktop's time service (org.freedesktop.timedate1 on the system bus), which sets the
// clock for a user once polkit allows it: the way an ordinary user's clock is set.
#pragma once

#include <cstdint>
#include <functional>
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
// ask the user for authorisation. Nothing waits: the outcome is handed to answered from the
// event loop once the service has answered, or the reply time-out has passed. Answers false,
// and never calls answered, when there is no system bus to ask on.
bool SetTime(std::int64_t microsecondsUtc, std::function<void(const Outcome&)> answered);

}  // namespace platform::timeservice
