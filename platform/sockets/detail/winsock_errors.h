// The socket library's error codes for the system's answers.
#pragma once

#include "platform/sockets/detail/resolver.h"

namespace platform {

// The socket library's code for a system error number.
int WinsockErrorOf(int systemError);
// The socket library's code for a failed name lookup.
int WinsockLookupErrorOf(resolver::LookupFailure failure, int systemError);

}  // namespace platform
