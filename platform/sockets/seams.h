// Seams for tests: the machine's network library failing to start, and what a test watches
// the socket library by. The socket library keeps nothing for a test itself.
#pragma once

#include <chrono>

namespace platform::testing {

// Makes the next WSAStartup calls answer this code (0 restores the normal start).
void FailWSAStartup(int code);

// How long a blocking connect waits for a host that does not answer before it fails with
// WSAETIMEDOUT (0 restores the usual 21 s).
void SetConnectLimit(std::chrono::milliseconds limit);

// Called on the lookup thread with the name, before the system's lookup of a name starts
// (null: none, as in the program). A test blocks a lookup in it, or sees which thread runs it.
using LookupHook = void (*)(const char* name);
void SetLookupHook(LookupHook hook);

// Told of the socket library's work as it happens.
class SocketObserver {
   public:
    // gethostbyname or getaddrinfo starts a name lookup (not for AI_NUMERICHOST).
    virtual void LookupStarted() = 0;
    // A receive answered this many bytes.
    virtual void Received(long bytes) = 0;

   protected:
    ~SocketObserver() = default;
};

// Installs the observer the socket library tells (null: none, as in the program).
void SetSocketObserver(SocketObserver* observer);

}  // namespace platform::testing
