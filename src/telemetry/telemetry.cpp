#include "telemetry/telemetry.h"

// Telemetry alarms and the decoder families arrive with the telemetry record.
void TELEMETRY_Alarm(void) {}
void TELEMETRY_SetType(uint8_t) {}
