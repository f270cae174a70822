// The main dialog's handle and its Sent and Received counts, shared by the probes and the
// probe cycle.
#include "probes/dialog_state.h"

#include <limits>

#include "platform/dialogs/dialog_calls.h"
#include "platform/windows/strings.h"
#include "resources/control_ids.h"

HWND mainDialog;
std::int32_t sentCount;
std::int32_t receivedCount;

namespace {

// Room for any 32-bit count.
constexpr int COUNT_TEXT_SIZE = 30;

}  // namespace

void CountOne(std::int32_t* count) {
    if (*count < std::numeric_limits<std::int32_t>::max()) ++*count;
}

void ShowCount(int control, std::int32_t count) {
    char text[COUNT_TEXT_SIZE];
    wsprintf(text, "%ld", count);
    SetDlgItemText(mainDialog, control, text);
}

void ShowSentCount() {
    ShowCount(IDC_SENT, sentCount);
}
void ShowReceivedCount() {
    ShowCount(IDC_RECEIVED, receivedCount);
}
