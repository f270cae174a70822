// The socket library as the fuzz targets have it: no network, connections that succeed at
// once unless the target scripts them otherwise, and what a receive gives comes from the
// target.
#pragma once

#include <string>
#include <vector>

namespace fuzzstub {

// How one try of an address ends: its socket and its connect.
enum class Attempt { Connects, Refused, TimedOut, Unreachable, Cancelled, NoSocket };

// What the opens meet from now on. A name's lookup fails with lookupError when it is not 0,
// else answers addressCount addresses, IPv6 and IPv4 in turn from an IPv6 one. The tries of
// addresses (of a name, a dotted or an IPv6 address alike) end as attempts says, one after the
// other; every try past them connects.
struct HostScript {
    int lookupError = 0;
    int addressCount = 1;
    std::vector<Attempt> attempts;
};
void SetHostScript(HostScript script);

// The tries made since the script was set: the family (4 or 6) and port (host byte order) of
// each connect, and whether a lookup was made.
struct Try {
    int family;
    unsigned port;
};
const std::vector<Try>& Tries();
int LookupsMade();
// Address lists that getaddrinfo answered and freeaddrinfo has not freed.
int AddressListsHeld();

// What the stub reads as addresses, as simply as the targets need: a dotted text is up to four
// decimal parts of at most 255 with dots between; an IPv6 text holds a ':' and otherwise hex
// digits, ':' and '.', with an optional zone of letters and digits after a '%'.
bool IsDottedText(const std::string& text);
bool IsIPv6Text(const std::string& text);

// What the receives of the sockets give from now on, in pieces the receives ask for; once it
// is used up a receive answers 0 (the peer has closed), or fails with `error` when it is not 0.
void SetIncoming(std::string bytes, int error = 0);
// The sockets still open.
int OpenSocketCount();

}  // namespace fuzzstub
