// The real program run as a person runs it: its own process, its settings in a directory of
// the test's own, no session bus and no system bus unless the test gives one.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <string>

namespace desktoptest {

class ProgramRun {
   public:
    ProgramRun();
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // The folder the program keeps its settings in.
    std::string folder() const;
    void writeSettings(const std::string& text) const;
    // The settings file as it is now, empty when there is none.
    std::string settings() const;
    // The value of a key of the settings file, or "<missing>"; count: how often it occurs.
    std::string value(const std::string& key) const;
    int count(const std::string& key) const;

    // Sets a variable of the program's environment (before start).
    void setEnvironment(const QString& name, const QString& value);
    // Starts the program; with a signal given, the program starts with that signal ignored, as
    // nohup starts it.
    bool start(int ignoredSignal = 0);
    qint64 pid() const;
    // Whether the program has taken over the ending signals, which it does before its window;
    // hangUp false: SIGTERM and SIGINT only.
    bool waitUntilListening(bool hangUp = true, int maxMilliseconds = 5000) const;
    void signal(int number) const;
    // Waits for the end; false when the program still runs then.
    bool waitForEnd(int maxMilliseconds);
    bool endedNormally() const;
    int exitCode() const;
    // What the program wrote on its standard error.
    QString errors();

   private:
    QTemporaryDir config_;
    QProcessEnvironment environment_;
    QProcess process_;
};

}  // namespace desktoptest
