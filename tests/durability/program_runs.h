// What the durability tests share: settings written and read back without the program's
// reader, a child process with its settings in a folder of the test's own, and the moment the
// real program has read them.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"

extern char** environ;

namespace durabilitytest {

namespace fs = std::filesystem;

using Settings = std::map<std::string, std::string>;

// The file's "[Default]" keys, read without the program's reader; false when the file does
// not consist of the surroundings and then that section.
inline bool ParseSettings(const std::string& text, const std::string& surroundings,
                          Settings* settings) {
    if (text.compare(0, surroundings.size(), surroundings) != 0) return false;
    std::istringstream lines(text.substr(surroundings.size()));
    std::string line;
    if (!std::getline(lines, line) || line != "[Default]") return false;
    while (std::getline(lines, line)) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos || line.starts_with("[")) return false;
        (*settings)[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return text.ends_with("\n");
}

inline std::string SettingsText(const std::string& surroundings, const Settings& settings) {
    std::string text = surroundings + "[Default]\n";
    for (const auto& [key, value] : settings) text += key + "=" + value + "\n";
    return text;
}

inline void WriteSettings(const fs::path& directory, const std::string& surroundings,
                          const Settings& settings) {
    testsupport::WriteFile(directory / "WENDLE.INI", SettingsText(surroundings, settings));
}

// A child process with its settings in the directory, no session or system bus, offscreen;
// its standard output comes back through `output` when asked for, its standard error goes to
// the file `errors` when one is given.
inline pid_t Spawn(const std::vector<std::string>& arguments, const fs::path& directory,
                   int* output, const fs::path& errors = {}) {
    int channel[2] = {-1, -1};
    if (output != nullptr && pipe2(channel, O_CLOEXEC) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        if (output != nullptr) dup2(channel[1], STDOUT_FILENO);
        const int error = errors.empty() ? open("/dev/null", O_WRONLY)
                                         : open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(error, STDERR_FILENO);
        setenv("XDG_CONFIG_HOME", directory.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
        setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execve(argv[0], argv.data(), environ);
        _exit(127);
    }
    if (output != nullptr) {
        close(channel[1]);
        *output = channel[0];
    }
    return child;
}

// The real program loads its settings once the dialog opens, which a watch of the folder for
// IN_CLOSE_NOWRITE sees as the file's close after reading; SIGTERM then closes the dialog,
// which saves as Exit does.
inline bool WaitForSettingsRead(int watch) {
    pollfd ready{watch, POLLIN, 0};
    alignas(inotify_event) char buffer[4096];
    while (poll(&ready, 1, 5000) > 0) {
        const ssize_t size = read(watch, buffer, sizeof buffer);
        for (char* at = buffer; at < buffer + size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0 && std::string(event->name) == "WENDLE.INI") return true;
            at += sizeof(inotify_event) + event->len;
        }
    }
    return false;
}

}  // namespace durabilitytest
