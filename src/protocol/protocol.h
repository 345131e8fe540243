// The protocol manager: the model's radio protocol and the radio modules.
#pragma once

void PROTOCOL_InitModules(void);
void PROTOCOL_CheckDialogs(void);
// -1 unsupported, 0 turned off, 1 on.
int PROTOCOL_GetTelemetryState(void);
void PROTOCOL_ResetTelemetry(void);
