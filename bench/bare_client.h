// The bare client: a blocking POSIX Time probe, its clock call and its result text, nothing
// shown.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

// Connects to the host on the port (a dotted address as it is, a name through the system's
// resolver, each address it gives tried in turn), reads the four bytes of the reply, sets the
// clock and makes the text the dialog would show; empty when the probe failed.
std::string BareTimeProbe(const char* host, std::uint16_t port);

}  // namespace bench
