// What tests watch the socket library by: how much it has looked up and received. A
// test-only library; the program links none of it.
#pragma once

#include "platform/sockets/seams.h"

namespace platform::testing {

// How many name lookups gethostbyname and getaddrinfo have started since the program began.
int LookupCount();
// How many bytes the receives of all sockets have answered since the program began.
long long ReceivedByteCount();

}  // namespace platform::testing
