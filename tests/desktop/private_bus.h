// A D-Bus daemon of the test's own, playing the system bus, and the stand-in time service on
// it. Each test is a process of its own, so the address it hands out is the one the process's
// system bus connection will use.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace desktoptest {

class PrivateBus {
   public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Starts the daemon; false (with errors() saying why) when it did not come up.
    bool start();
    QString address() const { return address_; }
    // Starts the stand-in time service with a behaviour (see timedate_standin).
    bool startTimeService(const QString& behaviour);
    // The calls the stand-in has had, one line each: "xbb MICROSECONDS RELATIVE INTERACTIVE
    // may-ask|no-asking".
    QStringList calls() const;
    QString errors() const { return errors_; }

   private:
    QTemporaryDir directory_;
    QProcess daemon_;
    QProcess service_;
    QString address_;
    QString errors_;
};

}  // namespace desktoptest
