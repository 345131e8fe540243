// The hardware description: hardware.ini, read into the transmitter record, never written.
#pragma once

#include "config/tx.h"

// hardware.ini names of the radio modules, by module number; compared without regard to case.
extern const char *const MODULE_NAME[TX_MODULE_LAST];

// Reads hardware.ini into Transmitter: extra switches, transmitter id, fitted radio modules.
void CONFIG_LoadHardware(void);
