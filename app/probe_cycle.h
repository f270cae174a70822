// The probe cycle: the one-second tick, the routing of socket events to the pending service,
// and the statistics. Counters are 32-bit so that long runs keep counting right.
#pragma once

#include <cstdint>

#include "platform/sockets/winsock.h"

extern std::int32_t sentCount;      // probes sent since the last Go
extern std::int32_t receivedCount;  // replies received since the last Go
extern std::int32_t secondsOnLine;  // ticks since the last Go
extern short probeInterval;         // seconds between probes, from the Interval field at Go
extern float ratePerSecond;         // online charge per second; 0 means no charge
extern float onlineCharge;          // secondsOnLine * ratePerSecond

// Pending flags, one per service but Tovo.
extern WORD dayTimePending;
extern WORD timePending;
extern WORD quotePending;
extern WORD fingerPending;
extern WORD usersPending;

extern SOCKET tovoSocket;
extern char probeHost[256];

void ProbeTick();
void DispatchSocketNotify(WORD event);
void ClosePendingProbes();

BOOL OpenTovo(const char* host);
void CloseTovo();

// Shows sentCount in control 110 (Sent) and receivedCount in control 111 (Received).
void ShowSentCount();
void ShowReceivedCount();
