// Any reply of any server, through the real probe cycle and the real main dialog over a
// socket library without a network: the open, the Finger query, the read and the close. The
// texts stay terminated within their buffers, the result line shows the formatted text, and
// every socket is closed again.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/probe_cycle.h"
#include "platform/dialogs/dialog_calls.h"
#include "platform/windows/testing/hooks.h"
#include "probes/dialog_state.h"
#include "probes/probe_connection.h"
#include "resources/control_ids.h"
#include "support/program_dialog.h"
#include "support/stub_sockets.h"

namespace {

HWND dialog = 0;

struct Service {
    int button;
    WORD* pending;
    const char* successFormat;  // how a text reply is shown; null for Time
};

const Service services[] = {
    {IDC_DAYTIME, &dayTimePending, "Time from %s: %s"},
    {IDC_QUOTE, &quotePending, "Quote from %s: %s"},
    {IDC_USERS, &usersPending, "Users from %s: %s"},
    {IDC_FINGER, &fingerPending, "Fingered %s, got %s"},
    {IDC_TIME, &timePending, nullptr},
};

const int receiveErrors[] = {0, WSAEWOULDBLOCK, WSAECONNRESET, WSAENOTCONN, 12345};

bool TerminatedWithin(const char* text, std::size_t size) {
    return std::memchr(text, '\0', size) != nullptr;
}

std::string Cut(std::string text, std::size_t size) {
    if (text.size() >= size) text.resize(size - 1);
    return text;
}

// What the formatter makes of the success format with the host and the reply.
std::string SuccessText(const std::string& format, const std::string& host,
                        const std::string& reply) {
    const std::size_t first = format.find("%s");
    const std::size_t second = format.find("%s", first + 2);
    return Cut(format.substr(0, first) + host + format.substr(first + 2, second - first - 2) +
                   reply + format.substr(second + 2),
               RESULT_TEXT_SIZE);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    dialog = fuzzstub::OpenProgramDialog(argc, argv, "reply-fuzz");
    SetDlgItemText(dialog, IDC_INTERVAL, "1");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t length) {
    FuzzedDataProvider data(bytes, length);
    const Service& service = data.PickValueInArray(services);
    const int error = data.PickValueInArray(receiveErrors);
    const std::string host = data.ConsumeRandomLengthString(300);
    const std::string user = data.ConsumeRandomLengthString(60);
    const std::string zone = data.ConsumeRandomLengthString(50);
    const std::string reply = data.ConsumeRemainingBytesAsString();

    SetDlgItemText(dialog, IDC_HOST, host.c_str());
    SetDlgItemText(dialog, IDC_USER, user.c_str());
    SetDlgItemText(dialog, IDC_ZONE, zone.c_str());
    CheckRadioButton(dialog, IDC_TOVO, IDC_USERS, service.button);
    fuzzstub::SetIncoming(reply, error);
    sentCount = 0;
    receivedCount = 0;
    secondsOnLine = 0;
    probeInterval = 1;

    ProbeTick();  // the first tick after Go opens a probe
    if (*service.pending != 1) std::abort();
    if (service.button == IDC_FINGER) DispatchSocketNotify(static_cast<WORD>(FD_WRITE));
    DispatchSocketNotify(static_cast<WORD>(FD_READ));
    // A Time reply short of its four bytes waits for more; the next read finds the end.
    if (*service.pending != 0) DispatchSocketNotify(static_cast<WORD>(FD_READ));

    if (*service.pending != 0 || fuzzstub::OpenSocketCount() != 0) std::abort();
    if (!TerminatedWithin(resultText, sizeof resultText) ||
        !TerminatedWithin(replyBuffer, sizeof replyBuffer) ||
        !TerminatedWithin(currentHost, sizeof currentHost)) {
        std::abort();
    }
    const std::string shown = fuzzstub::ResultLine(dialog);
    if (shown != resultText && shown != "Reading") std::abort();
    // A reply that came in is shown whole up to its first NUL, as far as the text holds it.
    if (service.successFormat != nullptr && !reply.empty()) {
        const std::string first = Cut(reply.substr(0, reply.find('\0')), REPLY_BUFFER_SIZE);
        if (resultText != SuccessText(service.successFormat, currentHost, first)) std::abort();
        if (receivedCount != 1) std::abort();
    }
    if (reply.empty() && error != 0 && receivedCount != 0) std::abort();
    platform::testing::ProcessMessages(0);
    return 0;
}
