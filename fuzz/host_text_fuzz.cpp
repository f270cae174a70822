// Any host text a user can type, with any outcome of its lookup and of each address's connect,
// through the real probe connection and main dialog over a socket library without a network.
// The host shown is the text as typed (an IPv6 address without its brackets), a dotted or
// IPv6 address is never looked up, each address is tried in turn until one connects or a
// cancel ends the open, the line tells the last failure, and no socket or address list is
// left behind.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/windows/testing/hooks.h"
#include "probes/error_text.h"
#include "probes/probe_connection.h"
#include "resources/control_ids.h"
#include "support/program_dialog.h"
#include "support/stub_sockets.h"

namespace {

using fuzzstub::Attempt;

HWND dialog = 0;

constexpr const char* BEFORE = "before";
constexpr int MAX_ADDRESSES = 8;

const Attempt attempts[] = {Attempt::Connects,    Attempt::Refused,   Attempt::TimedOut,
                            Attempt::Unreachable, Attempt::Cancelled, Attempt::NoSocket};
const int lookupErrors[] = {0,          WSAHOST_NOT_FOUND, WSATRY_AGAIN, WSANO_RECOVERY,
                            WSANO_DATA, WSAEINTR};

std::string ErrorText(int code) {
    return WinsockErrorText(static_cast<short>(code));
}

// The host as the probe connection is to take it: cut to what it keeps, and an IPv6 address
// typed in brackets without them.
std::string ExpectedHost(const std::string& typed) {
    std::string host = typed.substr(0, std::min(typed.find('\0'), std::size_t{HOST_TEXT_SIZE - 1}));
    if (fuzzstub::IsDottedText(host) || fuzzstub::IsIPv6Text(host)) return host;
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']' &&
        fuzzstub::IsIPv6Text(host.substr(1, host.size() - 2))) {
        return host.substr(1, host.size() - 2);
    }
    return host;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    dialog = fuzzstub::OpenProgramDialog(argc, argv, "host-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t length) {
    FuzzedDataProvider data(bytes, length);
    const auto port = data.ConsumeIntegral<u_short>();
    fuzzstub::HostScript script;
    script.lookupError = data.PickValueInArray(lookupErrors);
    script.addressCount = data.ConsumeIntegralInRange<int>(1, MAX_ADDRESSES);
    const int scripted = data.ConsumeIntegralInRange<int>(0, MAX_ADDRESSES);
    for (int i = 0; i < scripted; ++i) script.attempts.push_back(data.PickValueInArray(attempts));
    const std::string typed = data.ConsumeRemainingBytesAsString();

    fuzzstub::SetHostScript(script);
    ShowResult(BEFORE, FALSE);
    const SOCKET s = ProbeOpen(typed.c_str(), port);

    const std::string host = ExpectedHost(typed);
    if (std::memchr(currentHost, '\0', sizeof currentHost) == nullptr || currentHost != host)
        std::abort();
    const bool isAddress = fuzzstub::IsDottedText(host) || fuzzstub::IsIPv6Text(host);
    if (fuzzstub::LookupsMade() != (isAddress ? 0 : 1)) std::abort();

    // What the open is to have done: the lookup's failure, or each address in turn until one
    // connects or a cancel ends it, the last failure told.
    std::string told = BEFORE;
    bool opened = false;
    int tries = 0;
    if (!isAddress && script.lookupError != 0) {
        told = "Had to Stop - " + ErrorText(script.lookupError) +
               ":\n\rCouldn't resolve host name or address " + host + "\n\rPlease connect first";
    } else {
        const int addresses = isAddress ? 1 : script.addressCount;
        for (; tries < addresses && !opened; ++tries) {
            const Attempt attempt = static_cast<std::size_t>(tries) < script.attempts.size()
                                        ? script.attempts[static_cast<std::size_t>(tries)]
                                        : Attempt::Connects;
            if (attempt == Attempt::Connects) {
                opened = true;
            } else if (attempt == Attempt::NoSocket) {
                told = "Had to Stop - " + ErrorText(WSAEMFILE) + ":\n\rCouldn't create socket.";
            } else {
                const int code = attempt == Attempt::Refused     ? WSAECONNREFUSED
                                 : attempt == Attempt::TimedOut  ? WSAETIMEDOUT
                                 : attempt == Attempt::Cancelled ? WSAEINTR
                                                                 : WSAENETUNREACH;
                told = "Had to Stop - " + ErrorText(code) +
                       ":\n\rCouldn't connect socket\n\rPlease connect first";
                if (attempt == Attempt::Cancelled) {
                    ++tries;
                    break;
                }
            }
        }
    }
    if ((s != INVALID_SOCKET) != opened) std::abort();
    if (opened) told = BEFORE;  // a failure before the address that connected is not told
    if (fuzzstub::ResultLine(dialog) != told) std::abort();
    if (static_cast<int>(fuzzstub::Tries().size()) != tries) std::abort();
    // Every try at the port asked for, of the address's own family: a dotted address is IPv4,
    // an IPv6 one IPv6, a name's addresses IPv6 and IPv4 in turn.
    const bool dotted = fuzzstub::IsDottedText(host);
    for (std::size_t i = 0; i < fuzzstub::Tries().size(); ++i) {
        const fuzzstub::Try& made = fuzzstub::Tries()[i];
        const bool created = i >= script.attempts.size() || script.attempts[i] != Attempt::NoSocket;
        if (created && made.port != port) std::abort();
        if (made.family != (dotted ? 4 : isAddress || i % 2 == 0 ? 6 : 4)) std::abort();
    }
    if (s != INVALID_SOCKET) ProbeClose(s);
    if (fuzzstub::OpenSocketCount() != 0 || fuzzstub::AddressListsHeld() != 0) std::abort();
    platform::testing::ProcessMessages(0);
    return 0;
}
