// Name lookups that hang: the test's own view of /etc/resolv.conf names a server on
// 127.0.0.1 that takes every query and never answers. Uses the C library's sockets and
// mounts, so it stays apart from the program's socket header.
#pragma once

#include <string>

namespace apptest {

class HangingResolver {
   public:
    HangingResolver();
    ~HangingResolver();
    HangingResolver(const HangingResolver&) = delete;
    HangingResolver& operator=(const HangingResolver&) = delete;

    // False when the test could not get a view of its own (error() says why).
    bool ready() const { return error_.empty(); }
    const std::string& error() const { return error_; }

   private:
    std::string file_;
    int server_ = -1;
    std::string error_;
};

}  // namespace apptest
