#include "telemetry/telemetry.h"

// Telemetry alarms arrive with the telemetry record.
void TELEMETRY_Alarm(void) {}
