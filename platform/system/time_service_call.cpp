// SetTime on the system bus as an asynchronous call: its answer comes through the event loop
// like any other event, and nothing waits for it.
#include "platform/system/detail/time_service_call.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QObject>
#include <QTimer>
#include <limits>
#include <utility>

#include "platform/system/seams.h"

namespace platform::timeservice {
namespace {

constexpr const char* SERVICE = "org.freedesktop.timedate1";
constexpr const char* PATH = "/org/freedesktop/timedate1";
constexpr const char* INTERFACE = "org.freedesktop.timedate1";
constexpr const char* SYNCING = "org.freedesktop.timedate1.AutomaticTimeSyncEnabled";
// Long enough for a person to read polkit's question and type a password.
constexpr int WAIT_MILLISECONDS = 120000;
// The bus connection's own time-out is never let end the call: a service that answers after
// the program's wait still has its answer told.
constexpr int NO_CALL_TIMEOUT = std::numeric_limits<int>::max();

int& waitMilliseconds() {
    static int milliseconds = WAIT_MILLISECONDS;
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
    if (!call.isError()) {
        // SetTime answers with nothing at all; anything else is not its answer.
        if (!call.reply().signature().isEmpty()) return {Answer::Unexpected, {}};
        return {Answer::Set, {}};
    }
    const QDBusError error = call.error();
    if (NobodyToAsk(error)) return {Answer::Unavailable, {}};
    // The words as the service, or the bus for it, gave them.
    const QString message = error.message().isEmpty() ? error.name() : error.message();
    const Answer answer =
        error.name() == QLatin1String(SYNCING) ? Answer::Syncing : Answer::Refused;
    return {answer, message.toStdString()};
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
    // on its way at the end of the program goes with it; the wait's timer goes with the watcher.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, NO_CALL_TIMEOUT),
                                                QCoreApplication::instance());
    auto* wait = new QTimer(watcher);
    wait->setSingleShot(true);
    QObject::connect(wait, &QTimer::timeout, [answered] { answered({Answer::Waiting, {}}); });
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [answered, wait](QDBusPendingCallWatcher* done) {
                         wait->stop();
                         answered(OutcomeOf(*done));
                         done->deleteLater();
                     });
    wait->start(waitMilliseconds());
    return true;
}

}  // namespace platform::timeservice

namespace platform::testing {

void SetTimeServiceWait(int milliseconds) {
    timeservice::waitMilliseconds() =
        milliseconds > 0 ? milliseconds : timeservice::WAIT_MILLISECONDS;
}

}  // namespace platform::testing
