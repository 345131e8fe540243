#include "protocol/protocol.h"

// Protocols arrive with the protocol manager; until then nothing is sent on the air.
void PROTOCOL_InitModules(void) {}
void PROTOCOL_CheckDialogs(void) {}
int PROTOCOL_GetTelemetryState(void) { return -1; }
void PROTOCOL_ResetTelemetry(void) {}
