// The bare client: a blocking POSIX Time probe, its clock call and its result text, nothing
// shown.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

// Connects to 127.0.0.1 on the port, reads the four bytes of the reply, sets the clock and
// makes the text the dialog would show; empty when the probe failed.
std::string BareTimeProbe(std::uint16_t port);

}  // namespace bench
