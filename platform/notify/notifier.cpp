// Notify on org.freedesktop.Notifications as asynchronous calls: their answers come through
// the event loop like any other event, and nothing waits for them. The service is asked what
// it can do before the first notification, so that a body it reads as markup is escaped and
// one it shows as it is is not.
#include "platform/notify/detail/notifier.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QVariantMap>
#include <cstdio>
#include <utility>

#include "platform/notify/detail/bring_back.h"
#include "platform/windows/application.h"

namespace platform::notify {
namespace {

constexpr const char* SERVICE = "org.freedesktop.Notifications";
constexpr const char* PATH = "/org/freedesktop/Notifications";
constexpr const char* INTERFACE = "org.freedesktop.Notifications";
constexpr const char* DEFAULT_ACTION = "default";
constexpr const char* DEFAULT_ACTION_LABEL = "Show";
constexpr const char* BODY_MARKUP = "body-markup";
constexpr int SERVER_DEFAULT_TIMEOUT = -1;  // the notification stays as long as the desktop says
// A notification is about now: a service that has not answered within this is taken as not
// there, and the next notice is sent without waiting any longer.
constexpr int CALL_MILLISECONDS = 5000;

// Calls a method of the service; answered is given the finished call once it is answered, has
// failed, or has not been answered in time (an answer after that is dropped). The watcher and
// its timer go with the notifier, so that a call still out at the end of the program goes with
// it.
template <typename Answered>
void CallService(QDBusConnection& bus, const QDBusMessage& call, QObject* owner,
                 Answered answered) {
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, CALL_MILLISECONDS), owner);
    auto* wait = new QTimer(watcher);
    wait->setSingleShot(true);
    QObject::connect(wait, &QTimer::timeout, [watcher, answered] {
        watcher->disconnect();
        watcher->deleteLater();
        answered(QDBusPendingCall::fromError(QDBusError(
            QDBusError::NoReply, QStringLiteral("no answer in %1 ms").arg(CALL_MILLISECONDS))));
    });
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [wait, answered](QDBusPendingCallWatcher* done) {
                         wait->stop();
                         answered(*done);
                         done->deleteLater();
                     });
    wait->start(CALL_MILLISECONDS);
}

// Why nothing was shown, in words for standard error.
QString WhyNotShown(const QDBusError& error) {
    const QString words = error.message().isEmpty() ? error.name() : error.message();
    switch (error.type()) {
        case QDBusError::ServiceUnknown:
            return QStringLiteral("no notification service is on the session bus (%1)").arg(words);
        case QDBusError::NoReply:
        case QDBusError::Timeout:
        case QDBusError::TimedOut:
            return QStringLiteral("the notification service did not answer (%1)").arg(words);
        case QDBusError::Disconnected:
            return QStringLiteral("the session bus is gone (%1)").arg(words);
        default:
            return QStringLiteral("the notification service answered %1: %2")
                .arg(error.name(), words);
    }
}

}  // namespace

Notifier* Notifier::instance() {
    static QPointer<Notifier> notifier;
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) return nullptr;
    if (notifier.isNull()) notifier = new Notifier(application);
    return notifier.data();
}

Notifier::Notifier(QObject* parent) : QObject(parent) {}

bool Notifier::show(Notice notice) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        tellNotShown(QStringLiteral("there is no session bus (%1)").arg(bus.lastError().message()));
        return false;
    }
    if (!listening_) {
        // Only the service's own signals: the bus delivers them from whoever owns its name.
        listening_ = bus.connect(SERVICE, PATH, INTERFACE, "ActionInvoked", this,
                                 SLOT(actionInvoked(uint, QString))) &&
                     bus.connect(SERVICE, PATH, INTERFACE, "NotificationClosed", this,
                                 SLOT(notificationClosed(uint, uint)));
    }
    waiting_ = std::move(notice);
    if (!callOut_) sendNext(bus);
    return true;
}

void Notifier::sendNext(QDBusConnection& bus) {
    if (!waiting_) return;
    if (!bodyMarkup_) {
        askCapabilities(bus);
        return;
    }
    const Notice notice = std::move(*waiting_);
    waiting_.reset();
    send(bus, notice);
}

void Notifier::askCapabilities(QDBusConnection& bus) {
    callOut_ = true;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE, "GetCapabilities");
    CallService(bus, call, this, [this](const QDBusPendingCall& done) {
        const QDBusPendingReply<QStringList> reply = done;
        if (reply.isError()) {
            // A service that cannot say what it shows is asked nothing more for this notice.
            waiting_.reset();
            callFailed(reply.error());
        } else {
            capabilitiesAnswered(reply.value());
        }
    });
}

void Notifier::send(QDBusConnection& bus, const Notice& notice) {
    callOut_ = true;
    // The desktop entry names the program for the desktop's own settings, and its icon is
    // the one the entry names: the icon theme's name is the entry's.
    const QString entry = QGuiApplication::desktopFileName();
    QVariantMap hints{{QStringLiteral("urgency"), QVariant::fromValue(uchar(notice.urgency))}};
    if (!entry.isEmpty()) hints.insert(QStringLiteral("desktop-entry"), entry);
    const QString body = *bodyMarkup_ ? notice.body.toHtmlEscaped() : notice.body;
    QDBusMessage call = QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE, "Notify");
    call << QCoreApplication::applicationName() << shownId_ << entry << notice.summary << body
         << QStringList{DEFAULT_ACTION, DEFAULT_ACTION_LABEL} << hints
         << qint32(SERVER_DEFAULT_TIMEOUT);
    CallService(bus, call, this, [this, window = notice.window](const QDBusPendingCall& done) {
        const QDBusPendingReply<uint> reply = done;
        if (reply.isError()) {
            callFailed(reply.error());
        } else {
            notifyAnswered(reply.value(), window);
        }
    });
}

void Notifier::capabilitiesAnswered(const QStringList& capabilities) {
    callOut_ = false;
    bodyMarkup_ = capabilities.contains(QLatin1String(BODY_MARKUP));
    QDBusConnection bus = QDBusConnection::sessionBus();
    sendNext(bus);
}

void Notifier::notifyAnswered(uint id, HWND window) {
    callOut_ = false;
    shownId_ = id;
    shownWindow_ = window;
    QDBusConnection bus = QDBusConnection::sessionBus();
    sendNext(bus);
}

void Notifier::callFailed(const QDBusError& error) {
    callOut_ = false;
    bodyMarkup_.reset();
    shownId_ = 0;
    tellNotShown(WhyNotShown(error));
    // A notice that came meanwhile is sent all the same: the service may be there again.
    QDBusConnection bus = QDBusConnection::sessionBus();
    sendNext(bus);
}

void Notifier::actionInvoked(uint id, const QString& action) {
    if (id == 0 || id != shownId_ || action != QLatin1String(DEFAULT_ACTION)) return;
    BringBack(shownWindow_);
}

void Notifier::notificationClosed(uint id, uint) {
    if (id == shownId_) shownId_ = 0;
}

void Notifier::tellNotShown(const QString& why) {
    if (toldNotShown_) return;
    toldNotShown_ = true;
    std::fprintf(stderr, "%s: desktop notifications are not shown: %s\n", ApplicationName().c_str(),
                 why.toLocal8Bit().constData());
}

}  // namespace platform::notify
