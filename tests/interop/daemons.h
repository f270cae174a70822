// Debian's own daemons for the classic services, run for one test inside its namespace: an
// inetd with its built-in daytime and time, a finger daemon, fortune for quotes and w for
// users, all on 127.0.0.1 and on ::1.
#pragma once

#include <string>

class ClassicDaemons {
   public:
    // Starts inetd with a configuration of our own and waits until its ports answer.
    ClassicDaemons();
    ~ClassicDaemons();
    ClassicDaemons(const ClassicDaemons&) = delete;
    ClassicDaemons& operator=(const ClassicDaemons&) = delete;

    // Empty when the daemons run; else why they could not be started.
    const std::string& problem() const { return problem_; }
    // Whether a finger daemon can drop to "nobody" here (the namespace maps that id).
    static bool canRunFingerDaemon();

   private:
    std::string directory_;
    std::string problem_;
    int pid_ = -1;
};
