// The main dialog as the probes and the probe cycle both see it: its handle and the Sent and
// Received counts it shows. Counters are 32-bit so that long runs keep counting right.
#pragma once

#include <cstdint>

#include "platform/windows/win_types.h"

extern HWND mainDialog;             // the main dialog, kept at initialisation
extern std::int32_t sentCount;      // probes sent since the last Go
extern std::int32_t receivedCount;  // replies received since the last Go

// Adds one to a counter. A counter at its largest value stays there rather than turning
// negative (68 years of seconds, two thousand million probes).
void CountOne(std::int32_t* count);
// Shows a count in one of the dialog's count controls.
void ShowCount(int control, std::int32_t count);
// Shows sentCount in control 110 (Sent) and receivedCount in control 111 (Received).
void ShowSentCount();
void ShowReceivedCount();
