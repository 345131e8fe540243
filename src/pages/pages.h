// The page framework: which screen is showing.
#pragma once

void PAGE_Init(void);
void PAGE_Event(void);
void PAGE_Test(void);
void PAGE_ShowLowBattDialog(void);
// Shows the telemetry monitor for a sounding alarm (unless a telemetry page is showing).
void PAGE_ShowTelemetryAlarm(void);
