// The socket library as the fuzz targets have it: no network, every connection succeeds at
// once, and what a receive gives comes from the target.
#pragma once

#include <cstddef>
#include <string>

namespace fuzzstub {

// What the receives of the sockets give from now on, in pieces the receives ask for; once it
// is used up a receive answers 0 (the peer has closed), or fails with `error` when it is not 0.
void SetIncoming(std::string bytes, int error = 0);
// Bytes that receives have taken so far, and the sockets still open.
std::size_t ReceivedCount();
int OpenSocketCount();

}  // namespace fuzzstub
