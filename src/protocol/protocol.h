// The protocol manager: the model's radio protocol and the radio modules.
#pragma once

void PROTOCOL_InitModules(void);
void PROTOCOL_CheckDialogs(void);
