// The one table from the system's error numbers to the socket library's codes.
#include "platform/sockets/detail/winsock_errors.h"

#include <cerrno>

#include "platform/sockets/winsock.h"

namespace platform {
namespace {

struct ErrorPair {
    int system;
    int winsock;
};

constexpr ErrorPair ERROR_TABLE[] = {
    {EINTR, WSAEINTR},
    {EBADF, WSAENOTSOCK},
    {EACCES, WSAEACCES},
    {EPERM, WSAEACCES},
    {EFAULT, WSAEFAULT},
    {EINVAL, WSAEINVAL},
    {EMFILE, WSAEMFILE},
    {ENFILE, WSAEMFILE},
    {EAGAIN, WSAEWOULDBLOCK},
    {EINPROGRESS, WSAEINPROGRESS},
    {EALREADY, WSAEALREADY},
    {ENOTSOCK, WSAENOTSOCK},
    {EDESTADDRREQ, WSAEDESTADDRREQ},
    {EMSGSIZE, WSAEMSGSIZE},
    {EPROTOTYPE, WSAEPROTOTYPE},
    {ENOPROTOOPT, WSAENOPROTOOPT},
    {EPROTONOSUPPORT, WSAEPROTONOSUPPORT},
    {ESOCKTNOSUPPORT, WSAESOCKTNOSUPPORT},
    {EOPNOTSUPP, WSAEOPNOTSUPP},
    {EPFNOSUPPORT, WSAEPFNOSUPPORT},
    {EAFNOSUPPORT, WSAEAFNOSUPPORT},
    {EADDRINUSE, WSAEADDRINUSE},
    {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
    {ENETDOWN, WSAENETDOWN},
    {ENETUNREACH, WSAENETUNREACH},
    {ENETRESET, WSAENETRESET},
    {ECONNABORTED, WSAECONNABORTED},
    {ECONNRESET, WSAECONNRESET},
    // The peer is gone; a send after our own shutdown is told apart where it happens.
    {EPIPE, WSAECONNRESET},
    {ENOBUFS, WSAENOBUFS},
    {ENOMEM, WSAENOBUFS},
    {EISCONN, WSAEISCONN},
    {ENOTCONN, WSAENOTCONN},
    {ESHUTDOWN, WSAESHUTDOWN},
    {ETOOMANYREFS, WSAETOOMANYREFS},
    {ETIMEDOUT, WSAETIMEDOUT},
    {ECONNREFUSED, WSAECONNREFUSED},
    {ELOOP, WSAELOOP},
    {ENAMETOOLONG, WSAENAMETOOLONG},
    {EHOSTDOWN, WSAEHOSTDOWN},
    {EHOSTUNREACH, WSAEHOSTUNREACH},
    {ENOTEMPTY, WSAENOTEMPTY},
    {EUSERS, WSAEUSERS},
    {EDQUOT, WSAEDQUOT},
    {ESTALE, WSAESTALE},
    {EREMOTE, WSAEREMOTE},
};

}  // namespace

int WinsockErrorOf(int systemError) {
    // EWOULDBLOCK and EOPNOTSUPP share their numbers with EAGAIN and ENOTSUP on Linux; the
    // first row for a number wins.
    for (const ErrorPair& pair : ERROR_TABLE) {
        if (pair.system == systemError) return pair.winsock;
    }
    // A failure the library has no word for: the network subsystem could not do it.
    return systemError == 0 ? 0 : WSASYSNOTREADY;
}

int WinsockLookupErrorOf(resolver::LookupFailure failure, int systemError) {
    switch (failure) {
        case resolver::LookupFailure::None:
            return 0;
        case resolver::LookupFailure::NoName:
            return WSAHOST_NOT_FOUND;
        case resolver::LookupFailure::TryAgain:
            return WSATRY_AGAIN;
        case resolver::LookupFailure::NoData:
            return WSANO_DATA;
        case resolver::LookupFailure::System:
            return systemError != 0 ? WinsockErrorOf(systemError) : WSANO_RECOVERY;
        case resolver::LookupFailure::Fail:
            break;
    }
    return WSANO_RECOVERY;
}

}  // namespace platform
