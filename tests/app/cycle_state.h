// The probe cycle's and the socket library's state as the tests read and set it. Kept apart
// from the test files, because the socket header's names and the C library's, which the
// standard <string> brings in, cannot meet in one file.
#pragma once

#include <cstdint>

namespace apptest {

std::int32_t SentCount();
std::int32_t ReceivedCount();
void SetSecondsOnLine(std::int32_t seconds);
void Tick();
bool ResultIsError();
void ShowResultText(const char* text, bool isError);
const char* SocketLibraryDescription();

}  // namespace apptest
