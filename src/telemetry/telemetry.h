// Telemetry values and alarms.
#pragma once

#include <stdint.h>

// Decoder families: which protocol family fills the telemetry values.
enum : uint8_t {
    TELEM_TYPE_FRSKY = 0,
    TELEM_TYPE_DEVO = 1,
    TELEM_TYPE_DSM = 2,
};

void TELEMETRY_Alarm(void);
// The decoder family of the loaded protocol (set by the protocol manager).
void TELEMETRY_SetType(uint8_t type);
