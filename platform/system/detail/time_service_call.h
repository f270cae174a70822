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
    Refused,      // the service (or the bus) answered with an error: see message
    Syncing,      // refused because automatic time synchronization is on: see message
    Unexpected,   // a reply that SetTime never gives: whether the clock was set is not known
    Waiting,      // not yet an answer: none has come within the program's wait
};

struct Outcome {
    Answer answer = Answer::Unavailable;
    std::string message;  // the error's own words, for Refused and Syncing
};

// Asks the service to set the clock to the instant, in microseconds since 1970 UTC, letting it
// ask the user for authorisation. Nothing waits: the outcome is handed to answered from the
// event loop once the service (or the bus) has answered; before that, once, Waiting when the
// program's wait has passed without an answer. The call itself is never given up, so that a
// late answer is still told. Answers false, and never calls answered, when there is no system
// bus to ask on.
bool SetTime(std::int64_t microsecondsUtc, std::function<void(const Outcome&)> answered);

}  // namespace platform::timeservice
