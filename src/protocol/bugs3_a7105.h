// Bugs3's radio ids, for the tests (the protocol's entry point, BUGS3_Cmds, is in protocol_cmds.h).
#pragma once

#include <stdint.h>

// The chip id a Bugs3 model with receiver id rxid listens to: a value of the table of irregular
// ids, or else one built from the two cycles of the usual ids.
uint32_t BUGS3_RxidToRadioid(uint16_t rxid);
