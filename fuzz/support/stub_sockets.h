// The socket library as the fuzz targets have it: no network, every connection succeeds at
// once, and what a receive gives comes from the target.
#pragma once

#include <string>

namespace fuzzstub {

// What the receives of the sockets give from now on, in pieces the receives ask for; once it
// is used up a receive answers 0 (the peer has closed), or fails with `error` when it is not 0.
void SetIncoming(std::string bytes, int error = 0);
// The sockets still open.
int OpenSocketCount();

}  // namespace fuzzstub
