#include "protocol/protocol.h"

const char *const ProtocolNames[PROTOCOL_COUNT] = {"None"};
const char *const RADIO_TX_POWER_VAL[TXPOWER_LAST] = {"100uW", "300uW", "1mW", "3mW", "10mW", "30mW", "100mW", "150mW"};

// Protocols arrive with the protocol manager; until then nothing is sent on the air.
void PROTOCOL_InitModules(void) {}
void PROTOCOL_CheckDialogs(void) {}
void PROTOCOL_Load(int) {}
void PROTOCOL_DeInit(void) {}
const char **PROTOCOL_GetOptions(void) { return nullptr; }
int PROTOCOL_HasPowerAmp(unsigned) { return 0; }
