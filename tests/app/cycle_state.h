// The probe cycle's and the socket library's state as the tests read and set it. Kept apart
// from the test files, because the socket header's names and the C library's, which the
// standard <string> brings in, cannot meet in one file.
#pragma once

#include <cstdint>

namespace apptest {

// Starts the socket library into the program's own record, as the entry does.
void StartSocketLibrary();
void StopSocketLibrary();

std::int32_t SentCount();
std::int32_t ReceivedCount();
std::int32_t SecondsOnLine();
void SetSecondsOnLine(std::int32_t seconds);
void Tick();
bool ResultIsError();
void ShowResultText(const char* text, bool isError);
const char* SocketLibraryDescription();
// Hands a socket event to the probe cycle, as the dialog does for WM_SOCKET_NOTIFY.
void Dispatch(unsigned short event);
bool DayTimePending();
bool FingerPending();
// Ends the socket call that waits, as a read operation does before it receives.
void CancelBlockingCall();

}  // namespace apptest
