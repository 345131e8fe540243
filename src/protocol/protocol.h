// The protocol manager: the model's radio protocol and the radio modules.
#pragma once

#include <stdint.h>

#include "config/model.h"

// Protocols arrive with the protocol manager; until then the list holds "None" alone.
constexpr unsigned PROTOCOL_COUNT = 1;
// Display names by protocol number, as the model file stores them.
extern const char *const ProtocolNames[PROTOCOL_COUNT];
// Transmit power names by the model's power index.
extern const char *const RADIO_TX_POWER_VAL[TXPOWER_LAST];

void PROTOCOL_InitModules(void);
void PROTOCOL_CheckDialogs(void);
void PROTOCOL_Load(int ignored);
void PROTOCOL_DeInit(void);
// The loaded protocol's option table: groups of a name and its values, each ended by a null, the
// table ended by an empty group. Null without a protocol or when it has no options.
const char **PROTOCOL_GetOptions(void);
int PROTOCOL_HasPowerAmp(unsigned protocol);
