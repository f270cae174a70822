// One SetTime request on the system bus at a time; every setting that comes while it is on
// its way waits for its answer.
#include "platform/system/time_service_call.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <memory>

#include "platform/sockets/socket_blocking.h"
#include "platform/system/testing.h"

namespace platform::timeservice {
namespace {

constexpr const char* SERVICE = "org.freedesktop.timedate1";
constexpr const char* PATH = "/org/freedesktop/timedate1";
constexpr const char* INTERFACE = "org.freedesktop.timedate1";
// The bus's usual time-out, and long enough for a person to answer polkit's question.
constexpr int REPLY_MILLISECONDS = 25000;
constexpr const char* CANCELLED = "stopped before the time service answered";
constexpr const char* NO_ANSWER = "the time service gave no answer in time";
constexpr const char* BUSY = "another call waits; the time service was not asked";

int& replyMilliseconds() {
    static int milliseconds = REPLY_MILLISECONDS;
    return milliseconds;
}

// The request on its way, or the last one, and its answer once it has come.
struct Request {
    explicit Request(const QDBusPendingCall& call) : watcher(call) {}
    QDBusPendingCallWatcher watcher;
    bool answered = false;
    Outcome outcome;
};

std::shared_ptr<Request>& onItsWay() {
    static std::shared_ptr<Request> request;
    return request;
}

// Errors that mean there is nobody to ask, rather than a refusal.
bool NobodyToAsk(const QDBusError& error) {
    switch (error.type()) {
        case QDBusError::ServiceUnknown:
        case QDBusError::Disconnected:
        case QDBusError::UnknownObject:
        case QDBusError::UnknownInterface:
        case QDBusError::UnknownMethod:
            return true;
        default:
            return error.name().startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn."));
    }
}

Outcome OutcomeOf(const QDBusPendingCall& call) {
    if (!call.isError()) return {Answer::Set, {}};
    const QDBusError error = call.error();
    if (NobodyToAsk(error)) return {Answer::Unavailable, {}};
    // The bus's own words for this run to four lines of possible causes.
    if (error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout)
        return {Answer::Refused, NO_ANSWER};
    const QString message = error.message().isEmpty() ? error.name() : error.message();
    return {Answer::Refused, message.toStdString()};
}

std::shared_ptr<Request> Ask(std::int64_t microsecondsUtc) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return nullptr;
    QDBusMessage call = QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE, "SetTime");
    // Absolute, not relative; interactive, so that polkit may ask the user once.
    call << static_cast<qlonglong>(microsecondsUtc) << false << true;
    call.setInteractiveAuthorizationAllowed(true);
    auto request = std::make_shared<Request>(bus.asyncCall(call, replyMilliseconds()));
    std::weak_ptr<Request> weak = request;
    QObject::connect(&request->watcher, &QDBusPendingCallWatcher::finished, [weak] {
        const std::shared_ptr<Request> answered = weak.lock();
        if (!answered) return;
        answered->answered = true;
        answered->outcome = OutcomeOf(answered->watcher);
    });
    return request;
}

}  // namespace

Outcome SetTime(std::int64_t microsecondsUtc) {
    // Only one blocking call waits at a time; this one would wait below the other.
    if (blocking::InProgress()) return {Answer::Refused, BUSY};
    // An answered request is kept until the next one replaces it: it goes only after its
    // watcher has finished telling of the answer.
    std::shared_ptr<Request> request = onItsWay();
    if (!request || request->answered) {
        request = Ask(microsecondsUtc);
        onItsWay() = request;
        if (!request) return {Answer::Unavailable, {}};
    }
    if (!request->answered) {
        blocking::BlockingWait wait(0);
        const QMetaObject::Connection done = QObject::connect(
            &request->watcher, &QDBusPendingCallWatcher::finished, [&wait] { wait.finish(); });
        if (request->watcher.isFinished()) wait.finish();
        const bool finished = wait.run();
        QObject::disconnect(done);
        if (!finished && !request->answered) return {Answer::Refused, CANCELLED};
    }
    return request->answered ? request->outcome : OutcomeOf(request->watcher);
}

}  // namespace platform::timeservice

namespace platform::testing {

void SetTimeServiceTimeout(int milliseconds) {
    timeservice::replyMilliseconds() =
        milliseconds > 0 ? milliseconds : timeservice::REPLY_MILLISECONDS;
}

}  // namespace platform::testing
