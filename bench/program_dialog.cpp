// The main dialog for the benchmarks: opened modelessly from its template, as the tests do.
#include "program_dialog.h"

#include <QCoreApplication>
#include <QEvent>

#include "app/main_dialog.h"
#include "app/probe_cycle.h"
#include "app/wendle.h"
#include "event_pump.h"
#include "platform/control_pack/control_pack.h"
#include "platform/dialogs/dialog_calls.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/dialogs/testing/hooks.h"
#include "platform/windows/strings.h"
#include "platform/windows/window_registry.h"
#include "platform/windows/window_system.h"
#include "probes/dialog_state.h"
#include "resources/control_ids.h"

namespace bench {

void UseProgram() {
    UseProgramResources(programResources);
    PackRegister(0);
}

void StartProgramSockets() {
    WSAStartup(0x0101, &wsaData);
}

void StopProgramSockets() {
    WSACleanup();
}

void OpenProgramWindow() {
    platform::testing::CreateDialogFromResource("Torvin", Torvin);
}

void CloseProgramWindow() {
    platform::testing::DestroyDialog(mainDialog);
    // The dialog's widget goes once its own events are over, as a deferred delete, which no
    // loop outside exec() carries out: gone now, as the twin's is, so that no open pays for
    // the dialogs closed before it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void OpenProgramDialog(int serviceButton, Cycle cycle) {
    StartProgramSockets();
    OpenProgramWindow();
    StartProgramCycle(serviceButton, cycle);
}

void StartProgramCycle(int serviceButton, Cycle cycle, int interval) {
    SetDlgItemText(mainDialog, IDC_HOST, "127.0.0.1");
    char intervalText[16];
    wsprintf(intervalText, "%d", interval);
    SetDlgItemText(mainDialog, IDC_INTERVAL, intervalText);
    CheckRadioButton(mainDialog, IDC_TOVO, IDC_USERS, serviceButton);
    SendMessage(mainDialog, WM_COMMAND, static_cast<WPARAM>(serviceButton), 0);
    // Never minimised by its hits.
    SetDlgItemText(mainDialog, IDC_MINIMIZE, "9999");
    if (cycle == Cycle::NotStarted) return;
    // Clicked, so that the focus goes where a person's click leaves it.
    Click(platform::FindWindowObject(GetDlgItem(mainDialog, IDC_GO))->widget());
    if (cycle == Cycle::Driven) KillTimer(mainDialog, timerId);
}

void StopProgramCycle() {
    Click(platform::FindWindowObject(GetDlgItem(mainDialog, IDC_STOP))->widget());
}

void SetProgramHost(const char* host) {
    SetDlgItemText(mainDialog, IDC_HOST, host);
}

void CloseProgramDialog() {
    SendMessage(mainDialog, WM_COMMAND, static_cast<WPARAM>(IDC_STOP), 0);
    CloseProgramWindow();
    StopProgramSockets();
}

void ShowProgramDialog(bool shown) {
    ShowWindow(mainDialog, shown ? SW_SHOW : SW_HIDE);
}

void SelectProgramService(int serviceButton) {
    CheckRadioButton(mainDialog, IDC_TOVO, IDC_USERS, serviceButton);
}

void ProgramTick() {
    ProbeTick();
}

void MakeProgramProbeDue() {
    secondsOnLine = 0;
}

int ProgramReceivedCount() {
    return receivedCount;
}

std::string ProgramResultText() {
    char text[512];
    GetDlgItemText(mainDialog, IDC_RESULT, text, sizeof text);
    return text;
}

int TimeServiceButton() {
    return IDC_TIME;
}
int QuoteServiceButton() {
    return IDC_QUOTE;
}
int TovoServiceButton() {
    return IDC_TOVO;
}

void CancelProgramWait() {
    if (WSAIsBlocking()) WSACancelBlockingCall();
}

}  // namespace bench
