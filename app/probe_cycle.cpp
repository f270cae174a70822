// The probe cycle: the one-second tick that meters time on line and sends probes, and the
// routing of socket events to the service whose probe is pending.
#include "app/probe_cycle.h"

std::int32_t sentCount;
std::int32_t receivedCount;
std::int32_t secondsOnLine;
short probeInterval;
float ratePerSecond;
float onlineCharge;

WORD dayTimePending;
WORD timePending;
WORD quotePending;
WORD fingerPending;
WORD usersPending;

SOCKET tovoSocket;
char probeHost[256];

void ProbeTick() {}
void DispatchSocketNotify(WORD) {}
void ClosePendingProbes() {}

BOOL OpenTovo(const char*) {
    return FALSE;
}
void CloseTovo() {}

void ShowSentCount() {}
void ShowReceivedCount() {}
