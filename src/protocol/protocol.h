// The protocol manager: the model's radio protocol and the radio modules.
#pragma once

void PROTOCOL_InitModules(void);
void PROTOCOL_CheckDialogs(void);
// Whether the protocol is loaded but held back until the safety conditions are met.
bool PROTOCOL_WaitingForSafe(void);
