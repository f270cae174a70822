// The probe cycle: the one-second tick, the routing of socket events to the pending service,
// and the statistics.
#pragma once

#include <cstdint>

#include "platform/sockets/winsock.h"

extern std::int32_t secondsOnLine;  // ticks since the last Go
extern short probeInterval;         // seconds between probes, from the Interval field at Go
extern float ratePerSecond;         // online charge per second; 0 means no charge

// What the Online Charge shows when there is no charge.
inline constexpr const char* NO_CHARGE_TEXT = "$0.00";

// Pending flags, one per service but Tovo.
extern WORD dayTimePending;
extern WORD timePending;
extern WORD quotePending;
extern WORD fingerPending;
extern WORD usersPending;

void ProbeTick();
void DispatchSocketNotify(WORD event);
void ClosePendingProbes();
