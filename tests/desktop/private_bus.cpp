// The private bus: a dbus-daemon with a configuration of the test's own, listening on a socket
// in the test's directory, and the stand-in service on it.
#include "private_bus.h"

#include <QDir>
#include <QFile>

namespace desktoptest {
namespace {

constexpr int START_MILLISECONDS = 5000;

constexpr const char* CONFIG = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)";

// Reads past lines that do not match. The time limit begins anew with each wait for output, and
// canReadLine() in the outer condition still takes a whole line that is buffered when no more data
// comes.
bool WaitForLine(QProcess& process, const QByteArray& start, QByteArray* line) {
    while (process.waitForReadyRead(START_MILLISECONDS) || process.canReadLine()) {
        while (process.canReadLine()) {
            const QByteArray read = process.readLine().trimmed();
            if (read.startsWith(start)) {
                if (line != nullptr) *line = read;
                return true;
            }
        }
    }
    return false;
}

// Asks first and kills after START_MILLISECONDS, so a child that ignores SIGTERM cannot hold up
// the test for good.
void Stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(START_MILLISECONDS)) {
        process.kill();
        process.waitForFinished(START_MILLISECONDS);
    }
}

}  // namespace

PrivateBus::PrivateBus() = default;

PrivateBus::~PrivateBus() {
    // The service goes before the daemon, so its bus is still there while it ends.
    Stop(service_);
    Stop(daemon_);
}

bool PrivateBus::start() {
    const QString config = QDir(directory_.path()).filePath("bus.conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(QString::fromLatin1(CONFIG)
                   .arg(QDir(directory_.path()).filePath("system_bus_socket"))
                   .toUtf8());
    file.close();
    daemon_.start("dbus-daemon", {"--nofork", "--print-address", "--config-file=" + config});
    QByteArray line;
    if (!daemon_.waitForStarted(START_MILLISECONDS) || !WaitForLine(daemon_, "unix:", &line)) {
        errors_ = "dbus-daemon: " + daemon_.errorString() + " " +
                  QString::fromLocal8Bit(daemon_.readAllStandardError());
        return false;
    }
    address_ = QString::fromLatin1(line);
    return true;
}

bool PrivateBus::startTimeService(const QString& behaviour) {
    const QString record = QDir(directory_.path()).filePath("calls");
    service_.start(QStringLiteral(WENDLE_TIMEDATE_STANDIN), {address_, behaviour, record});
    if (!service_.waitForStarted(START_MILLISECONDS) || !WaitForLine(service_, "ready", nullptr)) {
        errors_ = "stand-in: " + QString::fromLocal8Bit(service_.readAllStandardError());
        return false;
    }
    return true;
}

QStringList PrivateBus::calls() const {
    QFile file(QDir(directory_.path()).filePath("calls"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

}  // namespace desktoptest
