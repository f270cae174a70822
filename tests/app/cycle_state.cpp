// The probe cycle's and the socket library's state as the tests read and set it.
#include "cycle_state.h"

#include "app/probe_cycle.h"
#include "app/wendle.h"
#include "probes/dialog.h"
#include "probes/probe_connection.h"

namespace apptest {

// Fills the program's own wsaData, so the library's description can be read only after this call.
// The argument asks for version 1.1, one byte for each part.
void StartSocketLibrary() {
    WSAStartup(0x0101, &wsaData);
}
void StopSocketLibrary() {
    WSACleanup();
}
std::int32_t SentCount() {
    return sentCount;
}
std::int32_t ReceivedCount() {
    return receivedCount;
}
std::int32_t SecondsOnLine() {
    return secondsOnLine;
}
void SetSecondsOnLine(std::int32_t seconds) {
    secondsOnLine = seconds;
}
void Tick() {
    ProbeTick();
}
bool ResultIsError() {
    return resultIsError != 0;
}
void ShowResultText(const char* text, bool isError) {
    ShowResult(text, isError ? TRUE : FALSE);
}
const char* SocketLibraryDescription() {
    return wsaData.szDescription;
}
void Dispatch(unsigned short event) {
    DispatchSocketNotify(event);
}
bool DayTimePending() {
    return dayTimePending != 0;
}
bool FingerPending() {
    return fingerPending != 0;
}
void CancelBlockingCall() {
    // Cancelling is an error when no socket call is blocking, so the test comes first and an idle
    // library is left alone.
    if (WSAIsBlocking()) WSACancelBlockingCall();
}

}  // namespace apptest
