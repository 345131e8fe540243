// The model's timers.
#pragma once

// Rebuilds the timers from the model (after every model load).
void TIMER_Init(void);
void TIMER_Update(void);
