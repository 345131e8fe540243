#include "telemetry/timer.h"

// Timers arrive with the model record.
void TIMER_Update(void) {}
