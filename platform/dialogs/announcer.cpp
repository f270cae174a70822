// The toolkit's bridge to the accessibility bus sends no announcements, and tells a changed
// description without the description itself. Both go here from the bridge's own connection,
// as events of the objects they are about; the registry is asked first who listens for what.
#include "platform/dialogs/detail/announcer.h"

#include <QAccessible>
#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace {

// A structure of two members on the bus: the application an event comes from (its bus name and
// root object), or a registration the registry keeps (a listener and the events it wants).
template <typename Second>
struct BusPair {
    QString first;
    Second second;
};

template <typename Second>
QDBusArgument& operator<<(QDBusArgument& argument, const BusPair<Second>& pair) {
    argument.beginStructure();
    argument << pair.first << pair.second;
    argument.endStructure();
    return argument;
}

template <typename Second>
const QDBusArgument& operator>>(const QDBusArgument& argument, BusPair<Second>& pair) {
    argument.beginStructure();
    argument >> pair.first >> pair.second;
    argument.endStructure();
    return argument;
}

using ApplicationReference = BusPair<QDBusObjectPath>;
using Registration = BusPair<QString>;

}  // namespace

Q_DECLARE_METATYPE(ApplicationReference)
Q_DECLARE_METATYPE(Registration)

namespace platform {
namespace {

// The bridge opens its connection to the accessibility bus under this name.
const QString bridgeConnection = QStringLiteral("a11y");
const QString registryService = QStringLiteral("org.a11y.atspi.Registry");
const QString registryPath = QStringLiteral("/org/a11y/atspi/registry");
const QString objectEvents = QStringLiteral("org.a11y.atspi.Event.Object");
const QString objectPath = QStringLiteral("/org/a11y/atspi/accessible/");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
// The registry answers at once; an announcement waits no longer than this for it.
constexpr int registryMilliseconds = 1000;

void RegisterTypes() {
    [[maybe_unused]] static const bool registered = [] {
        qDBusRegisterMetaType<ApplicationReference>();
        qDBusRegisterMetaType<Registration>();
        qDBusRegisterMetaType<QList<Registration>>();
        return true;
    }();
}

// Registrations name events as the bus does ("Object:Announcement:"); one for all events, or
// all object events, wants announcements too.
bool WantsAnnouncements(const QString& events) {
    const QStringList wanted = events.split(u':', Qt::SkipEmptyParts);
    const QStringList announcement = {QStringLiteral("Object"), QStringLiteral("Announcement")};
    if (wanted.size() > announcement.size()) return false;
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        if (wanted[i].compare(announcement[i], Qt::CaseInsensitive) != 0) return false;
    }
    return true;
}

// The object's event, as the bridge sends its own: kind, two numbers, a value, the sender.
void SendEvent(QDBusConnection& bus, QObject& object, const QString& member, const QString& kind,
               int detail, const QString& value) {
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(&object);
    if (interface == nullptr) return;
    const QString path = objectPath + QString::number(QAccessible::uniqueId(interface));
    QDBusMessage event = QDBusMessage::createSignal(path, objectEvents, member);
    event << kind << detail << 0 << QVariant::fromValue(QDBusVariant(value))
          << QVariant::fromValue(
                 ApplicationReference{bus.baseService(), QDBusObjectPath(rootPath)});
    bus.send(event);
}

void Tell(QDBusConnection& bus, QWidget& source, const QString& words, Politeness politeness,
          bool announcementsHeard) {
    if (announcementsHeard) {
        SendEvent(bus, source, QStringLiteral("Announcement"), QString(),
                  static_cast<int>(politeness), words);
        return;
    }
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr || focused->window() != source.window()) return;
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(focused);
    if (interface == nullptr) return;
    const QString description = QStringLiteral("accessible-description");
    SendEvent(bus, *focused, QStringLiteral("PropertyChange"), description, 0, words);
    SendEvent(bus, *focused, QStringLiteral("PropertyChange"), description, 0,
              interface->text(QAccessible::Description));
}

}  // namespace

QString SpokenWords(const QStringList& lines) {
    QString words;
    for (const QString& line : lines) {
        const QString said = line.trimmed();
        if (said.isEmpty()) continue;
        if (!words.isEmpty()) words += QStringView(u".:;,!?").contains(words.back()) ? u" " : u". ";
        words += said;
    }
    return words;
}

void Announce(QWidget& source, const QString& words, Politeness politeness) {
    if (!QAccessible::isActive() || words.isEmpty()) return;
    QDBusConnection bus(bridgeConnection);
    if (!bus.isConnected()) return;
    RegisterTypes();
    const QDBusMessage question = QDBusMessage::createMethodCall(
        registryService, registryPath, registryService, QStringLiteral("GetRegisteredEvents"));
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(question, registryMilliseconds));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [watcher, shown = QPointer<QWidget>(&source), words, politeness] {
                         watcher->deleteLater();
                         if (shown.isNull()) return;
                         const QDBusPendingReply<QList<Registration>> reply = *watcher;
                         bool heard = false;
                         if (!reply.isError()) {
                             for (const Registration& registration : reply.value())
                                 heard = heard || WantsAnnouncements(registration.second);
                         }
                         QDBusConnection connection(bridgeConnection);
                         if (connection.isConnected())
                             Tell(connection, *shown, words, politeness, heard);
                     });
}

}  // namespace platform
