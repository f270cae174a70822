// A stand-in for the desktop's time service on a private bus of a test's own: it answers
// SetTime as the test tells it and writes one line per call to a record file.
//   timedate_standin BUS_ADDRESS BEHAVIOUR RECORD_FILE
// BEHAVIOUR:
//   set     success at once
//   ntp     refused while automatic synchronisation is on
//   auth    refused because polkit could not ask (the caller allowed no asking)
//   polkit  refused because polkit said no (the user cancelled or failed to authenticate)
//   silent  no answer at all
//   slow    success after half a second
//   late    success after 3 seconds
//   after-wait  success after 125 seconds, longer than a caller's 2-minute wait
//   leave   no answer: the service leaves the bus a moment after the call came
//   odd     a success reply that carries a string, where SetTime returns nothing
//   set-refuse  success at once, then a moment later a refusal to the same call
//   refuse-set  a refusal at once, then a moment later success to the same call
// The last two reach the caller only through a bus that lets unrequested replies through.
// Prints "ready" once it owns its name.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

constexpr const char* SERVICE = "org.freedesktop.timedate1";
constexpr const char* PATH = "/org/freedesktop/timedate1";
constexpr int SLOW_MILLISECONDS = 500;
constexpr int LATE_MILLISECONDS = 3000;
constexpr int AFTER_WAIT_MILLISECONDS = 125000;
// The caller has surely taken in the first answer when the second comes.
constexpr int SECOND_ANSWER_MILLISECONDS = 300;
// Long enough that the caller is surely waiting when the service goes.
constexpr int LEAVE_MILLISECONDS = 1500;

class TimeService : public QDBusVirtualObject {
   public:
    TimeService(QString behaviour, QString recordPath)
        : behaviour_(std::move(behaviour)), recordPath_(std::move(recordPath)) {}

    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.freedesktop.timedate1\"><method name=\"SetTime\">"
            "<arg type=\"x\" direction=\"in\"/><arg type=\"b\" direction=\"in\"/>"
            "<arg type=\"b\" direction=\"in\"/></method></interface>");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QLatin1String("SetTime")) return false;
        record(message);
        const QDBusMessage success = message.createReply();
        if (behaviour_ == QLatin1String("set")) {
            connection.send(success);
        } else if (behaviour_ == QLatin1String("ntp")) {
            connection.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.timedate1.AutomaticTimeSyncEnabled"),
                QStringLiteral("Automatic time synchronization is enabled")));
        } else if (behaviour_ == QLatin1String("auth")) {
            connection.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"),
                QStringLiteral("Interactive authentication required.")));
        } else if (behaviour_ == QLatin1String("polkit")) {
            connection.send(PolkitSaidNo(message));
        } else if (behaviour_ == QLatin1String("slow") || behaviour_ == QLatin1String("late") ||
                   behaviour_ == QLatin1String("after-wait")) {
            const int delay = behaviour_ == QLatin1String("slow")   ? SLOW_MILLISECONDS
                              : behaviour_ == QLatin1String("late") ? LATE_MILLISECONDS
                                                                    : AFTER_WAIT_MILLISECONDS;
            QTimer::singleShot(delay, [success, connection] { connection.send(success); });
        } else if (behaviour_ == QLatin1String("leave")) {
            // Gone at once, as a crashed service is: no reply, no goodbye; the bus tells the
            // caller.
            QTimer::singleShot(LEAVE_MILLISECONDS, [] { std::_Exit(0); });
        } else if (behaviour_ == QLatin1String("odd")) {
            connection.send(message.createReply(QVariant(QStringLiteral("done"))));
        } else if (behaviour_ == QLatin1String("set-refuse") ||
                   behaviour_ == QLatin1String("refuse-set")) {
            // Two replies that name the same call.
            QDBusMessage first = success;
            QDBusMessage second = PolkitSaidNo(message);
            if (behaviour_ == QLatin1String("refuse-set")) std::swap(first, second);
            connection.send(first);
            QTimer::singleShot(SECOND_ANSWER_MILLISECONDS,
                               [second, connection] { connection.send(second); });
        }
        // silent: the call is never answered.
        return true;
    }

   private:
    // What timedated answers when polkit says no: the user cancelled or failed to
    // authenticate.
    static QDBusMessage PolkitSaidNo(const QDBusMessage& message) {
        return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                        QStringLiteral("Permission denied"));
    }

    void record(const QDBusMessage& message) const {
        const QList<QVariant> arguments = message.arguments();
        QFile file(recordPath_);
        if (!file.open(QIODevice::Append)) return;
        QByteArray line = message.signature().toUtf8();
        for (const QVariant& argument : arguments) line += ' ' + argument.toString().toUtf8();
        line += message.isInteractiveAuthorizationAllowed() ? " may-ask\n" : " no-asking\n";
        file.write(line);
    }

    QString behaviour_;
    QString recordPath_;
};

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: timedate_standin BUS_ADDRESS BEHAVIOUR RECORD_FILE\n");
        return 2;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLocal8Bit(argv[1]), "bus");
    TimeService service(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (!bus.isConnected() || !bus.registerVirtualObject(PATH, &service) ||
        !bus.registerService(SERVICE)) {
        std::fprintf(stderr, "timedate_standin: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return application.exec();
}
