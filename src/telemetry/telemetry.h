// Telemetry values and alarms.
#pragma once

void TELEMETRY_Alarm(void);
