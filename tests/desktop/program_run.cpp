// Runs the built program in a process of its own and reads what it leaves behind.
#include "program_run.h"

#include <signal.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <cctype>
#include <sstream>

namespace desktoptest {
namespace {

// Runs the program as a child whose settings folder is a temporary directory, then judges it from
// outside: by its status in /proc, by how it exits and by the WENDLE.INI on disk. The environment
// has to be set before start(), and waitUntilListening() belongs before signal(), since a signal
// not yet caught would simply kill the program. Both bus addresses begin as NO_BUS, where no
// socket exists, so the desktop's own buses stay out of reach.
constexpr const char* NO_BUS = "unix:path=/nonexistent/bus";

bool SameKey(const std::string& a, const std::string& b) {
    // With both ends given, std::equal answers false for keys of different lengths. The casts
    // matter because tolower is undefined for negative char values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// The signals a process catches, from its status in /proc.
unsigned long long CaughtSignals(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The mask is hexadecimal, with signal n at bit n - 1: a caught SIGTERM (15) shows as
        // 0x4000.
        if (line.startsWith("SigCgt:")) return line.mid(7).trimmed().toULongLong(nullptr, 16);
    }
    return 0;
}

}  // namespace

ProgramRun::ProgramRun() : environment_(QProcessEnvironment::systemEnvironment()) {
    environment_.insert("XDG_CONFIG_HOME", config_.path());
    environment_.insert("DBUS_SESSION_BUS_ADDRESS", NO_BUS);
    environment_.insert("DBUS_SYSTEM_BUS_ADDRESS", NO_BUS);
    if (!environment_.contains("QT_QPA_PLATFORM"))
        environment_.insert("QT_QPA_PLATFORM", "offscreen");
}

ProgramRun::~ProgramRun() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

std::string ProgramRun::folder() const {
    return config_.path().toStdString();
}

void ProgramRun::writeSettings(const std::string& text) const {
    QFile file(QDir(config_.path()).filePath("WENDLE.INI"));
    if (file.open(QIODevice::WriteOnly)) file.write(text.data(), static_cast<qint64>(text.size()));
}

std::string ProgramRun::settings() const {
    QFile file(QDir(config_.path()).filePath("WENDLE.INI"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

std::string ProgramRun::value(const std::string& key) const {
    std::istringstream lines(settings());
    for (std::string line; std::getline(lines, line);) {
        // Splits at the first '=', so "Host=a=b" gives "a=b". Sections are not looked at, and the
        // first match wins; "Host=" gives an empty string, not "<missing>".
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos && SameKey(line.substr(0, equals), key)) {
            std::string found = line.substr(equals + 1);
            if (!found.empty() && found.back() == '\r') found.pop_back();
            return found;
        }
    }
    return "<missing>";
}

int ProgramRun::count(const std::string& key) const {
    std::istringstream lines(settings());
    int found = 0;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos && SameKey(line.substr(0, equals), key)) ++found;
    }
    return found;
}

void ProgramRun::setEnvironment(const QString& name, const QString& value) {
    environment_.insert(name, value);
}

bool ProgramRun::start(int ignoredSignal) {
    process_.setProcessEnvironment(environment_);
    // Runs in the child between fork and exec. An ignored signal stays ignored across exec,
    // whereas a handler would be reset.
    process_.setChildProcessModifier([ignoredSignal] {
        if (ignoredSignal != 0) ::signal(ignoredSignal, SIG_IGN);
    });
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(QStringLiteral(WENDLE_PROGRAM), {});
    return process_.waitForStarted(5000);
}

qint64 ProgramRun::pid() const {
    return process_.processId();
}

bool ProgramRun::waitUntilListening(bool hangUp, int maxMilliseconds) const {
    // With SIGHUP the mask is 0x4003, without it 0x4002. A program started with SIGHUP ignored may
    // never catch it, hence hangUp.
    const unsigned long long ending =
        (1ull << (SIGTERM - 1)) | (1ull << (SIGINT - 1)) | (hangUp ? 1ull << (SIGHUP - 1) : 0);
    const QDeadlineTimer deadline(maxMilliseconds);
    while (!deadline.hasExpired()) {
        if ((CaughtSignals(pid()) & ending) == ending) return true;
        QThread::msleep(10);
    }
    return false;
}

void ProgramRun::signal(int number) const {
    // Never 0 or below, which would signal the test's own process group.
    if (process_.state() != QProcess::NotRunning && pid() > 0)
        ::kill(static_cast<pid_t>(pid()), number);
}

bool ProgramRun::waitForEnd(int maxMilliseconds) {
    return process_.waitForFinished(maxMilliseconds);
}

// False when a signal killed the program; exitCode() means something only when this is true.
bool ProgramRun::endedNormally() const {
    return process_.exitStatus() == QProcess::NormalExit;
}

int ProgramRun::exitCode() const {
    return process_.exitCode();
}

// Takes what it returns out of the buffer, so a second call gives only what was written since.
QString ProgramRun::errors() {
    return QString::fromLocal8Bit(process_.readAllStandardError());
}

}  // namespace desktoptest
