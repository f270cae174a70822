// SetTime on the system bus as an asynchronous call: its answer comes through the event loop
// like any other event, and nothing waits for it.
#include "platform/system/detail/time_service_call.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QObject>
#include <utility>

#include "platform/system/seams.h"

namespace platform::timeservice {
namespace {

constexpr const char* SERVICE = "org.freedesktop.timedate1";
constexpr const char* PATH = "/org/freedesktop/timedate1";
constexpr const char* INTERFACE = "org.freedesktop.timedate1";
// Long enough for a person to read polkit's question and type a password.
constexpr int REPLY_MILLISECONDS = 120000;
constexpr const char* NO_ANSWER = "the time service gave no answer in time";
constexpr const char* LEFT = "the time service left the bus without answering";

int& replyMilliseconds() {
    static int milliseconds = REPLY_MILLISECONDS;
    return milliseconds;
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
    // The bus answers for a service that went away, or never answered; its own words run to
    // four lines of possible causes.
    if (error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout) {
        const bool left = error.message().contains(QLatin1String("disconnected"));
        return {Answer::Refused, left ? LEFT : NO_ANSWER};
    }
    const QString message = error.message().isEmpty() ? error.name() : error.message();
    return {Answer::Refused, message.toStdString()};
}

}  // namespace

bool SetTime(std::int64_t microsecondsUtc, std::function<void(const Outcome&)> answered) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE, "SetTime");
    // Absolute, not relative; interactive, so that polkit may ask the user once.
    call << static_cast<qlonglong>(microsecondsUtc) << false << true;
    call.setInteractiveAuthorizationAllowed(true);
    // The application owns the watcher until the answer has been told, so that a call still
    // on its way at the end of the program goes with it.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, replyMilliseconds()),
                                                QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [answered = std::move(answered)](QDBusPendingCallWatcher* done) {
                         answered(OutcomeOf(*done));
                         done->deleteLater();
                     });
    return true;
}

}  // namespace platform::timeservice

namespace platform::testing {

void SetTimeServiceTimeout(int milliseconds) {
    timeservice::replyMilliseconds() =
        milliseconds > 0 ? milliseconds : timeservice::REPLY_MILLISECONDS;
}

}  // namespace platform::testing
