#include "telemetry/timer.h"

// Timers arrive with the timer module.
void TIMER_Init(void) {}
void TIMER_Update(void) {}
