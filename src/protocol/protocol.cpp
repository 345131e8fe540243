#include "protocol/protocol.h"

// Protocols arrive with the protocol manager; until then nothing is sent on the air.
void PROTOCOL_InitModules(void) {}
void PROTOCOL_CheckDialogs(void) {}
bool PROTOCOL_WaitingForSafe(void) { return false; }
