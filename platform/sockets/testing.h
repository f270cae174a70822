// Seams for tests: what a test drives or watches in place of a person, a server or the
// machine. Nothing here is used by the program itself.
#pragma once

namespace platform::testing {

// Makes the next WSAStartup calls answer this code (0 restores the normal start).
void FailWSAStartup(int code);
// How many name lookups gethostbyname has started since the program began.
int LookupCount();
// How many bytes the receives of all sockets have answered since the program began.
long long ReceivedByteCount();

}  // namespace platform::testing
